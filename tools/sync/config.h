// DIR/sync.conf and the password it points to.
//
// sync.conf is a small text file, readable by its owner only (it says where
// the password is): "name = value" lines, '#' starts a comment line.
//   url = https://dav.example.com/        the server (collections below may
//                                         be paths on it)
//   user = alice
//   password_file = /home/alice/.dav-pw   a file of mode 0600 whose first
//                                         line is the password, or
//   password_command = pass show dav      a command whose first line of
//                                         output is the password
//   addressbook = /alice/contacts/        address book and clients (vCard)
//   calendar = /alice/calendar/           schedule entries, and the comments
//                                         unless `journal` names another
//   journal = /alice/journal/             the comments (VJOURNAL)
// The password itself is never in the file (a `password` line is refused).
// The command is run without a shell: its words are split at blanks, a
// word in '...' or "..." keeps its blanks (inside "...", \" and \\ stand
// for " and \), and nothing else is expanded: no variables, no ~, no
// globbing, no pipes. The first word is a program found along PATH.
#pragma once

#include <string>
#include <vector>

namespace orvsync {

struct SyncConfig {
  std::string url, user, password_file;
  std::vector<std::string> password_command;
  std::string addressbook, calendar, journal;  // absolute URLs ("" when not named)
};

// Reads DIR/sync.conf; false with a message (one or two lines) in `why`.
// `need_collections`: a file that names none is refused (not for discovery).
bool ReadConfig(const std::string& path, SyncConfig* config, std::string* why, bool need_collections = true);

// The words of a password command as described above; false when a quote
// is not closed.
bool SplitCommand(const std::string& text, std::vector<std::string>* words);

// The password from the file or the command; false with the reason (which
// never holds the password).
bool ReadPassword(const SyncConfig& config, std::string* password, std::string* why);

// "" when `path` is a regular file owned by this user and neither group
// nor others may read or write it; else what is wrong with it.
std::string NotOwnerOnly(const std::string& path);

}  // namespace orvsync
