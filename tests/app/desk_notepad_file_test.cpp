// The notepad's file work and its find, without the window.
#include "toolkit/desk/notepad_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Writes, reads and searches text through the NOTE_ functions and compares the bytes, messages and
// positions that come back. The file tests each work in a directory that SetUp makes empty and
// TearDown removes, so one test's files cannot affect another's. The find and UTF-8 tests work on
// strings in memory and do without the fixture.
class NotepadFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name together keep test runs going on at the same time out of
    // each other's directory.
    dir_ = fs::temp_directory_path() /
           ("orvalis_note_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string P(const char* name) { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(NotepadFileTest, WriteThenReadKeepsEveryByte) {
  const std::string text = "line one\n\ttabbed\r\nlast line without end";
  std::string why;
  ASSERT_TRUE(NOTE_WriteFile(P("a.txt"), text, &why)) << why;
  // Starts with other text, so a read that reports success without filling the string fails the
  // comparison below.
  std::string back = "unchanged";
  ASSERT_TRUE(NOTE_ReadFile(P("a.txt"), &back, &why)) << why;
  EXPECT_EQ(back, text);
  EXPECT_FALSE(fs::exists(P("a.txt.part")));
}

TEST_F(NotepadFileTest, SaveKeepsPermissionBits) {
  { std::ofstream(P("b.txt")) << "old"; }
  ::chmod(P("b.txt").c_str(), 0640);
  std::string why;
  ASSERT_TRUE(NOTE_WriteFile(P("b.txt"), "new", &why)) << why;
  struct stat st;
  ASSERT_EQ(::stat(P("b.txt").c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds. 0640 differs from the 0644 a new
  // file gets under the common umask 022, so a save that put a fresh file in place without
  // carrying the mode over would show there.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(NotepadFileTest, FailedSaveLeavesTheOldFile) {
  { std::ofstream(P("c.txt")) << "precious"; }
  // A directory of that name blocks the temporary even for root, whom permission bits would not
  // stop.
  fs::create_directory(P("c.txt.part"));  // the temporary cannot be made
  std::string why;
  EXPECT_FALSE(NOTE_WriteFile(P("c.txt"), "new", &why));
  EXPECT_FALSE(why.empty());
  std::string back;
  ASSERT_TRUE(NOTE_ReadFile(P("c.txt"), &back, &why));
  EXPECT_EQ(back, "precious");
}

TEST_F(NotepadFileTest, RefusedFilesSayWhyAndKeepTheText) {
  { std::ofstream(P("bin.dat"), std::ios::binary) << std::string("a\0b", 3); }
  { std::ofstream(P("big.txt")) << std::string(NOTE_MAX_FILE + 1, 'x'); }
  fs::create_directory(P("sub"));
  // The length 3 given for bin.dat keeps its NUL byte, and big.txt is one byte over NOTE_MAX_FILE,
  // the smallest size that must be refused.
  struct Case {
    const char* name;
    const char* why;
  } cases[] = {
      {"bin.dat", "is not a text file"},
      {"big.txt", "is too large for the notepad"},
      {"sub", "is a directory"},
      {"missing.txt", "No such file or directory"},
  };
  for (const Case& c : cases) {
    std::string text = "kept", why;
    EXPECT_FALSE(NOTE_ReadFile(P(c.name), &text, &why)) << c.name;
    EXPECT_EQ(why, c.why) << c.name;
    EXPECT_EQ(text, "kept") << c.name;
  }
  std::string why;
  EXPECT_FALSE(NOTE_WriteFile(P("sub"), "x", &why));
  EXPECT_EQ(why, "is a directory");
}

TEST(NotepadFind, ForwardThenFromTheStart) {
  const std::string text = "Apple pie, apple tart";
  // "Apple" is at 0, "apple" at 11 and "tart" at 17 of 21 characters. From 12 no "apple" follows,
  // so the search comes round to 0; a start of 100, past the end, still finds 17.
  struct Case {
    const char* needle;
    size_t from;
    bool match_case;
    size_t found;
  } cases[] = {
      {"apple", 0, false, 0},
      {"apple", 1, false, 11},
      {"apple", 12, false, 0},  // wraps round
      {"apple", 0, true, 11},
      {"Apple", 12, true, 0},
      {"tart", 100, false, 17},
      {"cake", 0, false, std::string::npos},
      {"", 0, false, std::string::npos},
      {"Apple pie, apple tart and more", 0, false, std::string::npos},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NOTE_Find(text, c.needle, c.from, c.match_case), c.found)
        << c.needle << " from " << c.from;
}

}  // namespace

namespace {

// UTF-8 files of characters up to U+00FF are shown one byte a character;
// anything else stays as it is.
TEST(NotepadUtf8, DecodesOnlyWhatFitsOneByteACharacter) {
  // In a decoded row the two bytes make one: C3 A9 gives (3 << 6) | 0x29 = E9. C1 A9 would give
  // 69, plain ASCII, which is why it counts as overlong and is refused.
  struct Case {
    const char* what;
    std::string bytes;
    bool decoded;
    std::string latin1;
  } cases[] = {
      {"accents", "caf\xc3\xa9 na\xc3\xafve", true, "caf\xe9 na\xefve"},
      {"U+0080 and U+00FF", "\xc2\x80\xc3\xbf", true, "\x80\xff"},
      {"ASCII alone needs nothing", "plain", false, ""},
      {"ISO 8859-1 bytes", "caf\xe9", false, ""},
      {"beyond U+00FF", "\xe2\x82\xac", false, ""},
      {"overlong form", "\xc1\xa9", false, ""},
      {"cut short", "caf\xc3", false, ""},
      {"lead without its follower", "\xc3z", false, ""},
  };
  for (const Case& c : cases) {
    std::string out = "untouched";
    EXPECT_EQ(NOTE_DecodeUtf8(c.bytes, &out), c.decoded) << c.what;
    // A refusal must leave the output string alone, so the caller can go on with the bytes it had.
    EXPECT_EQ(out, c.decoded ? c.latin1 : "untouched") << c.what;
    if (c.decoded) {
      EXPECT_EQ(NOTE_EncodeUtf8(out), c.bytes) << c.what;
    }
  }
  EXPECT_EQ(NOTE_EncodeUtf8("abc"), "abc");
}

}  // namespace
