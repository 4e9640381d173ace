// sync.conf, the password sources, the URL rule and the state file.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/sync/fixture.h"
#include "tools/sync/config.h"
#include "tools/sync/http.h"
#include "tools/sync/state.h"

namespace sync_test {
namespace {

// Each test gets a directory of its own, so files and modes left by one test cannot affect
// another.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeTempDir("sync-conf"); }
  void TearDown() override { RemoveTree(dir_); }
  std::string dir_;
};

// Each refusal is a fragment to be found in the reason. Most refused files break one rule only:
// the two with loose modes, for instance, have contents that would pass at 0600.
TEST_F(ConfigTest, SyncConfIsReadOrRefusedWithTheReason) {
  struct Case {
    const char* text;
    int mode;
    const char* refusal;  // null: read
  } cases[] = {
      {"url = https://dav.example.com/\nuser = alice\npassword_file = /x\naddressbook = /alice/book/\n"
       "calendar = https://cal.example.com/alice/cal/\n# a comment\n",
       0600, nullptr},
      {"addressbook = https://dav.example.com/book/\n", 0644, "others can read or change it (mode 0644)"},
      {"addressbook = https://dav.example.com/book/\n", 0660, "(mode 0660)"},
      {"password = hunter2\naddressbook = https://d.example.com/b/\n", 0600, "must not be written in sync.conf"},
      {"colour = blue\n", 0600, "unknown name 'colour'"},
      {"just words\n", 0600, "line 1: no '='"},
      {"addressbook = http://dav.example.com/book/\n", 0600, "plain http:// to another machine"},
      {"addressbook = http://localhost.example.com/book/\n", 0600, "plain http:// to another machine"},
      {"addressbook = /alice/book/\n", 0600, "no url names the server"},
      {"user = alice\n", 0600, "no collection named"},
      {"password_file = /x\npassword_command = pass dav\naddressbook = https://d.example.com/b/\n", 0600,
       "either password_file or password_command"},
      {"password_command = echo 'open\naddressbook = https://d.example.com/b/\n", 0600, "a quote is not closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile(dir_ + "/sync.conf", c.text, c.mode);
    // A new config for each case, so that no value read from an earlier file can make a later one
    // look complete.
    orvsync::SyncConfig config;
    std::string why;
    const bool ok = orvsync::ReadConfig(dir_ + "/sync.conf", &config, &why);
    if (c.refusal == nullptr) {
      EXPECT_TRUE(ok) << why;
      // The path "/alice/book/" is completed with the server from url, while the calendar, already
      // a full address, is taken as it is.
      EXPECT_EQ(config.addressbook, "https://dav.example.com/alice/book/");
      EXPECT_EQ(config.calendar, "https://cal.example.com/alice/cal/");
    } else {
      EXPECT_FALSE(ok);
      EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
      // The reason may be shown to the user, so it must not repeat the password even when the
      // password line is what caused the refusal.
      EXPECT_EQ(why.find("hunter2"), std::string::npos);
    }
  }
}

TEST_F(ConfigTest, APasswordFileMustBeTheOwnersAlone) {
  WriteFile(dir_ + "/pw", "open sesame\r\nnot this line\n", 0600);
  orvsync::SyncConfig config;
  config.password_file = dir_ + "/pw";
  std::string password, why;
  ASSERT_TRUE(orvsync::ReadPassword(config, &password, &why)) << why;
  // Only the first line counts, and its carriage return goes too; otherwise a file saved with CRLF
  // line ends would give a password with an extra byte.
  EXPECT_EQ(password, "open sesame");
  ::chmod(config.password_file.c_str(), 0640);
  EXPECT_FALSE(orvsync::ReadPassword(config, &password, &why));
  EXPECT_NE(why.find("mode 0640"), std::string::npos) << why;
  // Only root may give a file away, so other users skip this part. The mode goes back to 0600
  // first, which leaves the owner as the only ground for refusal.
  if (::geteuid() == 0) {
    ::chmod(config.password_file.c_str(), 0600);
    ASSERT_EQ(::chown(config.password_file.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(orvsync::ReadPassword(config, &password, &why));
    EXPECT_NE(why.find("belongs to another user"), std::string::npos) << why;
  }
  EXPECT_EQ(why.find("sesame"), std::string::npos);
}

TEST(PasswordCommand, WordsAreSplitWithoutAShell) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"pass show dav/alice", {"pass", "show", "dav/alice"}},
      {"  printf '%s\\n'   \"two words\" ", {"printf", "%s\\n", "two words"}},
      {"echo \"say \\\"hi\\\" \\\\ now\"", {"echo", "say \"hi\" \\ now"}},
      {"echo $HOME ~ * `id` ;ls |cat", {"echo", "$HOME", "~", "*", "`id`", ";ls", "|cat"}},
      {"echo ''", {"echo", ""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    ASSERT_TRUE(orvsync::SplitCommand(c.text, &words)) << c.text;
    EXPECT_EQ(words, c.words) << c.text;
  }
  std::vector<std::string> words;
  EXPECT_FALSE(orvsync::SplitCommand("echo \"open", &words));
}

TEST(PasswordCommand, TheFirstLineOfItsOutputIsThePassword) {
  orvsync::SyncConfig config;
  std::string password, why;
  // The \n pairs reach printf unchanged inside the single quotes, and printf itself turns them
  // into line ends. That gives two lines of output, of which the first is the password.
  ASSERT_TRUE(orvsync::SplitCommand("printf 'open sesame\\nsecond line\\n'", &config.password_command));
  ASSERT_TRUE(orvsync::ReadPassword(config, &password, &why)) << why;
  EXPECT_EQ(password, "open sesame");
  // Shell text in the command stays text: the words reach echo as written.
  ASSERT_TRUE(orvsync::SplitCommand("echo $(id) ; false", &config.password_command));
  // This also shows that SplitCommand replaces the earlier words: with printf still in front, the
  // first line would again be "open sesame".
  ASSERT_TRUE(orvsync::ReadPassword(config, &password, &why)) << why;
  EXPECT_EQ(password, "$(id) ; false");
  // One command prints something and then exits with 3, the other cannot be started. Both are
  // reported as a failed exit status, and the printed text must stay out of the reason because it
  // could be a password.
  for (const char* failing : {"sh -c 'echo leaked; exit 3'", "no-such-program-here"}) {
    ASSERT_TRUE(orvsync::SplitCommand(failing, &config.password_command));
    EXPECT_FALSE(orvsync::ReadPassword(config, &password, &why)) << failing;
    EXPECT_NE(why.find("failed (exit status"), std::string::npos) << why;
    EXPECT_EQ(why.find("leaked"), std::string::npos) << why;
  }
}

TEST(UrlRule, PlainHttpOnlyForThisMachine) {
  struct Case {
    const char* url;
    bool taken;
  } cases[] = {
      {"https://dav.example.com/", true},   {"http://localhost:5232/", true},
      {"http://127.0.0.1:5232/a/", true},   {"http://[::1]:5232/", true},
      {"HTTP://LOCALHOST/", true},          {"http://dav.example.com/", false},
      {"http://127.0.0.2/", false},         {"http://localhost.example.com/", false},
      {"ftp://localhost/", false},          {"file:///etc/passwd", false},
      {"not a url", false},
  };
  for (const Case& c : cases) EXPECT_EQ(orvsync::UrlRefused(c.url).empty(), c.taken) << c.url;
}

TEST_F(ConfigTest, TheStateFileKeepsEveryByteAndNamesDamage) {
  orvsync::SyncState state;
  // This reference is used again after a second collection is added, so collections must be a
  // container whose references survive an insertion, as those of std::map do.
  auto& c = state.collections["https://dav.example.com/alice/book/"];
  c.token = "http://radicale.org/ns/sync/abc%20def";
  // The tab and the line end in the uid would split a record if written raw, the hash uses the top
  // bit of its 64, and \xfc alone is not valid UTF-8. "Anna" is a separate literal because its A
  // would otherwise be read as a digit of \x1f.
  c.records.push_back({"uid\twith tab\nand line", "/alice/book/a b.vcf", "\"etag\"", 0xfedcba9876543210ULL,
                       {"address\x1fM\xfcller\x1f" "Anna", "address\x1f%\x1f"}});
  c.records.push_back({"server-only", "/alice/book/s.vcf", "", 0, {}});
  // A collection without token or records must survive too; the size check of 2 after loading
  // depends on it.
  state.collections["https://dav.example.com/alice/cal/"];
  std::string why;
  const std::string path = dir_ + "/sync.state";
  ASSERT_TRUE(orvsync::SaveState(path, state, &why)) << why;
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  orvsync::SyncState back;
  ASSERT_TRUE(orvsync::LoadState(path, &back, &why)) << why;
  ASSERT_EQ(back.collections.size(), 2u);
  const auto& b = back.collections["https://dav.example.com/alice/book/"];
  EXPECT_EQ(b.token, c.token);
  ASSERT_EQ(b.records.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(b.records[i].uid, c.records[i].uid);
    EXPECT_EQ(b.records[i].href, c.records[i].href);
    EXPECT_EQ(b.records[i].etag, c.records[i].etag);
    EXPECT_EQ(b.records[i].hash, c.records[i].hash);
    EXPECT_EQ(b.records[i].units, c.records[i].units);
  }

  WriteFile(path, ReadFile(path) + "record\tonly\ttwo\n");
  EXPECT_FALSE(orvsync::LoadState(path, &back, &why));
  // The saved file has five lines, so the damaged one is the sixth. This also confirms that the
  // line end inside the uid did not add a line.
  EXPECT_NE(why.find("line 6"), std::string::npos) << why;
  WriteFile(path, "something else\n");
  EXPECT_FALSE(orvsync::LoadState(path, &back, &why));
  EXPECT_NE(why.find("not a sync state file"), std::string::npos) << why;
  // A missing file is a valid start and not an error: the call succeeds with an empty state,
  // whatever back held before.
  ASSERT_TRUE(orvsync::LoadState(dir_ + "/none", &back, &why));
  EXPECT_TRUE(back.collections.empty());
}

}  // namespace
}  // namespace sync_test
