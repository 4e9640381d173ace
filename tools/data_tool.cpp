// The command line of orvalis-data.
#include "tools/data_tool.h"

#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <clocale>
#include <cstring>
#include <vector>

#include "tools/interop/export.h"
#include "tools/pairs.h"

namespace datatool {

// Turns the command line into one call of a command function and passes its exit status on. Main
// takes the first word as the command, sorts the rest into directory, generation or kind of record
// by their number and look, and checks the directory before calling the command. Export and import
// have options, so ExportCommand and ImportCommand collect those first, split the remaining words
// at the format word and fill the request struct that Export or Import receives. Mistakes in the
// words go through Usage and end with 2 before a command function runs; a missing directory ends
// with 1.
const char* HelpText() {
  return "Usage: orvalis-data COMMAND [DIR] ...\n"
         "The maintenance tool of the Personal Orvalis data files (DIR: the directory\n"
         "the program is started in, the current directory when left out).\n"
         "\n"
         "  check [DIR]      Verify every data file (.dat) and key file (.idx) without\n"
         "                   changing them: headers, record area, deleted chain, record\n"
         "                   count, and every key of every record. One line per problem,\n"
         "                   then a summary. Works beside a running program.\n"
         "  rebuild [DIR]    For a directory the program refuses at start (error 14 after\n"
         "                   a crash, a damaged or missing key file): rebuild each key\n"
         "                   file from its data file, recompute the header's counts and\n"
         "                   clear the update mark, for every file whose check fails.\n"
         "                   New files are written beside the old ones and renamed into\n"
         "                   place when complete; the old ones are kept as NAME.bak.\n"
         "                   Reports what could not be recovered. Refuses to run while\n"
         "                   the program is using the directory.\n"
         "  restore [DIR] [GENERATION]\n"
         "                   Put a backup generation of temp1 back (the newest that a\n"
         "                   start made when GENERATION is left out). The files it\n"
         "                   replaces, journals too, are first kept as a generation of\n"
         "                   their own, never pruned; each restored file is synced\n"
         "                   before it takes its place. Refuses to run while the\n"
         "                   program is using the directory.\n"
         "  backups [DIR]    List the backup generations that every start makes in\n"
         "                   temp1, with their dates, record counts and own sizes (a\n"
         "                   file unchanged between starts is one shared copy), and\n"
         "                   the space all of them take.\n"
         "  dump [DIR] [address|schedule|clients|comments]\n"
         "                   The records as tab-separated text: a line of field names,\n"
         "                   then one record per line in key order (all four when no\n"
         "                   kind is given, each after a \"# kind\" line).\n"
         "  export [DIR] vcard|ical|csv [KIND] [-o FILE] [--vcard3] [--tz ZONE]\n"
         "                   Write the records for other programs, in UTF-8, to FILE\n"
         "                   (written whole, then put in place) or standard output.\n"
         "                   vcard: a vCard 4.0 card (3.0 with --vcard3) per address-book\n"
         "                   entry and per client contact person (KIND address or\n"
         "                   clients; both when left out). ical: an iCalendar file of\n"
         "                   the schedule (events, to-dos, birthdays as yearly all-day\n"
         "                   events) and the comments as journal entries (KIND schedule\n"
         "                   or comments; both when left out); times in the zone ZONE,\n"
         "                   the local one by default. csv: one kind (KIND needed), a\n"
         "                   header row of the field names, then every field of every\n"
         "                   record. Works beside a running program.\n"
         "  import [DIR] vcard|ical|csv KIND FILE [--dry-run] [--tz ZONE]\n"
         "                   Add the records of FILE (UTF-8; vCard 2.1 to 4.0, iCalendar,\n"
         "                   CSV with a header row naming the fields in any order) as\n"
         "                   the windows add them: the same keys, birthday entries and\n"
         "                   date and field rules. A record whose key is stored is left\n"
         "                   alone; one that breaks a rule or holds a character outside\n"
         "                   ISO 8859-1 is refused. Recurrences are expanded. Then a\n"
         "                   summary: added, already there, refused (with the line or\n"
         "                   card and why), fields cut to their width, and every\n"
         "                   property not kept. --dry-run reports the same and changes\n"
         "                   nothing. Calendar times are taken into ZONE (the local\n"
         "                   zone by default). Refuses to run while the program is\n"
         "                   using the directory.\n"
         "  sync [DIR] [--dry-run]\n"
         "                   Sync both ways with the CardDAV address book and CalDAV\n"
         "                   calendar named in DIR/sync.conf (owner-only: url, user,\n"
         "                   password_file or password_command, addressbook, calendar,\n"
         "                   journal). Conflicts keep the server's version; the local\n"
         "                   one goes to DIR/sync-conflicts/. --dry-run changes nothing.\n"
         "                   Refuses to run while the program is using the directory.\n"
         "  sync [DIR] --discover URL [--user NAME] [--password-file FILE |\n"
         "                   --password-command CMD]\n"
         "                   Print the sync.conf lines of the user's collections.\n"
         "  --help           This text.\n"
         "\n"
         "Exit status: 0 all well, 1 problems found or the command failed, 2 usage error.\n";
}

namespace {

// Returns the usage status itself, so a caller can report and leave in one statement: return
// Usage(err, ...).
int Usage(std::ostream& err, const std::string& why) {
  err << "orvalis-data: " << why << "\nTry 'orvalis-data --help'.\n";
  return 2;
}

// The match is exact and case-sensitive. Main relies on it to tell a kind of record from a
// directory name.
bool IsFamily(const std::string& s) {
  const auto& f = Families();
  return std::find(f.begin(), f.end(), s) != f.end();
}

bool LocaleIsUtf8() {
  // A C program starts in the "C" locale, so the user's setting has to be adopted before
  // nl_langinfo can report its codeset. This changes LC_CTYPE for the whole process. An unknown
  // locale gives null, which counts as not UTF-8, and Dump then writes the one-byte characters as
  // they are.
  const char* set = std::setlocale(LC_CTYPE, "");
  const char* codeset = set ? nl_langinfo(CODESET) : nullptr;
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// stat follows symbolic links, so a link to a directory counts. Any failure of stat, a parent that
// may not be searched included, gives false and is reported by the callers as no such directory.
bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// FormatTakes and KindsOf name vcard and ical and treat whatever is left as csv, as Export does. A
// format added here needs its own case in those places too.
const char* const kFormats[] = {"vcard", "ical", "csv"};

bool IsFormat(const std::string& s) {
  return std::find(std::begin(kFormats), std::end(kFormats), s) != std::end(kFormats);
}

// The kinds of record a format takes.
bool FormatTakes(const std::string& format, const std::string& kind) {
  // An empty kind is false for vcard and ical, so ExportCommand, where the kind may be left out,
  // tests for empty before it asks.
  if (format == "vcard") return kind == "address" || kind == "clients";
  if (format == "ical") return kind == "schedule" || kind == "comments";
  return IsFamily(kind);
}

std::string KindsOf(const std::string& format) {
  return format == "vcard"  ? "address or clients"
         : format == "ical" ? "schedule or comments"
                            : "address, schedule, clients or comments";
}

// The refusal of a kind the format does not take.
int KindRefused(const std::string& format, const std::string& kind, std::ostream& err) {
  return Usage(err, "'" + kind + "' is not a kind that " + format + " takes (" + KindsOf(format) + ")");
}

// The time zone of export and import (the local one unless --tz gave one)
// and their directory; 0, or the status to end with.
int ZoneAndDirectory(bool tz_given, std::string* tzid, const std::string& dir, std::ostream& err) {
  // Only a missing --tz leads to the local zone. An explicit empty value (--tz "") stays empty,
  // skips the lookup of the name and so asks for floating times without the message.
  if (!tz_given) {
    *tzid = LocalZoneName();
    // A local zone without a name is no error: the message is printed and the command goes on with
    // an empty tzid.
    if (tzid->empty())
      err << "orvalis-data: the local time zone has no name (such as Europe/Berlin): calendar times are taken "
             "as floating; give the zone with --tz\n";
  } else if (!tzid->empty() && !interop::ZoneKnown(*tzid))
    return Usage(err, "unknown time zone '" + *tzid + "' (a name such as Europe/Berlin)");
  // Tested last, so that a mistake in the words or the zone ends with 2 even when the directory is
  // missing as well.
  if (!IsDirectory(dir)) {
    err << "orvalis-data: " << dir << ": no such directory\n";
    return 1;
  }
  return 0;
}

// Options may stand anywhere among the words: the loop takes them out, and only what remains is
// read by position.
int ExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ExportRequest req;
  std::string dir = ".";
  bool tz_given = false;
  std::vector<std::string> words;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-o" || a == "--tz") {
      // The test keeps args[++i] inside the vector. The value is taken whatever it looks like, so
      // "-o --tz" names an output file "--tz".
      if (i + 1 >= args.size()) return Usage(err, a + " needs a value");
      (a == "-o" ? req.output : req.tzid) = args[++i];
      // `a` still refers to the option word, although `i` has already moved on to its value.
      tz_given |= a == "--tz";
    } else if (a == "--vcard3") {
      req.vcard3 = true;
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" is shorter than two characters, so it is kept as a word and not refused as an
      // option.
      return Usage(err, "unknown option '" + a + "'");
    } else {
      words.push_back(a);
    }
  }
  // [DIR] FORMAT [KIND]: the format word splits the directory from the kind.
  size_t f = 0;
  while (f < words.size() && !IsFormat(words[f])) ++f;
  if (f == words.size()) return Usage(err, "export needs a format: vcard, ical or csv");
  // At most one word may precede the format and one follow it. For "data csv address" f is 1 and
  // the size 3, which is f + 2, so "data" is the directory and "address" the kind. The first
  // format word found decides, so a directory named "csv" has to be given as "./csv".
  if (f > 1 || words.size() > f + 2) return Usage(err, "export takes a directory, a format and a kind");
  if (f == 1) dir = words[0];
  req.format = words[f];
  if (words.size() == f + 2) req.kind = words[f + 1];
  if (!req.kind.empty() && !FormatTakes(req.format, req.kind)) return KindRefused(req.format, req.kind, err);
  // The CSV branch of Export looks up a single pair by the kind and takes its field names for the
  // header row, so the kind must be settled here. For vcard and ical an empty kind means both of
  // theirs.
  if (req.format == "csv" && req.kind.empty())
    return Usage(err, "csv writes one kind: address, schedule, clients or comments");
  if (req.vcard3 && req.format != "vcard") return Usage(err, "--vcard3 is for vcard");
  if (int st = ZoneAndDirectory(tz_given, &req.tzid, dir, err); st != 0) return st;
  return Export(dir, req, out, err);
}

// Reads its words as ExportCommand does, but the kind and the file are required and there is no
// output option.
int ImportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ImportRequest req;
  std::string dir = ".";
  bool tz_given = false;
  std::vector<std::string> words;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--tz") {
      if (i + 1 >= args.size()) return Usage(err, a + " needs a value");
      req.tzid = args[++i];
      tz_given = true;
    } else if (a == "--dry-run" || a == "-n") {
      req.dry_run = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return Usage(err, "unknown option '" + a + "'");
    } else {
      words.push_back(a);
    }
  }
  // [DIR] FORMAT KIND FILE
  size_t f = 0;
  while (f < words.size() && !IsFormat(words[f])) ++f;
  if (f == words.size()) return Usage(err, "import needs a format: vcard, ical or csv");
  // Exactly two words must follow the format, so the indexes f + 1 and f + 2 below are in range.
  // For "data ical schedule cal.ics" f is 1 and the size 4. A file or kind that is itself spelled
  // like a format does no harm, since the search stopped at the first one.
  if (f > 1 || words.size() != f + 3)
    return Usage(err, "import takes a directory, a format, a kind and a file");
  if (f == 1) dir = words[0];
  req.format = words[f];
  req.kind = words[f + 1];
  req.file = words[f + 2];
  if (!FormatTakes(req.format, req.kind)) return KindRefused(req.format, req.kind, err);
  if (int st = ZoneAndDirectory(tz_given, &req.tzid, dir, err); st != 0) return st;
  return Import(dir, req, out, err);
}

}  // namespace

int Main(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  // Skips the program name; argc must be at least 1, or the range would run backwards.
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage(err, "no command given");
  // A copy, because the erase below moves the next word into args[0].
  const std::string cmd = args[0];
  args.erase(args.begin());
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    out << HelpText();
    return 0;
  }
  std::string dir = ".", family;
  int generation = -1;
  if (cmd == "restore") {
    // restore [DIR] [GENERATION]: a lone number is a generation.
    auto is_number = [](const std::string& a) {
      // At most eight digits pass, so the largest value is 99999999, which fits an int, and
      // std::stoi below cannot throw for range.
      return !a.empty() && a.size() < 9 && std::all_of(a.begin(), a.end(), ::isdigit);
    };
    if (args.size() > 2) return Usage(err, "restore takes a directory and a generation");
    if (args.size() == 2 && !is_number(args[1]))
      return Usage(err, "'" + args[1] + "' is not a generation number (orvalis-data backups lists them)");
    if (args.size() == 2) {
      dir = args[0];
      generation = std::stoi(args[1]);
    } else if (args.size() == 1) {
      // An existing directory wins over the number: with a directory "12" present, "restore 12"
      // restores its newest generation, otherwise generation 12 of the current directory. "restore
      // . 12" says the latter in either case.
      if (is_number(args[0]) && !IsDirectory(args[0]))
        generation = std::stoi(args[0]);
      else
        dir = args[0];
    }
  } else if (cmd == "check" || cmd == "rebuild" || cmd == "backups") {
    if (args.size() > 1) return Usage(err, cmd + " takes at most one directory");
    if (!args.empty()) dir = args[0];
  } else if (cmd == "dump") {
    if (args.size() > 2) return Usage(err, "dump takes a directory and a kind of record");
    // With two words the second must be a kind. A single word is the kind if it is spelled like
    // one, else the directory, so a directory named "clients" has to be given as "./clients".
    if (args.size() == 2) {
      dir = args[0];
      family = args[1];
      if (!IsFamily(family))
        return Usage(err, "unknown kind of record '" + family +
                              "' (address, schedule, clients or comments)");
    } else if (args.size() == 1) {
      (IsFamily(args[0]) ? family : dir) = args[0];
    }
  } else if (cmd == "export") {
    // Export and import leave here because they check the directory themselves, after their
    // options and zone.
    return ExportCommand(args, out, err);
  } else if (cmd == "import") {
    return ImportCommand(args, out, err);
  } else {
    return Usage(err, "unknown command '" + cmd + "'");
  }
  if (!IsDirectory(dir)) {
    err << "orvalis-data: " << dir << ": no such directory\n";
    return 1;
  }
  // Progress lines are wanted only where `out` really is standard output. A caller that passes
  // another stream gets none, even when the process has a terminal.
  const bool terminal = &out == &std::cout && isatty(STDOUT_FILENO);
  if (cmd == "check") return Check(dir, out, terminal);
  if (cmd == "rebuild") return Rebuild(dir, out, terminal);
  if (cmd == "restore") return Restore(dir, generation, out, terminal);
  if (cmd == "backups") return Backups(dir, out);
  // Only dump can arrive here: the other commands have returned and unknown ones were refused
  // above. An empty family makes Dump write all kinds.
  return Dump(dir, family, out, LocaleIsUtf8());
}

}  // namespace datatool
