#include "tests/sync/fixture.h"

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
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "kit/record_helpers.h"
#include "data/db.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "tools/data_tool.h"
#include "tools/sync/dav.h"
#include "tools/sync/sync.h"

namespace sync_test {
namespace {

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

bool OnPath(const char* program) {
  for (const char* d : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (::access((std::string(d) + program).c_str(), X_OK) == 0) return true;
  return false;
}

// Opens the store of `dir` in this process, runs `fill`, closes it.
template <typename F>
void WithStore(const std::string& dir, F fill) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  int st = DT_SETTY(1);
  if (st == 0) st = DT_IFILS(10, 0, 4);
  if (st == 0) st = DT_ALIGN(0);
  ASSERT_EQ(st, 0);
  fill();
  EXPECT_EQ(CLISAM(), 0);
  DataStore_ResetForTests();
  ASSERT_EQ(chdir(cwd), 0);
}

}  // namespace

std::string MakeTempDir(const char* what) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvalis-" + what + "-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) return "";
  return dir;
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

void WriteFile(const std::string& path, const std::string& text, int mode) {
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
  if (kind_ == kRadicale) {
    WriteFile(root_ + "/users", "alice:wonderland\n");
    WriteFile(root_ + "/config", "[server]\nhosts = 127.0.0.1:" + std::to_string(port_) +
                                     "\n[auth]\ntype = htpasswd\nhtpasswd_filename = " + root_ +
                                     "/users\nhtpasswd_encryption = plain\n[storage]\nfilesystem_folder = " + root_ +
                                     "/collections\n[rights]\ntype = owner_only\n[logging]\nlevel = warning\n"
                                     "[web]\ntype = none\n");
  }
  if (Start() && kind_ == kRadicale) {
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
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

orvsync::HttpResponse DavServer::Send(const std::string& method, const std::string& url, const std::string& body,
                                      const std::vector<std::pair<std::string, std::string>>& headers) {
  orvsync::Http http(kind_ == kRadicale ? "alice" : "", "wonderland");
  std::map<std::string, std::string> h(headers.begin(), headers.end());
  return http.Send(method, url, body, h);
}

std::vector<std::pair<std::string, std::string>> DavServer::Members(const std::string& collection) {
  const bool card = collection == book();
  orvsync::HttpResponse r = Send(
      "PROPFIND", collection,
      orvsync::PropfindBody({{orvsync::kDav, "getetag"}, {card ? orvsync::kCardDav : orvsync::kCalDav,
                                                          card ? "address-data" : "calendar-data"}}),
      {{"Depth", "1"}, {"Content-Type", "application/xml"}});
  std::vector<std::pair<std::string, std::string>> out;
  for (const orvsync::DavResponse& d : orvsync::ParseMultistatus(r.body).responses) {
    const orvsync::DavProp* p =
        d.Prop(card ? orvsync::kCardDav : orvsync::kCalDav, card ? "address-data" : "calendar-data");
    if (p != nullptr && !p->text.empty()) out.emplace_back(d.href, p->text);
  }
  if (out.empty() || kind_ == kXandikos) {
    // Not every server answers data in a PROPFIND: fetch each member.
    out.clear();
    orvsync::HttpResponse l = Send("PROPFIND", collection, orvsync::PropfindBody({{orvsync::kDav, "getetag"}}),
                                   {{"Depth", "1"}, {"Content-Type", "application/xml"}});
    for (const orvsync::DavResponse& d : orvsync::ParseMultistatus(l.body).responses) {
      if (d.Prop(orvsync::kDav, "getetag") == nullptr || d.href.back() == '/') continue;
      orvsync::HttpResponse g = Send("GET", orvsync::ResolveUrl(collection, d.href));
      if (g.status == 200) out.emplace_back(d.href, g.body);
    }
  }
  return out;
}

bool DavServer::Put(const std::string& collection, const std::string& name, const std::string& text) {
  const bool card = collection == book();
  orvsync::HttpResponse r = Send("PUT", collection + name, text,
                                 {{"Content-Type", card ? "text/vcard" : "text/calendar"}});
  return r.status >= 200 && r.status < 300;
}

void SyncTest::SetUp() { DataStore_SetSyncing(false); }

void SyncTest::TearDown() {
  DataStore_ResetForTests();
  for (const std::string& d : dirs_) RemoveTree(d);
}

std::string SyncTest::NewDir(const DavServer& server, const std::string& password) {
  std::string dir = MakeTempDir("sync");
  dirs_.push_back(dir);
  WriteFile(dir + "/password", password + "\n");
  WriteFile(dir + "/sync.conf", "# a test's sync\nurl = " + server.base() + "/\nuser = alice\npassword_file = " +
                                    dir + "/password\naddressbook = " + server.book() +
                                    "\ncalendar = " + server.calendar() + "\n");
  WithStore(dir, [] {});
  return dir;
}

void SyncTest::AddEntry(const std::string& dir, const std::string& last, const std::string& first,
                        const std::string& phone, const std::string& birthdate) {
  WithStore(dir, [&] {
    clear_UC0();
    REC_COPY(uc0[0].last, last.c_str());
    REC_COPY(uc0[0].first, first.c_str());
    REC_COPY(uc0[0].telephone, phone.c_str());
    REC_COPY(uc0[0].birthdate, birthdate.c_str());
    ASSERT_EQ(DT_ADREC(DB_ADDRESS), 0);
    const bool legal = REC_DateLegal(birthdate.c_str());
    REC_FillBirthdayEntry(last.c_str(), legal ? birthdate.c_str() : nullptr);
    ASSERT_EQ(DT_ADREC(DB_SCHEDULE), 0);
  });
}

void SyncTest::AddEntries(const std::string& dir, int count, const std::string& first) {
  WithStore(dir, [&] {
    for (int i = 1; i <= count; ++i) {
      char last[16];
      std::snprintf(last, sizeof last, "Name%04d", i);
      clear_UC0();
      REC_COPY(uc0[0].last, last);
      REC_COPY(uc0[0].first, first.c_str());
      REC_COPY(uc0[0].telephone, "555-0000");
      REC_COPY(uc0[0].birthdate, NO_BIRTHDATE);
      ASSERT_EQ(DT_ADREC(DB_ADDRESS), 0);
      REC_FillBirthdayEntry(last, nullptr);
      ASSERT_EQ(DT_ADREC(DB_SCHEDULE), 0);
    }
  });
}

void SyncTest::ChangePhone(const std::string& dir, const std::string& last, const std::string& first,
                           const std::string& phone) {
  WithStore(dir, [&] {
    char key[KEYBUF_SIZE];
    REC_NameKey(key, last.c_str(), first.c_str());
    ASSERT_EQ(DT_EQREC(DB_LAST_IDX, key), 0);
    std::memset(uc0[0].telephone, 0, sizeof uc0[0].telephone);
    REC_COPY(uc0[0].telephone, phone.c_str());
    ASSERT_EQ(DT_RWREC(DB_ADDRESS), 0);
  });
}

void SyncTest::DeleteEntry(const std::string& dir, const std::string& last, const std::string& first) {
  WithStore(dir, [&] {
    char key[KEYBUF_SIZE];
    REC_NameKey(key, last.c_str(), first.c_str());
    ASSERT_EQ(DT_EQREC(DB_LAST_IDX, key), 0);
    char bkey[KEYBUF_SIZE];
    REC_BirthdayKey(bkey, uc0[0].birthdate, uc0[0].last);
    ASSERT_EQ(DT_DLREC(DB_ADDRESS), 0);
    ASSERT_EQ(DT_EQREC(DB_DATE1_IDX, bkey), 0);
    ASSERT_EQ(DT_DLREC(DB_SCHEDULE), 0);
  });
}

void SyncTest::AddScheduleEntry(const std::string& dir, const std::string& date, const std::string& time,
                                const std::string& ampm, const std::string& name, const std::string& detail) {
  WithStore(dir, [&] {
    clear_UC1();
    REC_COPY(uc1[0].date1, date.c_str());
    REC_COPY(uc1[0].time1, time.c_str());
    REC_COPY(uc1[0].ampm, ampm.c_str());
    REC_COPY(uc1[0].mode, "Meeting");
    REC_COPY(uc1[0].name, name.c_str());
    REC_COPY(uc1[0].detail, detail.c_str());
    REC_COPY(uc1[0].other, "1");
    REC_COPY(uc1[0].done, "1");
    ASSERT_EQ(DT_ADREC(DB_SCHEDULE), 0);
  });
}

void SyncTest::AddComment(const std::string& dir, const std::string& name, const std::string& date,
                          const std::string& detail) {
  WithStore(dir, [&] {
    std::memset(&uc3[0], 0, sizeof uc3[0]);
    REC_COPY(uc3[0].comname, name.c_str());
    REC_COPY(uc3[0].comdate1, date.c_str());
    REC_COPY(uc3[0].comampm, "am");
    REC_COPY(uc3[0].comtime1, "0930");
    REC_COPY(uc3[0].commode, "Call");
    REC_COPY(uc3[0].comdetail, detail.c_str());
    ASSERT_EQ(DT_ADREC(DB_COMMENTS), 0);
  });
}

std::vector<std::string> SyncTest::Dump(const std::string& dir, const char* kind) {
  std::ostringstream out;
  datatool::Dump(dir, kind, out);
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  std::string line;
  std::getline(in, line);  // the field names
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

int SyncTest::Sync(std::vector<std::string> args) {
  std::ostringstream out, err;
  int st = orvsync::Main(args, out, err);
  out_ = out.str();
  err_ = err.str();
  return st;
}

std::string Card(const std::string& uid, const std::string& family, const std::string& given,
                 const std::string& tel, const std::string& extra) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + given + " " + family + "\r\nN:" + family + ";" +
         given + ";;;\r\nTEL;TYPE=CELL:" + tel + "\r\n" + extra + "END:VCARD\r\n";
}

std::string Event(const std::string& uid, const std::string& summary, const std::string& start,
                  const std::string& extra) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//a phone//EN\r\nBEGIN:VEVENT\r\nUID:" + uid +
         "\r\nDTSTAMP:20270101T000000Z\r\nDTSTART:" + start + "\r\nSUMMARY:" + summary + "\r\n" + extra +
         "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

}  // namespace sync_test
