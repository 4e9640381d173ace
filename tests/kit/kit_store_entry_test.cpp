// Storing an address-book entry with its birthday entry without a window:
// the birthday entry is shared by the owners of a name and month-day,
// moved with its last owner and deleted with it; a failing step leaves
// the files as they were, and nothing is shown.
#include <string>
#include <tuple>
#include <vector>

#include "data/changes.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "kit/kit.h"
#include "kit/record_helpers.h"
#include "tests/kit/fixture.h"

namespace {

using Strings = std::vector<std::string>;

class KitStoreEntry : public KitTest {
 protected:
  // An entry as the form fills it: a birthdate that is no legal date is
  // "mm-dd-yy".
  static UC0 Entry(const char* last, const char* first, const char* birthdate = NO_BIRTHDATE) {
    clear_UC0();
    REC_COPY(uc0[0].last, last);
    REC_COPY(uc0[0].first, first);
    REC_COPY(uc0[0].birthdate, birthdate);
    return uc0[0];
  }
  static Strings Entries() {
    Strings names;
    for (int rc = DT_FSREC(DB_LAST_IDX); rc == 0; rc = DT_NXREC(DB_LAST_IDX))
      names.push_back(Trim(uc0[0].last) + "," + Trim(uc0[0].first) + " " + uc0[0].birthdate);
    return names;
  }
  // Each schedule entry as "date time mode name|desc", blanks trimmed.
  static Strings Lines() {
    Strings lines;
    for (const UC1& r : Schedule())
      lines.push_back(std::string(r.date1) + " " + r.time1 + " " + Trim(r.mode) + " " + Trim(r.name) +
                      "|" + Trim(r.desc));
    return lines;
  }
  static std::string Trim(const std::string& text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
  }
};

const std::string kAdams90 = "03-04-90 0000 Social Adams|Birthday !!!";

TEST_F(KitStoreEntry, OwnersOfOneNameAndDayShareTheirBirthdayEntry) {
  const UC0 ann = Entry("Adams", "Ann", "03-04-90");
  const UC0 bob = Entry("Adams", "Bob", "03-04-75");  // same day, another year
  ASSERT_TRUE(KIT_StoreEntry(1, nullptr, &ann));
  ASSERT_TRUE(KIT_StoreEntry(1, nullptr, &bob));
  EXPECT_EQ(Entries(), (Strings{"Adams,Ann 03-04-90", "Adams,Bob 03-04-75"}));
  EXPECT_EQ(Lines(), Strings{kAdams90});

  // Ann moves away: Bob keeps the entry, Ann gets one of her own.
  const UC0 ann_moved = Entry("Adams", "Ann", "07-08-90");
  ASSERT_TRUE(KIT_StoreEntry(2, &ann, &ann_moved));
  EXPECT_EQ(Lines(), (Strings{kAdams90, "07-08-90 0000 Social Adams|Birthday !!!"}));

  // Deleting one of two owners keeps the shared entry; the last takes it.
  const UC0 cy = Entry("Adams", "Cy", "07-08-61");
  ASSERT_TRUE(KIT_StoreEntry(1, nullptr, &cy));
  ASSERT_TRUE(KIT_StoreEntry(3, &ann_moved, nullptr));
  EXPECT_EQ(Lines(), (Strings{kAdams90, "07-08-90 0000 Social Adams|Birthday !!!"}));
  ASSERT_TRUE(KIT_StoreEntry(3, &cy, nullptr));
  EXPECT_EQ(Lines(), Strings{kAdams90});
  EXPECT_EQ(Entries(), Strings{"Adams,Bob 03-04-75"});
  EXPECT_EQ(Shown(), Strings{});
}

// The placeholder of an entry without a birthday and a 1 January birthday
// are one entry: it says the birthday while an owner was born that day.
TEST_F(KitStoreEntry, AJanuaryFirstEntrySaysWhatItsOwnersNeed) {
  const UC0 ann = Entry("Adams", "Ann");
  const UC0 bob = Entry("Adams", "Bob", "01-01-80");
  ASSERT_TRUE(KIT_StoreEntry(1, nullptr, &ann));
  EXPECT_EQ(Lines(), Strings{"01-01-92 0000 Social Adams|No Birthday Info Yet ..."});
  KitFailure failure;
  ASSERT_TRUE(KIT_StoreEntry(1, nullptr, &bob, &failure));
  EXPECT_EQ(failure.action, 0);
  EXPECT_EQ(Lines(), Strings{"01-01-80 0000 Social Adams|Birthday !!!"});
  ASSERT_TRUE(KIT_StoreEntry(3, &bob, nullptr));
  EXPECT_EQ(Lines(), Strings{"01-01-92 0000 Social Adams|No Birthday Info Yet ..."});
  EXPECT_EQ(Shown(), Strings{});
}

TEST_F(KitStoreEntry, ASoleOwnerMovesItsBirthdayEntry) {
  const UC0 ann = Entry("Adams", "Ann", "03-04-90");
  ASSERT_TRUE(KIT_StoreEntry(1, nullptr, &ann));
  struct Case {
    const char* birthdate;
    std::string line;
  } cases[] = {
      {"03-04-91", "03-04-91 0000 Social Adams|Birthday !!!"},  // same day: rewritten
      {"12-24-91", "12-24-91 0000 Social Adams|Birthday !!!"},  // another day: moved
      {NO_BIRTHDATE, "01-01-92 0000 Social Adams|No Birthday Info Yet ..."},
      {"03-04-90", kAdams90},
  };
  UC0 stored = ann;
  for (const Case& c : cases) {
    const UC0 edited = Entry("Adams", "Ann", c.birthdate);
    ASSERT_TRUE(KIT_StoreEntry(2, &stored, &edited)) << c.birthdate;
    EXPECT_EQ(Lines(), Strings{c.line}) << c.birthdate;
    stored = edited;
  }
  // A rename takes the entry along to the new name.
  const UC0 renamed = Entry("Baker", "Ann", "03-04-90");
  ASSERT_TRUE(KIT_StoreEntry(2, &stored, &renamed));
  EXPECT_EQ(Entries(), Strings{"Baker,Ann 03-04-90"});
  EXPECT_EQ(Lines(), Strings{"03-04-90 0000 Social Baker|Birthday !!!"});
}

TEST_F(KitStoreEntry, AFailingStepLeavesTheFilesAsTheyWereAndShowsNothing) {
  // A call at 0000 of Adams's day holds the name1_idx key its birthday
  // entry needs: that step fails after the entry's own.
  clear_UC1();
  REC_COPY(uc1[0].date1, "03-04-90");
  REC_COPY(uc1[0].ampm, "am");
  REC_COPY(uc1[0].time1, "0000");
  REC_COPY(uc1[0].mode, "Call");
  REC_COPY(uc1[0].name, "Adams");
  REC_COPY(uc1[0].done, "1");
  ASSERT_EQ(DT_ADREC(DB_SCHEDULE), 0);
  const Strings schedule = Lines();

  const UC0 ann = Entry("Adams", "Ann", "03-04-90");
  KitFailure failure;
  EXPECT_FALSE(KIT_StoreEntry(1, nullptr, &ann, &failure));
  EXPECT_EQ(failure.action, 1);
  EXPECT_EQ(failure.status, DT_DUPLICATE);
  EXPECT_EQ(failure.file, DB_NAME1_IDX);
  EXPECT_EQ(error, DT_DUPLICATE);
  EXPECT_EQ(isam_fil, DB_NAME1_IDX);
  EXPECT_EQ(Entries(), Strings{});

  // An edit moving onto that day is undone as a whole.
  const UC0 bob = Entry("Adams", "Bob", "05-06-80");
  ASSERT_TRUE(KIT_StoreEntry(1, nullptr, &bob));
  const Strings before = Lines();
  const UC0 bob_moved = Entry("Adams", "Robert", "03-04-90");
  EXPECT_FALSE(KIT_StoreEntry(2, &bob, &bob_moved, &failure));
  EXPECT_EQ(failure.action, 1);
  EXPECT_EQ(Entries(), Strings{"Adams,Bob 05-06-80"});
  EXPECT_EQ(Lines(), before);

  // An edit of an entry that is gone, and calls whose records do not fit
  // the action, change nothing.
  const UC0 gone = Entry("Clark", "Cy");
  EXPECT_FALSE(KIT_StoreEntry(2, &gone, &bob_moved, &failure));
  EXPECT_EQ(failure.action, 2);
  EXPECT_EQ(failure.status, DT_NOT_FOUND);
  const std::tuple<int, const UC0*, const UC0*> misfits[] = {
      {1, &bob, &bob}, {2, nullptr, &bob}, {3, &bob, &bob}, {4, &bob, nullptr}};
  for (auto [action, stored, filled] : misfits) {
    EXPECT_FALSE(KIT_StoreEntry(action, stored, filled, &failure)) << action;
    EXPECT_EQ(failure.action, 0) << action;
  }
  EXPECT_EQ(Entries(), Strings{"Adams,Bob 05-06-80"});
  EXPECT_EQ(Lines(), before);
  EXPECT_EQ(Shown(), Strings{});
}

}  // namespace
