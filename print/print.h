// Printed reports: the report dialog (5200), the report writers that fill
// the spool file "tempfile.000", and the spool printer that sends it to the
// printer port (print/port.h) with page headers and form feeds.
//
// Promises: the reports read the data files without touching any window's
// current record, active set or record buffers (data/read_only.h); the
// spool file is created owner-only, never through a symbolic link, and is
// printed only when every byte of it was written; a printer error asks the
// user to retry or give up, and after giving up nothing more is sent.
// Printing is synchronous: it ends when the last byte has gone to the port.
#pragma once

#include "print/port.h"

// Reports by number (the report choice `reportme`); 8 is not a report but
// the label option's value in `mail1`.
enum : int {
  REPORT_NONE = 0,
  REPORT_ADDRESS = 1,
  REPORT_SCHE_NAME = 2,
  REPORT_SCHE_DATE = 3,
  REPORT_UNFINISHED = 4,
  REPORT_TODAY = 5,
  REPORT_CLIE_NAME = 6,
  REPORT_CLIE_DESC = 7,
  REPORT_LABELS = 8,
  REPORT_COMM_NAME = 9,
  REPORT_COMM_DATE = 10,
};

// Longest range text; longer input is cut.
inline constexpr int PRINT_RANGE_MAX = 70;

extern int reportme;          // the report chosen in the dialog, 0 none
extern int mail1;             // 8: mailing labels (no headers, no page breaks)
extern char PrintStart[100];  // range start as typed, blank-padded to 70
extern char PrintEnd[100];    // range end as typed, blank-padded to 70
extern int c;                 // the byte the spool printer sends next
extern int ddexit;            // 1 once the user gave up on a printer error

// Binds the menu command "PrintOneOn" to PrintOne.
void PrintOneOn();
// The report dialog, modal, until the user prints or closes it.
void PrintOne();

// The report writers: each writes the spool file for its report from the
// range in PrintStart / PrintEnd (where it takes one) and prints it.
void PrintAddr();
void PrintScheName();
void PrintScheDate();
void PrintUnfinish();
void PrintToday();
void PrintClieName();
void PrintClieDate();  // clients by description
void PrintCommName();
void PrintCommDate();
// Runs the writer of `report`; nothing for another value.
void PRN_RunReport(int report);

// Prints "tempfile.000" for `reportme` on the configured port.
void StartPrint();
// The same on `port`.
void StartPrintOn(PrinterPort& port);
// Sends the byte in `c` to `port`, asking on each printer error; sets
// `ddexit` when the user gives up (the port then holds nothing more).
void put_to_printer(PrinterPort& port);

// The title line of a report's page header ("" for none).
const char* PRN_Title(int report);

// The spool file: created (or emptied) owner-only; refused when it is a
// symbolic link or anything but a regular file of its own. 1 when all of
// `size` bytes were written and the file closed cleanly.
int PRN_WriteSpool(const char* data, long size);
// The same in pieces, for a report written as its records are read: the
// file created (or emptied) as above, its descriptor or -1 when refused;
// each write 1 when all of `size` bytes went out; the close 1 when clean.
int PRN_SpoolOpen();
int PRN_SpoolWrite(int fd, const char* data, long size);
int PRN_SpoolClose(int fd);

// Back to the state at start (tests).
void Print_Reset();

// Texts of the messages.
inline constexpr const char* PRN_SPOOL_NAME = "tempfile.000";
inline constexpr const char* PRN_NO_DATA = "No Data Yet !!!";
inline constexpr const char* PRN_CANT_WRITE = "Can't write tempfile.000";
inline constexpr const char* PRN_CANT_READ = "Can't read tempfile.000";
inline constexpr const char* PRN_INCOMPLETE = "Data Incomplete to continue !!!\n";
inline constexpr const char* PRN_NO_REPORT = "\nChoose a report to print !!!";
inline constexpr const char* PRN_BAD_DATE = "\nDate not legal";
inline constexpr const char* PRN_READ_ERROR = "\nUnable to read the data files error=%d";
inline constexpr const char* PRN_ERROR_TITLE = " Print Error ";
inline constexpr const char* PRN_NO_PAPER = "No more paper";
inline constexpr const char* PRN_CHECK_PRINTER = "Check your printer and cable connection";
