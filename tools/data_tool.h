// orvalis-data, the maintenance tool of the data store:
//   check [DIR]    verify every data and key file, change nothing
//   rebuild [DIR]  rebuild the key files (and the headers) of the files that
//                  need it, keeping the old ones as .bak
//   restore [DIR] [GENERATION]
//                  put a start-up backup generation back, first saving the
//                  files it replaces as a pinned generation of their own
//   backups [DIR]  list the backup generations with dates and record counts
//   dump [DIR] [address|schedule|clients|comments]
//                  the records as tab-separated text
//   export [DIR] vcard|ical|csv [KIND] [-o FILE] [--vcard3] [--tz ZONE]
//                  the records as vCard, iCalendar or CSV
//   import [DIR] vcard|ical|csv KIND FILE [--dry-run] [--tz ZONE]
//                  records of such a file added as the windows add them
// Each command writes its report to `out`, returns the exit status: 0 all
// well, 1 problems found or the command failed, 2 a usage error.
#pragma once

#include <ostream>
#include <string>

namespace datatool {

// `terminal`: `out` is a terminal, where files of many records show a line
// that counts up.
int Check(const std::string& dir, std::ostream& out, bool terminal = false);
int Rebuild(const std::string& dir, std::ostream& out, bool terminal = false);
// `utf8`: the text's one-byte characters are written as UTF-8.
int Dump(const std::string& dir, const std::string& family, std::ostream& out, bool utf8 = false);
// `generation` -1: the newest. `terminal`: show progress lines on `out`.
int Restore(const std::string& dir, int generation, std::ostream& out, bool terminal = false);
int Backups(const std::string& dir, std::ostream& out);

struct ExportRequest {
  std::string format;  // "vcard", "ical" or "csv"
  std::string kind;    // a family; "" for every kind the format takes
  std::string output;  // a file; "" for `out`
  bool vcard3 = false;
  std::string tzid;    // the zone of timed calendar entries; "" floating
};
// Writes the records to `out` or to the request's file; problems to `err`.
int Export(const std::string& dir, const ExportRequest& req, std::ostream& out, std::ostream& err);
struct ImportRequest {
  std::string format;
  std::string kind;  // a family the format takes
  std::string file;
  bool dry_run = false;
  std::string tzid;  // calendar times are converted to this zone
  int batch = 512;   // records between two syncs of the files (1: each record)
};
// Adds the file's records; the summary to `out`, failures to `err`. Exit
// status 1 when a record was refused or the store failed.
int Import(const std::string& dir, const ImportRequest& req, std::ostream& out, std::ostream& err);

// The IANA name of the local time zone (TZ, else /etc/localtime); "" when
// it has none.
std::string LocalZoneName();

// The command line: argv[1] the command.
int Main(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// The text of `orvalis-data --help`.
const char* HelpText();

}  // namespace datatool
