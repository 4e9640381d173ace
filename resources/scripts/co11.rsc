# Personal Orvalis: the dialogs of the record windows.
#
# A dialog is "DLOG number name", then lines of a tag and its values, each
# ended by ";": first the window's attributes, then the items. An item line
# is its kind (901 static text, 902 edit box, 903 button, 906 select box),
# its text, then its own tags. Items are numbered from 1 in the order
# written; the program addresses them by these numbers. Tab moves through
# them in the order they show on the screen (by row, then by column).
#
#   window  1 title; 48 content rectangle in screen cells (left top right
#           bottom); 14 resizable; 25 may be iconized; 16 select when created
#   item    202 position in cells (column row) at its natural size;
#           113 rectangle in cells (left top right bottom), in the content;
#           135 the group of a radio button (0 when not given): the arrow
#           keys move among the buttons of one group
#
# Each dialog fits an 80 x 24 screen below the menu bar.

# ---------------------------------------------------------------------------
# 102 to 118: the help viewers (modal), one per document.
#   1 the document (read only)  2 its vertical scroll bar  3 Close
DLOG 102 "address1help"
  1 " Address Book Help ";
  48 1 2 79 22;
  14 0;
  25 0;
  16 1;
  908 ""             113 0 0 77 19;       # 1  the document
  907 ""             113 77 0 78 19;      # 2  its scroll bar
  903 "Close"        202 1 19;            # 3

DLOG 104 "clientshelp"
  1 " Clients Help ";
  48 1 2 79 22;
  14 0;
  25 0;
  16 1;
  908 ""             113 0 0 77 19;       # 1  the document
  907 ""             113 77 0 78 19;      # 2  its scroll bar
  903 "Close"        202 1 19;            # 3

DLOG 106 "commentshelp"
  1 " Comments Help ";
  48 1 2 79 22;
  14 0;
  25 0;
  16 1;
  908 ""             113 0 0 77 19;       # 1  the document
  907 ""             113 77 0 78 19;      # 2  its scroll bar
  903 "Close"        202 1 19;            # 3

DLOG 112 "schedulehelp"
  1 " Schedule Help ";
  48 1 2 79 22;
  14 0;
  25 0;
  16 1;
  908 ""             113 0 0 77 19;       # 1  the document
  907 ""             113 77 0 78 19;      # 2  its scroll bar
  903 "Close"        202 1 19;            # 3

DLOG 114 "calendarhelp"
  1 " Calendar Help ";
  48 1 2 79 22;
  14 0;
  25 0;
  16 1;
  908 ""             113 0 0 77 19;       # 1  the document
  907 ""             113 77 0 78 19;      # 2  its scroll bar
  903 "Close"        202 1 19;            # 3

DLOG 116 "printerhelp"
  1 " Printing Help ";
  48 1 2 79 22;
  14 0;
  25 0;
  16 1;
  908 ""             113 0 0 77 19;       # 1  the document
  907 ""             113 77 0 78 19;      # 2  its scroll bar
  903 "Close"        202 1 19;            # 3

DLOG 118 "deskhelp"
  1 " Notepad and Calculator Help ";
  48 1 2 79 22;
  14 0;
  25 0;
  16 1;
  908 ""             113 0 0 77 19;       # 1  the document
  907 ""             113 77 0 78 19;      # 2  its scroll bar
  903 "Close"        202 1 19;            # 3

# ---------------------------------------------------------------------------
# 2100: address-book search window.
#   2 Search  3 Close  4 last name  5 first name  6 Add  7 Edit  8 Delete
#   11 Previous  13 Next; 1, 9, 10, 12 are labels.
DLOG 2100 "addrsear"
  1 " Address Book ";
  48 2 2 64 9;
  14 0;
  25 0;
  16 1;
  901 "Last name:"   202 2 2;             # 1
  903 "Search"       202 2 0;             # 2
  903 "Close"        202 13 0;            # 3
  902 ""             113 14 2 50 3;       # 4  last name
  902 ""             113 14 3 50 4;       # 5  first name
  903 "Add"          202 2 5;             # 6
  903 "Edit"         202 10 5;            # 7
  903 "Delete"       202 19 5;            # 8
  901 "First name:"  202 2 3;             # 9
  901 "Type a name, then Search, Edit or Delete; or browse."  202 2 6;  # 10
  903 "Previous"     202 39 5;            # 11
  901 "Browse:"      202 31 5;            # 12
  903 "Next"         202 52 5;            # 13

# ---------------------------------------------------------------------------
# 2110: address-book list (modal).
#   2 the names  3 OK  4 Cancel  5 More (next 20)  6 number of lines shown;
#   1 and 7 are labels.
DLOG 2110 "addrlist"
  1 " Address Book List ";
  48 2 2 76 23;
  14 0;
  25 0;
  901 "Double-click a name or press OK."  202 41 20;   # 1
  906 ""             113 1 0 73 20;       # 2  last,first: a page of 20
  903 "OK"           202 1 20;            # 3
  903 "Cancel"       202 8 20;            # 4
  903 "More"         202 19 20;           # 5
  901 "0"            202 36 20;           # 6  count
  901 "Lines:"       202 29 20;           # 7

# ---------------------------------------------------------------------------
# 2120: address-book entry form.
#   2 Add / Edit / Delete (caption set by the program)  3 Cancel
#   4 last  5 first  6 street  7 street 2  8 city  9 state  10 zip
#   11 country  12 telephone  13 birthday  14 comment; 1 and 15 to 25 are
#   labels.
DLOG 2120 "addradd"
  1 " Address Book Entry ";
  48 8 5 72 20;
  14 0;
  25 0;
  16 1;
  901 "Last name:"   202 2 2;             # 1
  903 "Add"          202 2 0;             # 2
  903 "Cancel"       202 13 0;            # 3
  902 ""             113 15 2 51 3;       # 4  last
  902 ""             113 15 3 51 4;       # 5  first
  902 ""             113 15 4 51 5;       # 6  street1
  902 ""             113 15 5 51 6;       # 7  street2
  902 ""             113 15 6 51 7;       # 8  city
  902 ""             113 15 7 18 8;       # 9  state
  902 ""             113 30 7 41 8;       # 10 zip
  902 ""             113 15 8 51 9;       # 11 country
  902 ""             113 15 9 30 10;      # 12 telephone
  902 ""             113 42 9 51 10;      # 13 birthdate
  902 ""             113 15 11 61 15;     # 14 comment, several lines
  901 "First name:"  202 2 3;             # 15
  901 "Street:"      202 2 4;             # 16
  901 "Street 2:"    202 2 5;             # 17
  901 "City:"        202 2 6;             # 18
  901 "State:"       202 2 7;             # 19
  901 "Zip:"         202 25 7;            # 20
  901 "Country:"     202 2 8;             # 21
  901 "Telephone:"   202 2 9;             # 22
  901 "Birthday:"    202 32 9;            # 23
  901 "(mm-dd-yy)"   202 52 9;            # 24
  901 "Comment:"     202 2 11;            # 25

# ---------------------------------------------------------------------------
# 2200: schedule search window.
#   2 List  3 Close  4 5 6 month day year  7 8 hour minute  9 am/pm
#   16 name  18-23 kinds  26 Add  27 Edit  28 Delete  30 31 32 34 browse by
#   month, date, name, open entries  35 Previous  36 Next; the others are
#   labels.
DLOG 2200 "addrsear"
  1 " Schedule ";
  48 2 2 77 14;
  14 0;
  25 0;
  16 1;
  901 "Date:"        202 2 2;             # 1
  903 "List"         202 2 0;             # 2
  903 "Close"        202 11 0;            # 3
  902 ""             113 9 2 12 3;        # 4  month
  902 ""             113 13 2 16 3;       # 5  day
  902 ""             113 17 2 20 3;       # 6  year
  902 ""             113 29 2 32 3;       # 7  hour
  902 ""             113 33 2 36 3;       # 8  minute
  902 ""             113 37 2 40 3;       # 9  am/pm
  901 "-"            202 12 2;            # 10
  901 "-"            202 16 2;            # 11
  901 "Time:"        202 23 2;            # 12
  901 ":"            202 32 2;            # 13
  901 "mm-dd-yy  hh:mm am/pm"  202 42 2;  # 14
  901 "Name:"        202 2 3;             # 15
  902 ""             113 9 3 45 4;        # 16 name
  901 "Kind:"        202 2 5;             # 17
  909 "Call"         202 8 5;             # 18
  909 "Social"       202 17 5;            # 19
  909 "to-do"        202 28 5;            # 20
  909 "Appointment"  202 38 5;            # 21
  909 "Meeting"      202 54 5;            # 22
  909 "Other"        202 66 5;            # 23
  901 "Entry:"       202 2 7;             # 24
  901 "Edit and Delete need the exact date, time, kind and name."  202 2 11;  # 25
  903 "Add"          202 9 7;             # 26
  903 "Edit"         202 16 7;            # 27
  903 "Delete"       202 24 7;            # 28
  901 "Browse:"      202 2 9;             # 29
  909 "Month"        202 10 9;  135 2;    # 30
  909 "Date"         202 20 9;  135 2;    # 31
  909 "Name"         202 29 9;  135 2;    # 32
  901 "Browse or List to fill them." 202 35 7;  # 33
  909 "Open"         202 38 9;  135 2;    # 34
  903 "Previous"     202 50 9;            # 35
  903 "Next"         202 63 9;            # 36

# ---------------------------------------------------------------------------
# 2210: schedule list (modal).
#   2 the entries  3 OK  4 Cancel  5 More (next 20)  7 number of lines
#   shown; 1 and 6 are labels.
DLOG 2210 "addrlist"
  1 " Schedule List ";
  48 1 2 79 23;
  14 0;
  25 0;
  901 "Double-click an entry or press OK."  202 42 20;  # 1
  906 ""             113 0 0 78 20;       # 2  date|am/pm time|kind |name: a page of 20
  903 "OK"           202 1 20;            # 3
  903 "Cancel"       202 8 20;            # 4
  903 "More"         202 19 20;           # 5
  901 "Lines:"       202 29 20;           # 6
  901 "0"            202 36 20;           # 7  count

# ---------------------------------------------------------------------------
# 2220: schedule entry form.
#   2 Add / Edit / Delete (caption set by the program)  3 Cancel
#   4 5 6 month day year  7 8 hour minute  9 am/pm  10-15 kinds
#   17 the name is a client's  18 another name  19 name  20 description
#   21 detail  34 done  36 the day it was marked done  37 open; the others
#   are labels.
DLOG 2220 "addradd"
  1 " Schedule Entry ";
  48 2 3 77 21;
  14 0;
  25 0;
  16 1;
  901 "Date:"        202 2 2;             # 1
  903 "Add"          202 2 0;             # 2
  903 "Cancel"       202 13 0;            # 3
  902 ""             113 15 2 18 3;       # 4  month
  902 ""             113 19 2 22 3;       # 5  day
  902 ""             113 23 2 26 3;       # 6  year
  902 ""             113 35 2 38 3;       # 7  hour
  902 ""             113 39 2 42 3;       # 8  minute
  902 ""             113 43 2 46 3;       # 9  am/pm
  909 "Call"         202 15 4;            # 10
  909 "Social"       202 24 4;            # 11
  909 "to-do"        202 35 4;            # 12
  909 "Appointment"  202 45 4;            # 13
  909 "Meeting"      202 61 4;            # 14
  909 "Other"        202 15 5;            # 15
  901 "Kind:"        202 2 4;             # 16
  909 "Client"       202 15 7;  135 2;    # 17
  909 "Other name"   202 26 7;  135 2;    # 18
  902 ""             113 15 8 51 9;       # 19 name
  902 ""             113 15 9 51 10;      # 20 description
  902 ""             113 15 11 61 15;     # 21 detail, several lines
  901 "Time:"        202 29 2;            # 22
  901 "mm-dd-yy  hh:mm am/pm"  202 48 2;  # 23
  901 "Name is:"     202 2 7;             # 24
  901 "Name:"        202 2 8;             # 25
  901 "Description:" 202 2 9;             # 26
  901 "Detail:"      202 2 11;            # 27
  901 "Status:"      202 2 16;            # 28
  901 "-"            202 18 2;            # 29
  901 "-"            202 22 2;            # 30
  901 ":"            202 38 2;            # 31
  901 "(a client's name must be on file)"  202 41 7;  # 32
  901 "Done on:"     202 35 16;           # 33
  909 "Done"         202 15 16;  135 3;   # 34
  901 ""             202 44 16;           # 35
  901 ""             113 44 16 53 17;     # 36 the day marked done
  909 "Open"         202 24 16;  135 3;   # 37

# ---------------------------------------------------------------------------
# 2300: comments search window.
#   2 List  3 Hide  4 month  5 day  6 year  7 hour  8 minute  9 am/pm
#   11 name  12 Add  13 Edit  14 Delete  23 browse in date order
#   24 browse in name order  25 Previous  26 Next; 1, 10 and 15 to 22 are
#   labels.
DLOG 2300 "commsear"
  1 " Comments ";
  48 14 11 76 19;
  14 0;
  25 0;
  16 1;
  901 "Date:"        202 2 2;             # 1
  903 "List"         202 2 0;             # 2
  903 "Hide"         202 11 0;            # 3
  902 ""             113 9 2 12 3;        # 4  month
  902 ""             113 13 2 16 3;       # 5  day
  902 ""             113 17 2 20 3;       # 6  year
  902 ""             113 29 2 32 3;       # 7  hour
  902 ""             113 33 2 36 3;       # 8  minute
  902 ""             113 46 2 49 3;       # 9  am/pm
  901 "Name:"        202 2 3;             # 10
  902 ""             113 9 3 45 4;        # 11 name
  903 "Add"          202 2 5;             # 12
  903 "Edit"         202 10 5;            # 13
  903 "Delete"       202 19 5;            # 14
  901 "-"            202 12 2;            # 15
  901 "-"            202 16 2;            # 16
  901 "Time:"        202 23 2;            # 17
  901 ":"            202 32 2;            # 18
  901 "am/pm:"       202 39 2;            # 19
  901 "(mm-dd-yy)"   202 50 2;            # 20
  901 "Browse:"      202 2 6;             # 21
  901 "Type the date, time and name, then List, Edit or Delete."  202 2 7;  # 22
  909 "Date order"   202 10 6;            # 23
  909 "Name order"   202 25 6;            # 24
  903 "Previous"     202 40 6;            # 25
  903 "Next"         202 53 6;            # 26

# ---------------------------------------------------------------------------
# 2310: comments list (modal), every line of the comments found: the date,
# am/pm, the time and the name, 49 characters.
#   2 the lines  3 OK  4 Cancel  7 number of lines; 1, 5 and 6 are labels.
DLOG 2310 "commlist"
  1 " Comments List ";
  48 12 2 68 23;
  14 0;
  25 0;
  901 "Double-click or OK picks."  202 19 20;   # 1
  906 ""             113 1 1 55 20;       # 2  date, am/pm, time, name
  903 "OK"           202 1 20;            # 3
  903 "Cancel"       202 8 20;            # 4
  901 "Lines:"       202 46 20;           # 5
  901 "mm-dd-yyamhhmmName"  202 1 0;     # 6  over the columns of the lines
  901 "0"            202 53 20;           # 7  count

# ---------------------------------------------------------------------------
# 2320: comment entry form.
#   2 Add / Edit / Delete (caption set by the program)  3 Cancel
#   12 month  13 day  14 year  15 hour  16 minute  17 am/pm  18 name
#   19 description  20 detail; 1 and 4 to 11 are labels.
DLOG 2320 "commadd"
  1 " Comment Entry ";
  48 8 6 72 18;
  14 0;
  25 0;
  16 1;
  901 "Date:"        202 2 2;             # 1
  903 "Add"          202 2 0;             # 2
  903 "Cancel"       202 13 0;            # 3
  901 "-"            202 18 2;            # 4
  901 "-"            202 22 2;            # 5
  901 "Time:"        202 28 2;            # 6
  901 ":"            202 37 2;            # 7
  901 "am/pm:"       202 43 2;            # 8
  901 "Name:"        202 2 3;             # 9
  901 "Description:" 202 2 4;             # 10
  901 "Detail:"      202 2 6;             # 11
  902 ""             113 15 2 18 3;       # 12 month
  902 ""             113 19 2 22 3;       # 13 day
  902 ""             113 23 2 26 3;       # 14 year
  902 ""             113 34 2 37 3;       # 15 hour
  902 ""             113 38 2 41 3;       # 16 minute
  902 ""             113 50 2 53 3;       # 17 am/pm
  902 ""             113 15 3 51 4;       # 18 name
  902 ""             113 15 4 51 5;       # 19 description
  902 ""             113 15 6 61 10;      # 20 detail, several lines

# ---------------------------------------------------------------------------
# 2400: clients search window.
#   3 client name  4 description  5 Add  6 Edit  7 Delete
#   12 browse by name  13 browse by description (radio buttons)
#   14 Previous  15 Next  17 Search (lists)  18 Close; 1, 2, 8 to 11 and 16
#   are labels.
DLOG 2400 "cliesear"
  1 " Clients ";
  48 2 2 70 12;
  14 0;
  25 0;
  16 1;
  901 "Client:"      202 2 0;             # 1
  901 "Description:" 202 2 1;             # 2
  902 ""             113 15 0 51 1;       # 3  client name
  902 ""             113 15 1 51 2;       # 4  description
  903 "Add"          202 2 3;             # 5
  903 "Edit"         202 10 3;            # 6
  903 "Delete"       202 19 3;            # 7
  901 "Browse:"      202 2 5;             # 8
  901 "Search lists the clients of that first letter."  202 2 8;  # 9
  901 "Edit and Delete: the name, else the description's start."  202 2 9;  # 10
  901 "exact name"   202 53 0;            # 11
  909 "by name"      202 10 5;            # 12
  909 "by description"  202 23 5;         # 13
  903 "Previous"     202 43 5;            # 14
  903 "Next"         202 56 5;            # 15
  901 "or its start" 202 53 1;            # 16
  903 "Search"       202 2 7;             # 17
  903 "Close"        202 13 7;            # 18

# ---------------------------------------------------------------------------
# 2410: clients list (modal, every match at once).
#   2 the clients: name (35) and the start of the description (20)
#   3 OK  4 Cancel  6 number of lines; 1, 5, 7 and 8 are labels.
DLOG 2410 "clielist"
  1 " Client List ";
  48 2 2 76 23;
  14 0;
  25 0;
  901 "Client"       202 1 0;             # 1
  906 ""             113 1 1 73 20;       # 2  client, description
  903 "OK"           202 1 20;            # 3
  903 "Cancel"       202 8 20;            # 4
  901 "Lines:"       202 19 20;           # 5
  901 "0"            202 26 20;           # 6  count
  901 "Double-click a client or press OK."  202 39 20;  # 7
  901 "Description"  202 36 0;            # 8

# ---------------------------------------------------------------------------
# 2420: client entry form.
#   2 Add / Edit / Delete (caption set by the program)  3 Cancel
#   20 client  21 description  22 street  23 street 2  24 city  25 state
#   26 zip  27 telephone  28 fax  29 contact 1  30 position  31 birthdate
#   32 home phone  33 contact 2  34 position  35 birthdate; 1, 4 to 19 and
#   36 are labels.
DLOG 2420 "clieadd"
  1 " Client ";
  48 3 3 77 20;
  14 0;
  25 0;
  16 1;
  901 "Client:"      202 2 2;             # 1
  903 "Add"          202 2 0;             # 2
  903 "Cancel"       202 13 0;            # 3
  901 "Description:" 202 2 3;             # 4
  901 "Street:"      202 2 4;             # 5
  901 "Street 2:"    202 2 5;             # 6
  901 "City:"        202 2 6;             # 7
  901 "State:"       202 2 7;             # 8
  901 "Zip:"         202 20 7;            # 9
  901 "Telephone:"   202 2 8;             # 10
  901 "Fax:"         202 33 8;            # 11
  901 "Contact 1:"   202 2 10;            # 12
  901 "Position:"    202 2 11;            # 13
  901 "Birthdate:"   202 2 12;            # 14
  901 "(mm-dd-yy)"   202 25 12;           # 15
  901 "Home phone:"  202 37 12;           # 16
  901 "Contact 2:"   202 2 14;            # 17
  901 "Position:"    202 2 15;            # 18
  901 "Birthdate:"   202 2 16;            # 19
  902 ""             113 15 2 51 3;       # 20 client
  902 ""             113 15 3 73 4;       # 21 description
  902 ""             113 15 4 51 5;       # 22 street1
  902 ""             113 15 5 51 6;       # 23 street2
  902 ""             113 15 6 51 7;       # 24 city
  902 ""             113 15 7 18 8;       # 25 state
  902 ""             113 25 7 41 8;       # 26 zip
  902 ""             113 15 8 31 9;       # 27 telephone
  902 ""             113 38 8 54 9;       # 28 fax
  902 ""             113 15 10 51 11;     # 29 contact 1
  902 ""             113 15 11 51 12;     # 30 position 1
  902 ""             113 15 12 24 13;     # 31 birthdate 1
  902 ""             113 49 12 65 13;     # 32 home phone
  902 ""             113 15 14 51 15;     # 33 contact 2
  902 ""             113 15 15 51 16;     # 34 position 2
  902 ""             113 15 16 24 17;     # 35 birthdate 2
  901 "(mm-dd-yy)"   202 25 16;           # 36

# ---------------------------------------------------------------------------
# 3000: the start-of-day reminder (modal): today's entries and birthdays.
#   2 the lines  3 OK (takes the selected line)  4 Cancel  5 number of
#   lines; 1 and 6 are labels.
DLOG 3000 "reminder"
  1 " Today's Schedule ";
  48 3 4 77 20;
  14 0;
  25 0;
  901 "Today's entries and birthdays:"  202 1 0;  # 1
  906 ""             113 1 1 73 14;       # 2  date|ampm time|kind|name
  903 "OK"           202 1 15;            # 3
  903 "Cancel"       202 8 15;            # 4
  901 "0"            202 28 15;           # 5  count
  901 "Lines:"       202 21 15;           # 6

# ---------------------------------------------------------------------------
# 5000: the time-zone lookup (modal).
#   4 home state  5 target state  6, 7 the answer  8 Time  9 Close
#   11 the states and provinces; 1, 2, 3 and 10 are labels.
DLOG 5000 "timezone"
  1 " Time Zones ";
  48 12 3 68 21;
  14 0;
  25 0;
  16 1;
  901 "Home state:"    202 2 1;           # 1
  901 "Target state:"  202 2 2;           # 2
  901 "States and provinces:"  202 2 7;   # 3
  902 ""               113 16 1 42 2;     # 4  home
  902 ""               113 16 2 42 3;     # 5  target
  901 ""               113 2 4 47 5;      # 6  "The time in ..."
  901 ""               113 2 5 47 6;      # 7  "is hh:mm:ss"
  903 "Time"           202 44 2;          # 8  beside the target: Tab reaches it next
  903 "Close"          202 44 3;          # 9
  901 "Pick a target from the list."  202 24 8;  # 10
  906 ""               113 2 8 22 18;     # 11 the 58 names

# ---------------------------------------------------------------------------
# 5200: report printing (modal).
#   2 Print  3 Cancel (closes)  5 range start  6 range end
#   7 to 13, 15, 16 the reports (radio buttons)  14 mailing labels;
#   1, 4, 17 and 18 are labels.
DLOG 5200 "co"
  1 " Print Report ";
  48 9 3 71 18;
  14 0;
  25 0;
  16 1;
  901 "Choose a report, type its range, then Print."  202 2 1;  # 1
  903 "Print"              202 2 13;          # 2
  903 "Cancel"             202 12 13;         # 3
  901 "From:"              202 2 9;           # 4
  902 ""                   113 9 9 59 10;     # 5  range start
  902 ""                   113 9 10 59 11;    # 6  range end
  909 "Address Book"       202 2 3;           # 7
  909 "Schedule by Name"   202 2 4;           # 8
  909 "Schedule by Date"   202 2 5;           # 9
  909 "Unfinished Schedule" 202 2 6;          # 10
  909 "Today's Schedule"   202 2 7;           # 11
  909 "Clients by Name"    202 32 3;          # 12
  909 "Clients by Description" 202 32 4;      # 13
  905 "Mailing labels"     202 32 7;          # 14
  909 "Comments by Name"   202 32 5;          # 15
  909 "Comments by Date"   202 32 6;          # 16
  901 "To:"                202 2 10;          # 17
  901 "Names, or dates as mm-dd-yy."  202 9 11;  # 18

# ---------------------------------------------------------------------------
# 5210: printer set-up (modal): where the reports go, kept in printer.conf.
#   2 OK  3 Cancel  4 CUPS destination  5 File  6 Device (radio buttons)
#   7 the CUPS destinations  9 the file or device path  10 a note;
#   1, 8 and 11 are labels.
DLOG 5210 "printsetup"
  1 " Printer Setup ";
  48 8 3 72 21;
  14 0;
  25 0;
  16 1;
  901 "Where the reports go:"   202 2 1;         # 1
  903 "OK"                      202 2 16;        # 2
  903 "Cancel"                  202 10 16;       # 3
  909 "CUPS destination"        202 2 3;         # 4
  909 "File"                    202 2 11;        # 5
  909 "Device"                  202 12 11;       # 6
  906 ""                        113 6 4 40 10;   # 7  the destinations
  901 "Path:"                   202 2 13;        # 8
  902 ""                        113 9 13 62 14;  # 9  file or device
  901 ""                        113 2 14 62 15;  # 10 a note
  901 "* marks the default"     202 42 4;        # 11
