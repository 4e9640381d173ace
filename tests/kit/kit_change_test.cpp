// The kit's all-or-nothing change of several records: whatever step fails,
// the files end as they began and one alert names the failing step.
#include <cstring>

#include "data/record_layer.h"
#include "data/records.h"
#include "kit/kit.h"
#include "kit/record_helpers.h"
#include "tests/kit/fixture.h"

namespace {

using Strings = std::vector<std::string>;

class KitChange : public KitTest {
 protected:
  static UC1 Entry(const char* date, const char* mode, const char* name) {
    clear_UC1();
    REC_COPY(uc1[0].date1, date);
    REC_COPY(uc1[0].ampm, "am");
    REC_COPY(uc1[0].time1, "0900");
    REC_COPY(uc1[0].mode, mode);
    REC_COPY(uc1[0].name, name);
    REC_COPY(uc1[0].done, "1");
    return uc1[0];
  }
  static std::string Key(const UC1& r) {
    char key[KEYBUF_SIZE];
    REC_ScheduleKey(key, r.date1, r.ampm, r.time1, r.mode, r.name);
    return key;
  }
  static Strings Lines() {
    Strings lines;
    for (const UC1& r : Schedule()) lines.push_back(std::string(r.date1) + " " + r.mode + " " + r.name);
    return lines;
  }
};

TEST_F(KitChange, AFailingLastStepUndoesAddsRewritesAndDeletes) {
  const UC1 a = Entry("01-01-92", "Call", "Adams");
  const UC1 b = Entry("02-02-92", "Call", "Baker");
  for (const UC1& r : {a, b}) {
    uc1[0] = r;
    ASSERT_EQ(DT_ADREC(DB_SCHEDULE), 0);
  }
  const Strings before = Lines();
  const UC1 a2 = Entry("03-03-92", "Meeting", "Adams");  // a moved
  const UC1 c = Entry("04-04-92", "Call", "Clark");
  const UC1 clash = Entry("02-02-92", "Other", "Baker");  // name1_idx of b
  const std::string ka = Key(a), kb = Key(b), ka2 = Key(a2), kc = Key(c), kx = Key(clash);
  const KitStep steps[] = {
      {DB_SCHEDULE, 2, DB_DATE1_IDX, ka.c_str(), ka2.c_str(), &a2},
      {DB_SCHEDULE, 1, DB_DATE1_IDX, nullptr, kc.c_str(), &c},
      {DB_SCHEDULE, 3, DB_DATE1_IDX, kb.c_str(), nullptr, nullptr},
      {DB_SCHEDULE, 1, DB_DATE1_IDX, nullptr, kx.c_str(), &clash},  // b is gone: this one fits
      {DB_SCHEDULE, 1, DB_DATE1_IDX, nullptr, kc.c_str(), &c},      // fails: c exists
  };
  EXPECT_FALSE(KIT_ChangeAll(steps, 5));
  EXPECT_EQ(Shown(), Strings{"\nUnable to add record error=2 file number=4\nA schedule entry with this date, time, kind and name exists already."});
  EXPECT_EQ(Lines(), before);
  // The table without its failing step goes through.
  EXPECT_TRUE(KIT_ChangeAll(steps, 4));
  EXPECT_EQ(Shown(), Strings{});
  const Strings after = {"02-02-92 Other Baker", "03-03-92 Meeting Adams", "04-04-92 Call Clark"};
  EXPECT_EQ(Lines(), after);
  // A step whose record is gone (b, deleted above) fails the same way and
  // undoes the step before it.
  const KitStep again[] = {{DB_SCHEDULE, 3, DB_DATE1_IDX, kc.c_str(), nullptr, nullptr}, steps[2]};
  EXPECT_FALSE(KIT_ChangeAll(again, 2));
  EXPECT_EQ(Shown(), Strings{"\nUnable to delete record error=101 file number=4\nThe record is no longer there: it was changed or deleted meanwhile."});
  EXPECT_EQ(Lines(), after);
}

}  // namespace
