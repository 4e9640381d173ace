# Personal Orvalis: the dialogs of the record windows.
#
# A dialog is "DLOG number name", then lines of a tag and its values, each
# ended by ";": first the window's attributes, then the items. An item line
# is its kind (901 static text, 902 edit box, 903 button, 906 select box),
# its text, then its own tags. Items are numbered from 1 in the order
# written; the program addresses them by these numbers, and Tab moves
# through them in this order.
#
#   window  1 title; 48 content rectangle in screen cells (left top right
#           bottom); 14 resizable; 25 may be iconized; 16 select when created
#   item    202 position in cells (column row) at its natural size;
#           113 rectangle in cells (left top right bottom), in the content
#
# Each dialog fits an 80 x 24 screen below the menu bar.

# ---------------------------------------------------------------------------
# 102 to 114: the help viewers (modal), one per document.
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
  901 "States and provinces:"  202 2 8;   # 3
  902 ""               113 16 1 42 2;     # 4  home
  902 ""               113 16 2 42 3;     # 5  target
  901 ""               113 2 4 47 5;      # 6  "The time in ..."
  901 ""               113 2 5 47 6;      # 7  "is hh:mm:ss"
  903 "Time"           202 44 1;          # 8
  903 "Close"          202 44 3;          # 9
  901 "Pick a target from the list."  202 24 9;  # 10
  906 ""               113 2 9 22 17;     # 11 the 58 names
