// Key building, the date rule and record blanking, without windows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/records.h"
#include "kit/record_helpers.h"

namespace {
// The text must not be longer than width: the subtraction is unsigned and would wrap to a huge
// count. Pad("Smith", 35) appends 30 blanks.
std::string Pad(const std::string& text, std::size_t width) {
  return text + std::string(width - text.size(), ' ');
}
}  // namespace

TEST(AddressBookHelpers, NameKeyPadsEachNameTo35) {
  char key[KEYBUF_SIZE];
  // The fill leaves no zero byte in the buffer, so the string comparison holds only if REC_NameKey
  // writes its own terminator after the 70 characters.
  std::memset(key, 'x', sizeof key);
  REC_NameKey(key, "Smith", "John");
  EXPECT_EQ(std::string(key), Pad("Smith", 35) + Pad("John", 35));
  REC_NameKey(key, "", "");
  EXPECT_EQ(std::string(key), std::string(70, ' '));
  // Forty characters are cut to 35, so a long last name cannot push the first name off its fixed
  // offset of 35.
  const std::string long_name(40, 'L');
  REC_NameKey(key, long_name.c_str(), long_name.c_str());
  EXPECT_EQ(std::string(key), std::string(35, 'L') + std::string(35, 'L'));
}

// The key is fixed-width: date 8, half of day 2, time 4, kind 20 and name 35, which makes 69
// characters. A birthdate that is no date still gives a full key, under 01-01-92.
TEST(AddressBookHelpers, BirthdayKeyUsesThePlaceholderWithoutABirthday) {
  char key[KEYBUF_SIZE];
  REC_BirthdayKey(key, "12-25-60", "Smith");
  EXPECT_EQ(std::string(key), "12-25-60am0000Social              " + Pad("Smith", 35));
  REC_BirthdayKey(key, "mm-dd-yy", "Smith");
  EXPECT_EQ(std::string(key), "01-01-92am0000Social              " + Pad("Smith", 35));
  // The same layout as any schedule key.
  char other[KEYBUF_SIZE];
  REC_ScheduleKey(other, "01-01-92", "am", "0000", "Social", "Smith");
  EXPECT_STREQ(key, other);
}


// Year 00 counts as a leap year, and day 00 passes while month 00 does not.
TEST(AddressBookHelpers, DateRule) {
  struct { const char* date; bool legal; } cases[] = {
      {"12-25-60", true},  {"02-29-91", false}, {"02-29-92", true}, {"02-29-00", true},
      {"13-01-92", false}, {"01-00-92", true},  {"04-31-92", false}, {"00-10-92", false},
      {"ab-cd-ef", false}, {"12-31-99", true},  {"02-28-91", true},
      // A '0' second digit counts: day 30, year 20, month 10.
      {"02-30-92", false}, {"02-29-20", true},  {"10-31-92", true},  {"11-31-92", false},
      // A part that is not two digits makes the date illegal (it used to
      // count as its leading digits, so "02-ab-92" was day 0 and legal).
      {"02-ab-92", false}, {"1a-01-92", false}, {"01- 1-92", false}, {"01-01-9", false}};
  for (const auto& c : cases) EXPECT_EQ(REC_DateLegal(c.date), c.legal) << c.date;
}

TEST(AddressBookHelpers, ClearingBlanksEveryFieldButItsLastByte) {
  // The 'z' fill shows which bytes clear_UC0 leaves alone. It writes no terminator, so the fields
  // are compared by explicit length.
  std::memset(&uc0[0], 'z', sizeof uc0[0]);
  clear_UC0();
  EXPECT_EQ(std::string(uc0[0].last, 35), std::string(35, ' '));
  EXPECT_EQ(uc0[0].last[35], 'z');
  EXPECT_EQ(std::string(uc0[0].comment, 160), std::string(160, ' '));
  EXPECT_EQ(uc0[0].comment[160], 'z');
  EXPECT_EQ(uc0[0].state[2], 'z');

  std::memset(&uc1[0], 'z', sizeof uc1[0]);
  clear_UC1();
  EXPECT_EQ(std::string(uc1[0].mode, 20), std::string(20, ' '));
  EXPECT_EQ(uc1[0].mode[20], 'z');
  EXPECT_EQ(std::string(uc1[0].done, 2), "  ") << "both bytes of done";
  EXPECT_EQ(uc1[0].desc[35], 'z');
}

TEST(AddressBookHelpers, BirthdayEntryWithAndWithoutABirthday) {
  std::memset(&uc1[0], 0, sizeof uc1[0]);  // as the data store leaves it
  REC_FillBirthdayEntry("Smith", "12-25-60");
  EXPECT_EQ(std::string(uc1[0].date1), "12-25-60");
  EXPECT_EQ(std::string(uc1[0].mode, 20), Pad("Social", 20));
  EXPECT_EQ(std::string(uc1[0].name, 35), Pad("Smith", 35));
  EXPECT_EQ(std::string(uc1[0].detail, 160), std::string(160, ' '));
  EXPECT_EQ(std::string(uc1[0].desc, 35), Pad("Birthday !!!", 35));
  EXPECT_STREQ(uc1[0].done, "2");

  // A null birthdate selects the placeholder date and text. Here desc must end right after its
  // text, while the birthday text above is blank-padded to 35.
  REC_FillBirthdayEntry("Smith", nullptr);
  EXPECT_EQ(std::string(uc1[0].date1), "01-01-92");
  EXPECT_EQ(std::string(uc1[0].when), "01-01-92");
  EXPECT_STREQ(uc1[0].desc, "No Birthday Info Yet ...");
}

TEST(AddressBookHelpers, PickedLineIsACopy) {
  char line[] = "Smith,John";
  REC_SetTarget2(line);
  line[0] = 'X';
  ASSERT_NE(target2, nullptr);
  EXPECT_STREQ(target2, "Smith,John");
  REC_SetTarget2(nullptr);
  EXPECT_EQ(target2, nullptr);
}
