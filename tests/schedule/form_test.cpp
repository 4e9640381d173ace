// The schedule entry form: opening for each action, the chain of checks and
// its messages, what is stored, and saving on the entry the form was opened
// for with the form's own choices.
#include "tests/schedule/fixture.h"

#include <cstring>

#include "data/changes.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "kit/open_windows.h"
#include "kit/record_helpers.h"
#include "schedule/schedule.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

namespace {

class ScheduleForm : public ScheduleTest {
 protected:
  void OpenAdd() {
    OpenSchedule();
    Press(dpschesear, SS_ADD);
    ASSERT_NE(dpscheadd, nullptr);
  }
  // Browses by name to the first entry of `name`'s initial and opens the
  // form on it with `button` (Edit or Delete).
  void OpenOn(const std::string& name, int button) {
    if (dpschesear == nullptr) OpenSchedule();
    Press(dpschesear, SS_BY_NAME);
    Type(dpschesear, SS_NAME, name);
    Press(dpschesear, SS_NEXT);
    Press(dpschesear, button);
    ASSERT_EQ(scheform, 1);
  }
  void Save() { Press(dpscheadd, SF_ACTION); }
};

TEST_F(ScheduleForm, AddStoresAnOpenEntryOfKindOtherForAnyName) {
  OpenAdd();
  EXPECT_EQ(Caption(dpscheadd, SF_ACTION), "\nAdd");
  EXPECT_EQ(Value(dpscheadd, SF_KIND1 + 5), 1);
  EXPECT_EQ(Value(dpscheadd, SF_OTHER_NAME), 1);
  EXPECT_EQ(Value(dpscheadd, SF_OPEN), 1);
  FormFields("07", "07", "82", "09", "30", "PM", "Smith", "Lunch");
  Save();
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(Entries(), Strings{"07-07-82|pm|0930|Other|Smith|1|"});
  EXPECT_STREQ(uc1[0].other, "1");
  EXPECT_EQ(scheform, 0);
  EXPECT_EQ(scheaddvisible, 1);
  EXPECT_EQ(WND_GetI(dpscheadd, WA_VISIBLE), 0);
  EXPECT_EQ(WND_Front(), dpschesear);
}

// Each failed check shows its own message (if it has one), then "Data
// Incomplete"; the form stays on with its input and nothing is stored.
TEST_F(ScheduleForm, TheChainOfChecks) {
  struct Case {
    std::string mm, dd, yy, hh, mi, ap, name;
    Strings shown;
    std::string stored;  // time1 when stored, "" when refused
  } cases[] = {
      {"07", "07", "82", "13", "00", "am", "A", {}, "1300"},
      {"07", "07", "82", "11", "75", "am", "B", {}, "1175"},
      {"07", "07", "82", "13", "01", "am", "C", {"Time not legal !!!", "Data Incomplete to continue !!!\n"}, ""},
      {"07", "07", "82", "9", "00", "am", "D", {"Time not legal !!!", "Data Incomplete to continue !!!\n"}, ""},
      {"07", "07", "82", "0a", "00", "am", "E", {"Time not legal !!!", "Data Incomplete to continue !!!\n"}, ""},
      {"07", "07", "82", "10", "0a", "am", "J", {"Time not legal !!!", "Data Incomplete to continue !!!\n"}, ""},
      {"07", "07", "82", "09", "00", "Pm", "F", {"Data Incomplete to continue !!!\n"}, ""},
      {"07", "07", "82", "09", "00", "p", "G", {"Data Incomplete to continue !!!\n"}, ""},
      {"07", "07", "82", "09", "00", "am", "", {"Data Incomplete to continue !!!\n"}, ""},
      {"07", "7", "82", "09", "00", "am", "H", {"Data Incomplete to continue !!!\n"}, ""},
      // The time's length is still checked after an earlier failure.
      {"07", "07", "82", "9", "00", "", "I", {"Time not legal !!!", "Data Incomplete to continue !!!\n"}, ""},
  };
  OpenAdd();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.hh + c.mi + c.ap);
    FormFields(c.mm, c.dd, c.yy, c.hh, c.mi, c.ap, c.name);
    Save();
    EXPECT_EQ(Shown(), c.shown);
    bool stored = false;
    for (const UC1& r : Schedule())
      if (c.name == r.name) stored = std::string(r.time1) == c.stored;
    EXPECT_EQ(stored, !c.stored.empty());
    if (c.stored.empty()) {
      EXPECT_EQ(scheform, 1) << "the form stays on";
      EXPECT_EQ(Text(dpscheadd, SF_NAME), c.name);
    } else {
      Press(dpschesear, SS_ADD);
    }
  }
}

TEST_F(ScheduleForm, AnIllegalDateHidesTheFormWithoutStoring) {
  struct Case {
    std::string mm, dd, yy;
    bool legal;
  } cases[] = {{"02", "30", "92", false}, {"02", "29", "93", false}, {"02", "29", "92", true},
               {"02", "29", "00", true},  {"01", "00", "92", true},  {"13", "01", "92", false},
               {"02", "1x", "92", false}, {"1a", "01", "92", false}};
  OpenSchedule();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mm + c.dd + c.yy);
    Press(dpschesear, SS_ADD);
    FormFields(c.mm, c.dd, c.yy, "09", "00", "am", "N" + c.mm + c.dd + c.yy);
    Save();
    EXPECT_EQ(Shown(), c.legal ? Strings{} : Strings{"\nDate not legal"});
    EXPECT_EQ(scheform, 0);
  }
  EXPECT_EQ(Entries(), (Strings{"01-00-92|am|0900|Other|N010092|1|",
                                "02-29-00|am|0900|Other|N022900|1|",
                                "02-29-92|am|0900|Other|N022992|1|"}));
}

TEST_F(ScheduleForm, AClientNameMustBeOnFile) {
  StoreClient("Acme");
  OpenAdd();
  Press(dpscheadd, SF_CLIENT);
  EXPECT_EQ(otherme, 0);
  EXPECT_EQ(Value(dpscheadd, SF_OTHER_NAME), 0);
  FormFields("07", "07", "82", "09", "00", "am", "Acne");
  Save();
  EXPECT_EQ(Shown(), (Strings{"Client Not Found", "Data Incomplete to continue !!!\n"}));
  Type(dpscheadd, SF_NAME, "Acme");
  Save();
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_STREQ(uc1[0].other, "0");
  Press(dpschesear, SS_ADD);
  Press(dpscheadd, SF_CLIENT);
  FormFields("07", "08", "82", "09", "00", "am", "Nobody");
  Press(dpscheadd, SF_OTHER_NAME);
  Save();
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(ScheduleForm, DoneStampsTodayAndEditingRestampsIt) {
  OpenAdd();
  FormFields("07", "07", "82", "09", "00", "am", "Smith");
  Press(dpscheadd, SF_DONE);
  EXPECT_EQ(Text(dpscheadd, SF_WHEN), "12-22-26");
  EXPECT_EQ(Value(dpscheadd, SF_OPEN), 0);
  Save();
  EXPECT_EQ(Entries(), Strings{"07-07-82|am|0900|Other|Smith|2|12-22-26"});
  std::strcpy(globaldate, "12-23-26");
  OpenOn("Smith", SS_EDIT);
  EXPECT_EQ(Value(dpscheadd, SF_DONE), 1);
  EXPECT_EQ(Text(dpscheadd, SF_WHEN), "12-22-26");
  Save();
  EXPECT_EQ(Entries(), Strings{"07-07-82|am|0900|Other|Smith|2|12-23-26"});
  OpenOn("Smith", SS_EDIT);
  Press(dpscheadd, SF_OPEN);
  EXPECT_EQ(Text(dpscheadd, SF_WHEN), "");
  Save();
  EXPECT_EQ(Entries(), Strings{"07-07-82|am|0900|Other|Smith|1|"});
}

// A done field that is neither "1" nor "2" opens as open, never with the
// state of an earlier use of the form.
TEST_F(ScheduleForm, ADamagedDoneFieldOpensAsOpen) {
  Store({"07-07-82", "am", "0900", "Call", "Smith", "2", "", "1", "07-08-82"});
  Store({"07-08-82", "am", "0900", "Call", "Sweet", "x"});
  OpenOn("Smith", SS_EDIT);
  EXPECT_EQ(Value(dpscheadd, SF_DONE), 1);
  Press(dpscheadd, SF_CANCEL);
  Press(dpschesear, SS_NEXT);
  ASSERT_EQ(Text(dpschesear, SS_NAME), "Sweet");
  Press(dpschesear, SS_EDIT);
  EXPECT_EQ(Value(dpscheadd, SF_OPEN), 1);
  EXPECT_EQ(Value(dpscheadd, SF_DONE), 0);
  EXPECT_EQ(Text(dpscheadd, SF_WHEN), "");
}

TEST_F(ScheduleForm, KindCollisionsAreRefusedByTheKeyThatHasNoRoomForThem) {
  Store({"07-07-82", "am", "0900", "Call", "Smith"});
  OpenAdd();
  // The same name, date and time as a Call: name1_idx (key 5) refuses.
  FormFields("07", "07", "82", "09", "00", "am", "Smith");
  Save();
  // The same month-day, time, kind and name in another year: dana1_idx (6).
  Press(dpschesear, SS_ADD);
  Press(dpscheadd, SF_KIND1);
  FormFields("07", "07", "83", "09", "00", "am", "Smith");
  Save();
  EXPECT_EQ(Shown(), (Strings{"\nUnable to add record error=2 file number=5\nA schedule entry with this name, date and time exists already.",
                              "\nUnable to add record error=2 file number=6\nA schedule entry with this name, kind and time on the same month and day exists already."}));
  EXPECT_EQ(Entries(), Strings{"07-07-82|am|0900|Call|Smith|1|"});
  EXPECT_EQ(scheform, 0) << "hidden after a refused change";
}

// Another window writes modeme (the client browse order, the report
// choice), choiceme and the current record while the form is on: the save
// still edits the entry the form was opened for, with the form's kind.
TEST_F(ScheduleForm, SavesItsOwnActionAndKindOnTheEntryItWasOpenedFor) {
  Store({"07-07-82", "am", "0900", "Call", "Smith"});
  Store({"07-08-82", "am", "0900", "Meeting", "Sweet"});
  OpenOn("Smith", SS_EDIT);
  Press(dpscheadd, SF_KIND1 + 2);  // to-do
  Press(dpschesear, SS_NEXT);      // the current record is now Sweet's
  ASSERT_EQ(Text(dpschesear, SS_NAME), "Sweet");
  modeme = 3000;
  choiceme = 3;
  Type(dpscheadd, SF_DESC, "changed");
  Save();
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(Entries(), (Strings{"07-07-82|am|0900|to-do|Smith|1|",
                                "07-08-82|am|0900|Meeting|Sweet|1|"}));
}

TEST_F(ScheduleForm, DeleteRemovesTheEntryOpenedOnWhateverTheFieldsSay) {
  Store({"07-07-82", "am", "0900", "Call", "Smith"});
  Store({"07-08-82", "am", "0900", "Call", "Sweet"});
  OpenOn("Smith", SS_DELETE);
  EXPECT_EQ(Caption(dpscheadd, SF_ACTION), "\nDelete");
  Type(dpscheadd, SF_NAME, "Sweet");
  Type(dpscheadd, SF_DAY, "08");
  Save();
  EXPECT_EQ(Entries(), Strings{"07-08-82|am|0900|Call|Sweet|1|"});
  // Gone meanwhile: the failure alert, and nothing else changes.
  OpenOn("Sweet", SS_EDIT);
  clear_UC1();
  std::memcpy(uc1[0].date1, "07-08-82", 8);
  char key[KEYBUF_SIZE];
  REC_ScheduleKey(key, "07-08-82", "am", "0900", "Call", "Sweet");
  ASSERT_EQ(DT_EQREC(DB_DATE1_IDX, key), 0);
  ASSERT_EQ(DT_DLREC(DB_SCHEDULE), 0);
  Store({"07-09-82", "am", "0900", "Call", "Other"});
  Save();
  EXPECT_EQ(Shown(), Strings{"\nUnable to edit record error=101 file number=4\nThe record is no longer there: it was changed or deleted meanwhile."});
  EXPECT_EQ(Entries(), Strings{"07-09-82|am|0900|Call|Other|1|"});
}

TEST_F(ScheduleForm, ARequestWhileOnKeepsTheFormsActionAndFields) {
  Store({"07-07-82", "am", "0900", "Call", "Smith"});
  OpenAdd();
  Type(dpscheadd, SF_NAME, "Typed");
  OpenOn("Smith", SS_EDIT);
  EXPECT_EQ(Shown(), Strings{"Schedule Form Already On!!!"});
  EXPECT_EQ(Text(dpscheadd, SF_NAME), "Typed");
  EXPECT_EQ(WND_Front(), dpscheadd);
  EXPECT_EQ(Value(dpscheadd, SF_OTHER_NAME), 1);
  FormFields("07", "09", "82", "09", "00", "am", "Typed");
  Save();
  EXPECT_EQ(Entries().size(), 2u) << "still an Add";
}

// The address book's birthday entries are schedule entries like any other.
TEST_F(ScheduleForm, EditOfABirthdayEntryWrittenByTheAddressBook) {
  AddEntry("Smith", "John", "12-25-60");
  OpenOn("Smith", SS_EDIT);
  EXPECT_EQ(Value(dpscheadd, SF_KIND1 + 1), 1) << "Social";
  EXPECT_EQ(Value(dpscheadd, SF_DONE), 1);
  EXPECT_EQ(Text(dpscheadd, SF_WHEN), "12-25-60");
  EXPECT_EQ(Text(dpscheadd, SF_DESC), "Birthday !!!");
  EXPECT_EQ(Text(dpscheadd, SF_HOUR) + Text(dpscheadd, SF_MINUTE), "0000");
  Type(dpscheadd, SF_DETAIL, "cake");
  Save();
  EXPECT_EQ(Shown(), Strings{});
  ASSERT_EQ(BirthdayEntries("Smith").size(), 1u);
  const UC1 b = BirthdayEntries("Smith")[0];
  EXPECT_STREQ(b.detail, "cake");
  EXPECT_STREQ(b.desc, "Birthday !!!");
  EXPECT_STREQ(b.date1, "12-25-60");
}

class ScheduleWithoutForm : public ScheduleTest {
 public:
  ScheduleWithoutForm() { missing_dialog_ = 2220; }
};

TEST_F(ScheduleWithoutForm, MissingFormIsReportedEachTime) {
  OpenSchedule();
  Press(dpschesear, SS_ADD);
  EXPECT_EQ(Shown(), Strings{"Error 2220 ... Cannot find addradd.rsc file or file is corrupted"});
  EXPECT_EQ(scheform, 0);
  Press(dpschesear, SS_ADD);
  EXPECT_EQ(Shown(), Strings{"Error 2220 ... Cannot find addradd.rsc file or file is corrupted"});
}

}  // namespace
