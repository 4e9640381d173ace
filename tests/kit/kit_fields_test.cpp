// The kit's time rule, half-of-day and kinds table, without windows.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "kit/kit.h"
#include "kit/record_helpers.h"

TEST(KitFields, APartIsTwoDigits) {
  struct { const char* part; int value; } cases[] = {
      {"12", 12}, {"07", 7}, {"00", 0}, {"10", 10}, {"20", 20}, {"30", 30},
      {"1-", -1}, {"-1", -1}, {" 1", -1}, {"ab", -1}, {"1a", -1}, {"1:", -1},
      {"1", -1}, {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(KIT_TwoDigits(c.part), c.value) << '"' << c.part << '"';
}

TEST(KitFields, TimeRuleIsTheMinutesOfTheDayUpTo780) {
  struct { const char* time; bool legal; } cases[] = {
      {"1300", true},  {"1301", false}, {"1259", true}, {"0000", true}, {"1175", true},
      {"9999", false}, {"0960", true},  {"130", false}, {"", false},    {"12a0", false},
      {" 900", false}, {"-100", false}, {"13000", false}, {"100a", false},
      {"1a00", false}};
  for (const auto& c : cases) EXPECT_EQ(KIT_TimeLegal(c.time), c.legal) << '"' << c.time << '"';
}

TEST(KitFields, HalfOfDayIsTakenOnlyInOneCaseAndStoredLowerCase) {
  struct { const char* typed; const char* stored; } cases[] = {
      {"am", "am"}, {"AM", "am"}, {"pm", "pm"}, {"PM", "pm"},
      {"Pm", nullptr}, {"aM", nullptr}, {"p", nullptr}, {"", nullptr}, {"pmx", nullptr}};
  for (const auto& c : cases) {
    char out[3] = "zz";
    const bool taken = KIT_AmPm(c.typed, out);
    EXPECT_EQ(taken, c.stored != nullptr) << c.typed;
    if (c.stored != nullptr) {
      EXPECT_STREQ(out, c.stored) << c.typed;
    }
  }
}

TEST(KitFields, KindsAreReadOnlyWithinOneToSix) {
  const char* words[] = {"Call", "Social", "to-do", "Appointment", "Meeting", "Other"};
  for (int kind = 1; kind <= KIT_KINDS; ++kind) {
    EXPECT_STREQ(KIT_KindWord(kind), words[kind - 1]);
    EXPECT_EQ(KIT_KindOf(words[kind - 1]), kind);
  }
  // Outside the table: no word, never a read past it (a report choice or a
  // client browse order left in modeme).
  for (int kind : {0, -1, 7, 3000}) EXPECT_EQ(KIT_KindWord(kind), nullptr) << kind;
  // A stored word is compared blank-padded to 20: trailing blanks match, a
  // longer or other word does not.
  struct { const char* mode; int kind; } stored[] = {
      {"Social              ", 2}, {"Social - Birthday", 0}, {"social", 0}, {"", 0},
      {"Other   ", 6}, {"Appointmentx", 0}};
  for (const auto& c : stored) EXPECT_EQ(KIT_KindOf(c.mode), c.kind) << '"' << c.mode << '"';
}

TEST(KitFields, GlobalDateIsTheLocalDate) {
  std::tm day{};
  day.tm_year = 92;
  day.tm_mon = 1;
  day.tm_mday = 29;
  day.tm_hour = 12;
  day.tm_isdst = -1;
  REC_SetGlobalDate(std::mktime(&day));
  EXPECT_STREQ(globaldate, "02-29-92");
}
