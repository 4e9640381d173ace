// The resource store: types, order, replacement, numbering, lookups,
// ownership, lazy loading and the search order of script files.
#include "resources/store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "resources/path.h"

namespace {

namespace fs = std::filesystem;

// The store is shared by the whole test program, so it is reset on both sides of a test; otherwise
// resources left by one test could change the numbers and lookups of the next.
class RsrcStore : public ::testing::Test {
 protected:
  void SetUp() override { RSRC_ResetForTests(); }
  void TearDown() override { RSRC_ResetForTests(); }

  // Enters a copied text (with its NUL) and returns the number used.
  static int Text(const char* type, int number, const char* text, const char* name = nullptr) {
    // The size counts the terminating NUL, because At reads the stored bytes back as a C string.
    return RSRC_AddCopy(text, static_cast<int32_t>(std::strlen(text) + 1), type, number, name);
  }
  static std::string At(const char* type, int number) {
    // A std::string must not be built from null, so a failed lookup becomes a marker text that the
    // tests can compare.
    const char* p = static_cast<const char*>(RSRC_Get(type, number));
    return p ? p : "(none)";
  }
};

TEST_F(RsrcStore, TypesAreFourBytesCaseSensitive) {
  EXPECT_EQ(Text("STRN", 1, "one"), 1);
  EXPECT_EQ(At("STRN", 1), "one");
  EXPECT_EQ(At("strn", 1), "(none)");
  EXPECT_EQ(At("STRNX", 1), "one");  // only four characters count
  // With three characters the fourth byte is the NUL, and such a type is refused with 0 instead of
  // a number.
  EXPECT_EQ(Text("STR", 1, "short"), 0);
  EXPECT_EQ(At("STR", 1), "(none)");
  EXPECT_EQ(RSRC_Get(nullptr, 1), nullptr);
  EXPECT_EQ(RSRC_UniqueID("ST"), 0);
}

TEST_F(RsrcStore, LaterDefinitionWinsAndNumbersStaySorted) {
  // The numbers arrive out of order, one is negative and 7 comes twice. The third 7 below has a
  // text of its own, so the lookup shows which definition was kept.
  for (int n : {50, 7, 3000, -2, 7}) Text("STRN", n, std::to_string(n).c_str());
  Text("STRN", 7, "seven again");
  EXPECT_EQ(At("STRN", 7), "seven again");
  EXPECT_EQ(At("STRN", -2), "-2");
  EXPECT_EQ(At("STRN", 3000), "3000");
  EXPECT_EQ(At("STRN", 8), "(none)");
}

TEST_F(RsrcStore, NumberZeroTakesFirstFreeFrom1000) {
  // Asking for a number does not reserve it: the next line still receives 1000.
  EXPECT_EQ(RSRC_UniqueID("DLOG"), 1000);
  EXPECT_EQ(Text("DLOG", 0, "a"), 1000);
  EXPECT_EQ(Text("DLOG", 0, "b"), 1001);
  Text("DLOG", 1003, "c");
  Text("DLOG", 5, "low");
  // 1000, 1001 and 1003 are taken by now, so the gap at 1002 is used first, and after that 1004 is
  // the next free number. The 5 lies below the starting point and has no influence.
  EXPECT_EQ(Text("DLOG", 0, "d"), 1002);
  EXPECT_EQ(RSRC_UniqueID("DLOG"), 1004);
  EXPECT_EQ(RSRC_UniqueID("MENU"), 1000);  // per type
}

TEST_F(RsrcStore, NamesAndTextReferences) {
  Text("IPRC", 20, "twenty", "Open");
  Text("IPRC", 10, "ten", "Open");  // same name, lower number: found first
  Text("IPRC", 30, "thirty", "open");
  Text("IPRC", 40, "forty");
  EXPECT_STREQ(static_cast<char*>(RSRC_GetNamed("IPRC", "Open")), "ten");
  EXPECT_STREQ(static_cast<char*>(RSRC_GetNamed("IPRC", "open")), "thirty");
  EXPECT_EQ(RSRC_GetIDFromName("IPRC", "Open"), 10);
  // 0 can mean "not found" because adding with number 0 picks a number from 1000 up instead of
  // storing 0.
  EXPECT_EQ(RSRC_GetIDFromName("IPRC", "Close"), 0);
  EXPECT_EQ(RSRC_GetNamed("IPRC", ""), nullptr);  // no name matches nothing

  struct {
    const char* text;
    int deflt;
    const char* want;
  } cases[] = {
      {"40", 0, "forty"},       {"*40", 0, "forty"},   {"Open", 0, "ten"},
      {"*Open", 0, "ten"},      {"30/2", 0, "thirty"}, {"Close", 0, nullptr},
      {"Close", 20, "twenty"},  {"99", 40, "forty"},   {"", 0, nullptr},
      {nullptr, 30, "thirty"},
  };
  // The text may be a number or a name, each with or without a leading asterisk. "30/2" counts as
  // 30, "99" matches nothing and so falls back to the default 40, and a text that fails with a
  // default of 0 gives null.
  for (const auto& c : cases) {
    const char* got = static_cast<const char*>(RSRC_GetAlpha("IPRC", c.text, c.deflt));
    if (!c.want)
      EXPECT_EQ(got, nullptr) << (c.text ? c.text : "null");
    else
      EXPECT_STREQ(got, c.want) << (c.text ? c.text : "null");
  }
}

TEST_F(RsrcStore, AddBorrowsAndAddCopyCopies) {
  // RSRC_Add keeps this address rather than a copy. Static storage keeps it valid until TearDown
  // resets the store, which happens after the locals of the test body are gone.
  static int procedure = 42;
  EXPECT_EQ(RSRC_Add(&procedure, "IPRC", 0, "Proc"), 1000);
  EXPECT_EQ(RSRC_Get("IPRC", 1000), &procedure);
  // A borrowed pointer is entered without a size, so its size reads as 0; -1, as for CTRL 904
  // below, means that there is no such resource.
  EXPECT_EQ(RSRC_GetSize("IPRC", 1000), 0);
  EXPECT_EQ(RSRC_Add(nullptr, "IPRC", 5, nullptr), 0);

  struct Blob {
    void (*fn)();
    int kind;
  } local{nullptr, 903};
  EXPECT_EQ(RSRC_AddCopy(&local, sizeof local, "CTRL", 903, "Button"), 903);
  local.kind = 0;  // the store's copy is not the caller's
  auto* kept = static_cast<Blob*>(RSRC_Get("CTRL", 903));
  ASSERT_NE(kept, nullptr);
  EXPECT_NE(static_cast<void*>(kept), static_cast<void*>(&local));
  EXPECT_EQ(kept->kind, 903);
  EXPECT_EQ(RSRC_GetSize("CTRL", 903), static_cast<int32_t>(sizeof local));
  EXPECT_EQ(RSRC_GetSize("CTRL", 904), -1);
  EXPECT_EQ(RSRC_AddCopy(&local, -1, "CTRL", 905, nullptr), 0);
  // An empty copy is still a resource.
  EXPECT_EQ(RSRC_AddCopy(&local, 0, "CTRL", 906, nullptr), 906);
  EXPECT_NE(RSRC_Get("CTRL", 906), nullptr);
  EXPECT_EQ(RSRC_GetSize("CTRL", 906), 0);
}

// A scratch directory that is also the current directory during the test.
class RsrcFiles : public RsrcStore {
 protected:
  void SetUp() override {
    RsrcStore::SetUp();
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/rsrc_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    old_ = fs::current_path();
    fs::create_directories(root_ / "cwd");
    fs::current_path(root_ / "cwd");
    const char* env = std::getenv("WNDXPATH");
    hadEnv_ = env != nullptr;
    // The value is copied before unsetenv, which may invalidate the pointer from getenv. The
    // separate flag keeps a variable that was set but empty apart from one that was not set.
    if (env) oldEnv_ = env;
    unsetenv("WNDXPATH");
  }
  void TearDown() override {
    // The current directory lies inside the scratch tree, so the test steps out of it before the
    // tree is removed.
    fs::current_path(old_);
    std::error_code ec;
    // The error_code form reports a failed removal without throwing, so the environment is still
    // restored below.
    fs::remove_all(root_, ec);
    if (hadEnv_) setenv("WNDXPATH", oldEnv_.c_str(), 1);
    else unsetenv("WNDXPATH");
    RsrcStore::TearDown();
  }
  fs::path Write(const fs::path& rel, const std::string& content) {
    fs::path p = root_ / rel;
    fs::create_directories(p.parent_path());
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // the path is returned. Binary mode and the string's own length let content with NUL bytes
    // through unchanged.
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }

  fs::path root_, old_;
  bool hadEnv_ = false;
  std::string oldEnv_;
};

// Each copy of s.txt defines the same STRN 1 with a different text. As a later definition replaces
// the earlier one, the text found after each opening tells which directory supplied the file.
TEST_F(RsrcFiles, SearchOrderAlongWndxpath) {
  Write("a/s.txt", "STRN 1 \"from a\"");
  Write("b/s.txt", "STRN 1 \"from b\"");
  Write("cwd/s.txt", "STRN 1 \"from cwd\"");
  Write("b/only_b.txt", "STRN 2 \"only b\"");
  Write("cwd/only_cwd.txt", "STRN 3 \"only cwd\"");
  std::string a = (root_ / "a").string(), b = (root_ / "b").string() + "/";
  // The list has empty elements at the front and in the middle. They are skipped, not taken as the
  // current directory: otherwise cwd/s.txt would be found before the one in a.
  setenv("WNDXPATH", (";" + a + ";;" + b).c_str(), 1);

  EXPECT_EQ(RSRC_OpenResourceFile("s.txt"), 1);
  EXPECT_EQ(At("STRN", 1), "from a");
  setenv("WNDXPATH", (b + ";" + a).c_str(), 1);
  EXPECT_EQ(RSRC_OpenResourceFile("s.txt"), 1);
  EXPECT_EQ(At("STRN", 1), "from b");
  EXPECT_EQ(RSRC_OpenResourceFile("only_b.txt"), 1);
  // The current directory is searched although WNDXPATH does not list it, but after the
  // directories that are listed.
  EXPECT_EQ(RSRC_OpenResourceFile("only_cwd.txt"), 1);
  EXPECT_EQ(At("STRN", 2), "only b");
  EXPECT_EQ(At("STRN", 3), "only cwd");
  unsetenv("WNDXPATH");
  EXPECT_EQ(RSRC_OpenResourceFile("s.txt"), 1);
  EXPECT_EQ(At("STRN", 1), "from cwd");

  // Last, the directory the resources were installed to.
  Write("installed/s.txt", "STRN 1 \"installed\"");
  Write("installed/only_installed.txt", "STRN 5 \"only installed\"");
  RSRC_SetInstalledDir((root_ / "installed").c_str());
  EXPECT_EQ(RSRC_OpenResourceFile("s.txt"), 1);
  EXPECT_EQ(At("STRN", 1), "from cwd");
  EXPECT_EQ(RSRC_OpenResourceFile("only_installed.txt"), 1);
  EXPECT_EQ(At("STRN", 5), "only installed");
  // Null does not leave the store without an installed directory; it selects the one given by the
  // macro.
  RSRC_SetInstalledDir(nullptr);
  EXPECT_EQ(RSRC_InstalledDir(), ORVALIS_TEST_INSTALLED_DIR);

  EXPECT_EQ(RSRC_OpenResourceFile("missing.txt"), 0);
  EXPECT_EQ(RSRC_OpenResourceFile(""), 0);
  EXPECT_EQ(RSRC_OpenResourceFile(nullptr), 0);
  fs::create_directories(root_ / "cwd" / "dir.txt");
  EXPECT_EQ(RSRC_OpenResourceFile("dir.txt"), 0);  // not a file
}

TEST_F(RsrcFiles, NameWithRootIsUsedAsGiven) {
  fs::path p = Write("elsewhere/x.txt", "STRN 4 \"abs\"");
  Write("a/x.txt", "STRN 4 \"path\"");
  // The path leads to another x.txt with the same number, so a search that wrongly used it would
  // show up as "path".
  setenv("WNDXPATH", (root_ / "a").c_str(), 1);
  EXPECT_EQ(RSRC_OpenResourceFile(p.c_str()), 1);
  EXPECT_EQ(At("STRN", 4), "abs");
  // "/" is not searched for along the path: a missing absolute name fails.
  EXPECT_EQ(RSRC_OpenResourceFile((root_ / "nowhere" / "x.txt").c_str()), 0);
  // An empty string means not found. The drive prefix or backslash is not dropped to reach
  // a/x.txt, which the plain name on the last line does find.
  EXPECT_EQ(RSRC_FindFile("C:x.txt"), "");
  EXPECT_EQ(RSRC_FindFile("\\x.txt"), "");
  EXPECT_EQ(RSRC_FindFile("x.txt"), (root_ / "a" / "x.txt").string());
}

TEST_F(RsrcFiles, FontIsReadWhenFirstAskedFor) {
  Write("cwd/f.txt", "FONT 7 \"sans.fnt\"  FONT 8 \"serif\" \"serif.bin\"");
  ASSERT_EQ(RSRC_OpenResourceFile("f.txt"), 1);
  // The files do not exist yet: reading the script did not need them.
  EXPECT_EQ(RSRC_Get("FONT", 7), nullptr);
  // The entry exists although its file cannot be read, so the size is 0 and not -1.
  EXPECT_EQ(RSRC_GetSize("FONT", 7), 0);
  EXPECT_EQ(RSRC_GetIDFromName("FONT", "serif"), 8);
  // The length is passed because the literal holds a NUL; without it the string would end after
  // "F". The failed read above is not remembered, so the font loads once the file is there.
  Write("cwd/sans.fnt", std::string("F\0NT", 4));
  Write("cwd/serif.bin", "SERIF");
  EXPECT_EQ(RSRC_GetSize("FONT", 7), 4);
  ASSERT_NE(RSRC_Get("FONT", 7), nullptr);
  EXPECT_EQ(std::memcmp(RSRC_Get("FONT", 7), "F\0NT", 4), 0);
  ASSERT_NE(RSRC_GetNamed("FONT", "serif"), nullptr);
  EXPECT_EQ(std::memcmp(RSRC_GetNamed("FONT", "serif"), "SERIF", 5), 0);
  // Loaded once: a later change of the file is not seen.
  Write("cwd/serif.bin", "OTHER");
  EXPECT_EQ(std::memcmp(RSRC_Get("FONT", 8), "SERIF", 5), 0);
}

}  // namespace
