// Reading and writing sync.state.
#include "tools/sync/state.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace orvsync {
namespace {

// SaveState writes this as the first line and LoadState compares the whole line with it, so a file
// that starts any other way is refused before a field is read.
constexpr const char* kMagic = "orvalis-sync-state 1";

// Keeps tabs, line breaks and spaces out of a field, so that Fields and getline can split the file
// on them. An empty string becomes a lone "%", which no other value yields because a real percent
// sign becomes "%25"; "a b" becomes "a%20b".
std::string Escape(const std::string& s) {
  if (s.empty()) return "%";
  std::string out;
  for (unsigned char c : s) {
    if (c <= 0x20 || c >= 0x7F || c == '%') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Reverses Escape. False when a "%" lacks two hex digits after it; `out` then holds the part
// decoded so far.
bool Unescape(const std::string& s, std::string* out) {
  out->clear();
  if (s == "%") return true;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      *out += s[i];
      continue;
    }
    if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(s[i + 2])))
      return false;
    *out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
    i += 2;
  }
  return true;
}

// Splits at each tab and keeps empty fields, so n tabs give n + 1 fields.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> f;
  size_t at = 0;
  for (size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) f.push_back(line.substr(at, tab - at));
  f.push_back(line.substr(at));
  return f;
}

}  // namespace

// A file that does not exist counts as a first sync: true, with no collections. After a false
// return `state` may hold the lines read before the bad one.
bool LoadState(const std::string& path, SyncState* state, std::string* why) {
  state->collections.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (errno == ENOENT) return true;
    *why = path + ": " + std::strerror(errno);
    return false;
  }
  std::string line;
  int number = 0;
  // Record lines join the collection line last read; while this is null a record line is refused.
  CollectionState* current = nullptr;
  auto bad = [&](const char* what) {
    *why = path + " line " + std::to_string(number) + ": " + what +
           "; move the file away to start afresh (the next sync then matches records by their UID)";
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (number == 1) {
      if (line != kMagic) return bad("not a sync state file");
      continue;
    }
    if (line.empty()) continue;
    std::vector<std::string> f = Fields(line);
    std::vector<std::string> v(f.size());
    // Field 0 is the line's kind, compared as it stands, so decoding starts at 1.
    for (size_t i = 1; i < f.size(); ++i)
      if (!Unescape(f[i], &v[i])) return bad("a damaged field");
    if (f[0] == "collection" && f.size() == 3) {
      current = &state->collections[v[1]];
      current->token = v[2];
    } else if (f[0] == "record" && f.size() >= 5 && current != nullptr) {
      StateRecord r{v[1], v[2], v[3], 0, {}};
      char* end = nullptr;
      r.hash = std::strtoull(f[4].c_str(), &end, 16);
      // SaveState pads the hash to 16 digits, so a shorter one means a damaged line.
      if (f[4].size() != 16 || *end != '\0') return bad("a damaged hash");
      for (size_t i = 5; i < f.size(); ++i) r.units.push_back(v[i]);
      current->records.push_back(std::move(r));
    } else {
      return bad("a line of unknown shape");
    }
  }
  if (number == 0) return bad("empty");
  return true;
}

// Writes a complete ".new" file beside `path`, syncs it, then renames it over `path`, so a failure
// before the rename leaves the old state in place.
bool SaveState(const std::string& path, const SyncState& state, std::string* why) {
  std::ostringstream text;
  text << kMagic << '\n';
  for (const auto& [url, c] : state.collections) {
    text << "collection\t" << Escape(url) << '\t' << Escape(c.token) << '\n';
    for (const StateRecord& r : c.records) {
      char hash[17];
      std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(r.hash));
      text << "record\t" << Escape(r.uid) << '\t' << Escape(r.href) << '\t' << Escape(r.etag) << '\t' << hash;
      for (const std::string& u : r.units) text << '\t' << Escape(u);
      text << '\n';
    }
  }
  const std::string data = text.str(), tmp = path + ".new";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool ok = fd >= 0;
  // One write may take only part of the data, so `at` advances by what was taken; an interrupted
  // call is repeated.
  for (size_t at = 0; ok && at < data.size();) {
    ssize_t n = ::write(fd, data.data() + at, data.size() - at);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) at += static_cast<size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    *why = path + ": " + std::strerror(errno ? errno : EIO);
    ::unlink(tmp.c_str());
    return false;
  }
  // Syncing the directory makes the rename itself durable: "a/b/sync.state" gives "a/b". Its
  // outcome does not change the result, since the new file is already in place.
  std::string dir = path.substr(0, path.rfind('/') == std::string::npos ? 1 : path.rfind('/'));
  if (path.rfind('/') == std::string::npos) dir = ".";
  if (int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
    ::fsync(d);
    ::close(d);
  }
  return true;
}

}  // namespace orvsync
