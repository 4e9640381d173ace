/*
 * Runs a real CalDAV and CardDAV server, Radicale or Xandikos, as a child process on a loopback
 * port, so that sync tests can inspect and change what it stores. The constructor picks a
 * temporary directory and a port, starts the server and waits until it accepts connections;
 * Radicale then has its two collections created by request, while Xandikos makes its own. Members
 * and Put both go through Send. The destructor stops the process before it removes the directory.
 * The free functions handle temporary files and build small vCard and iCalendar texts.
 */
#include "tests/sync/dav_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "tools/sync/dav.h"

namespace sync_test {
namespace {

// The port is left at 0 in the bind, which makes the system choose a free one; getsockname then
// tells which. The socket is closed again so that the server can bind that port itself.
int FreePort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

bool Listening(int port) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

// Looks in three fixed directories and does not read PATH, so a program installed elsewhere counts
// as missing.
bool OnPath(const char* program) {
  for (const char* d : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (::access((std::string(d) + program).c_str(), X_OK) == 0) return true;
  return false;
}

}  // namespace

int FreeLocalPort() { return FreePort(); }

std::string MakeTempDir(const char* what) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvalis-" + what + "-XXXXXX";
  // mkdtemp overwrites the six X in place, so dir holds the real name afterwards. On failure the
  // caller gets an empty string.
  if (mkdtemp(dir.data()) == nullptr) return "";
  return dir;
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
  // With the error code argument a failure to remove is not thrown, which matters because the
  // DavServer destructor calls this.
  std::filesystem::remove_all(path, ec);
}

void WriteFile(const std::string& path, const std::string& text, int mode) {
  // The temporary stream is closed at the end of this statement, so the text is on file before the
  // mode changes. Setting the mode by chmod gives exactly the requested bits, whatever the umask
  // is.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  ::chmod(path.c_str(), static_cast<mode_t>(mode));
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

bool DavServer::Available(Kind kind, std::string* why) {
  const char* program = kind == kRadicale ? "radicale" : "xandikos";
  if (OnPath(program)) return true;
  *why = std::string(program) + " is not installed (scripts/bootstrap.sh installs it)";
  return false;
}

DavServer::DavServer(Kind kind) : kind_(kind), root_(MakeTempDir("dav")), port_(FreePort()) {
  // Radicale takes its settings from a file. The user written here must match the name and
  // password in Send, and the owner_only rule is why both collections lie under /alice/.
  if (kind_ == kRadicale) {
    WriteFile(root_ + "/users", "alice:wonderland\n");
    WriteFile(root_ + "/config", "[server]\nhosts = 127.0.0.1:" + std::to_string(port_) +
                                     "\n[auth]\ntype = htpasswd\nhtpasswd_filename = " + root_ +
                                     "/users\nhtpasswd_encryption = plain\n[storage]\nfilesystem_folder = " + root_ +
                                     "/collections\n[rights]\ntype = owner_only\n[logging]\nlevel = warning\n"
                                     "[web]\ntype = none\n");
  }
  if (Start() && kind_ == kRadicale) {
    // The body names the addressbook resource type; a plain MKCOL would make an ordinary
    // collection that is not an address book.
    Send("MKCOL", book(),
         "<?xml version=\"1.0\"?><mkcol xmlns=\"DAV:\" xmlns:CR=\"urn:ietf:params:xml:ns:carddav\"><set><prop>"
         "<resourcetype><collection/><CR:addressbook/></resourcetype></prop></set></mkcol>",
         {{"Content-Type", "application/xml"}});
    Send("MKCALENDAR", calendar());
  }
}

DavServer::~DavServer() {
  Stop();
  RemoveTree(root_);
}

std::string DavServer::book() const {
  return base() + (kind_ == kRadicale ? "/alice/contacts/" : "/alice/contacts/addressbook/");
}

std::string DavServer::calendar() const {
  return base() + (kind_ == kRadicale ? "/alice/calendar/" : "/alice/calendars/calendar/");
}

bool DavServer::Start() {
  pid_ = ::fork();
  if (pid_ == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    const std::string port = std::to_string(port_), data = root_ + "/data", config = root_ + "/config";
    if (kind_ == kRadicale)
      ::execlp("radicale", "radicale", "--config", config.c_str(), nullptr);
    else
      ::execlp("xandikos", "xandikos", "-d", data.c_str(), "--defaults", "-l", "127.0.0.1", "-p", port.c_str(),
               "--current-user-principal", "/alice/", nullptr);
    ::_exit(127);
  }
  // Up to 200 tries 50 ms apart, so about 10 seconds. A child that has already ended, for example
  // with 127 because the program could not be run, is noticed at once and reaped. After a timeout
  // pid_ is kept, so that Stop can still end the process.
  for (int i = 0; i < 200; ++i) {
    if (Listening(port_)) return true;
    int status;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void DavServer::Stop() {
  // Guards the kill below, where -1 would signal every process the user may reach and 0 the whole
  // process group. It also makes a second Stop do nothing.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

orvsync::HttpResponse DavServer::Send(const std::string& method, const std::string& url, const std::string& body,
                                      const std::vector<std::pair<std::string, std::string>>& headers) {
  orvsync::Http http(kind_ == kRadicale ? "alice" : "", "wonderland");
  // Should a header name occur twice in the list, the map keeps the first value.
  std::map<std::string, std::string> h(headers.begin(), headers.end());
  return http.Send(method, url, body, h);
}

// Works in two requests: PROPFIND lists the members, then a multiget REPORT fetches their texts. A
// negative as_card decides by address, taking everything except calendar() for an address book; 1
// forces cards and other values calendar data.
std::vector<std::pair<std::string, std::string>> DavServer::Members(const std::string& collection, int as_card) {
  const bool card = as_card < 0 ? collection != calendar() : as_card == 1;
  orvsync::HttpResponse listing = Send("PROPFIND", collection, orvsync::PropfindBody({{orvsync::kDav, "getetag"}}),
                                       {{"Depth", "1"}, {"Content-Type", "application/xml"}});
  std::vector<std::string> hrefs;
  // Depth 1 also returns the collection itself, whose href ends in a slash and is dropped here.
  for (const orvsync::DavResponse& d : orvsync::ParseMultistatus(listing.body).responses)
    if (d.Prop(orvsync::kDav, "getetag") != nullptr && d.href.back() != '/') hrefs.push_back(d.href);
  std::vector<std::pair<std::string, std::string>> out;
  if (hrefs.empty()) return out;
  orvsync::HttpResponse r = Send("REPORT", collection, orvsync::MultigetBody(card, hrefs),
                                 {{"Depth", "1"}, {"Content-Type", "application/xml"}});
  for (const orvsync::DavResponse& d : orvsync::ParseMultistatus(r.body).responses) {
    const orvsync::DavProp* p =
        d.Prop(card ? orvsync::kCardDav : orvsync::kCalDav, card ? "address-data" : "calendar-data");
    if (p != nullptr && !p->text.empty()) out.emplace_back(d.href, p->text);
  }
  return out;
}

// The name is appended directly, so the collection must end in a slash. No condition is sent with
// the request, and any 2xx status counts as success, whether the entry is new or replaced.
bool DavServer::Put(const std::string& collection, const std::string& name, const std::string& text) {
  const bool card = collection != calendar();
  orvsync::HttpResponse r = Send("PUT", collection + name, text,
                                 {{"Content-Type", card ? "text/vcard" : "text/calendar"}});
  return r.status >= 200 && r.status < 300;
}

// Values go in without escaping, so a comma or semicolon must be escaped by the caller, and extra
// must consist of whole lines ending in CRLF. Family Adams and given Anna become "FN:Anna Adams"
// and "N:Adams;Anna;;;".
std::string Card(const std::string& uid, const std::string& family, const std::string& given,
                 const std::string& tel, const std::string& extra) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + given + " " + family + "\r\nN:" + family + ";" +
         given + ";;;\r\nTEL;TYPE=CELL:" + tel + "\r\n" + extra + "END:VCARD\r\n";
}

// DTSTAMP is fixed, so equal arguments give equal text. An end time or a repeat rule has to come
// through extra, as whole lines ending in CRLF.
std::string Event(const std::string& uid, const std::string& summary, const std::string& start,
                  const std::string& extra) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//a phone//EN\r\nBEGIN:VEVENT\r\nUID:" + uid +
         "\r\nDTSTAMP:20270101T000000Z\r\nDTSTART:" + start + "\r\nSUMMARY:" + summary + "\r\n" + extra +
         "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

}  // namespace sync_test
