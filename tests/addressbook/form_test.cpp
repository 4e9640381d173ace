// The entry form: adds, edits and deletes with their birthday entries, the
// date rule, incomplete forms, refused keys, and the form shown again for a
// new request. The records are checked in the files.
#include <cstring>

#include "addressbook/addressbook.h"
#include "data/changes.h"
#include "data/record_layer.h"
#include "kit/open_windows.h"
#include "kit/record_helpers.h"
#include "tests/addressbook/fixture.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

using Strings = std::vector<std::string>;

namespace {
struct FormEntry {
  std::string last, first, street1, city, state, zip, telephone, birthdate, comment;
};

class AddressBookForm : public AddressBookTest {
 protected:
  void OpenAdd() {
    OpenSearch();
    Press(dpsear, SEAR_ADD);
    ASSERT_NE(dpadd, nullptr);
  }
  void Fill(const FormEntry& e) {
    Type(dpadd, FORM_LAST, e.last);
    Type(dpadd, FORM_FIRST, e.first);
    Type(dpadd, FORM_STREET1, e.street1);
    Type(dpadd, FORM_CITY, e.city);
    Type(dpadd, FORM_STATE, e.state);
    Type(dpadd, FORM_ZIP, e.zip);
    Type(dpadd, FORM_TELEPHONE, e.telephone);
    Type(dpadd, FORM_BIRTHDATE, e.birthdate);
    Type(dpadd, FORM_COMMENT, e.comment);
  }
  void AddThroughForm(const std::string& last, const std::string& first,
                      const std::string& birthdate) {
    if (dpsear == nullptr) OpenSearch();
    Press(dpsear, SEAR_ADD);
    Fill({last, first, "", "", "", "", "", birthdate, ""});
    Press(dpadd, FORM_ACTION);
  }
  std::string Caption(int item) {
    int length = 0;
    char* text = nullptr;
    DLG_GetItem(dpadd, item, IA_CAPTION, &length, &text);
    return text ? text : "";
  }
};
}  // namespace

TEST_F(AddressBookForm, AddStoresTheEntryAndItsBirthdayEntry) {
  OpenAdd();
  EXPECT_EQ(Caption(FORM_ACTION), "\nAdd");
  EXPECT_EQ(Caption(FORM_CANCEL), "\nCancel");
  Fill({"Smith", "John", "1 Main St", "Springfield", "IL", "62701", "(217) 555-0100",
        "12/25/60", "Met at the fair"});
  Press(dpadd, FORM_ACTION);
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(addrform, 0);
  EXPECT_EQ(WND_GetI(dpadd, WA_VISIBLE), 0);
  EXPECT_EQ(WND_Front(), dpsear);

  UC0 e;
  ASSERT_TRUE(ReadEntry("Smith", "John", &e));
  EXPECT_STREQ(e.street1, "1 Main St");
  EXPECT_STREQ(e.city, "Springfield");
  EXPECT_STREQ(e.state, "IL");
  EXPECT_STREQ(e.zip, "62701");
  EXPECT_STREQ(e.telephone, "(217) 555-0100");
  EXPECT_STREQ(e.birthdate, "12-25-60");
  EXPECT_STREQ(e.comment, "Met at the fair");

  auto b = BirthdayEntries("Smith");
  ASSERT_EQ(b.size(), 1u);
  EXPECT_STREQ(b[0].date1, "12-25-60");
  EXPECT_STREQ(b[0].ampm, "am");
  EXPECT_STREQ(b[0].time1, "0000");
  EXPECT_STREQ(b[0].mode, "Social");
  EXPECT_STREQ(b[0].detail, "");
  EXPECT_STREQ(b[0].other, "1");
  EXPECT_STREQ(b[0].done, "2");
  EXPECT_STREQ(b[0].when, "12-25-60");
  EXPECT_STREQ(b[0].desc, "Birthday !!!");
}

// The birthdate rule: what is stored for each typed birthdate.
struct DateCase {
  const char* typed;
  const char* stored;     // the entry's birthdate
  const char* scheduled;  // the birthday entry's date1 and when
  const char* desc;
  Strings shown;
};
class AddressBookFormDates : public AddressBookForm, public ::testing::WithParamInterface<DateCase> {};

TEST_P(AddressBookFormDates, BirthdateDecidesTheBirthdayEntry) {
  const DateCase& c = GetParam();
  AddThroughForm("Jones", "Ann", c.typed);
  EXPECT_EQ(Shown(), c.shown);
  UC0 e;
  ASSERT_TRUE(ReadEntry("Jones", "Ann", &e));
  EXPECT_STREQ(e.birthdate, c.stored);
  auto b = BirthdayEntries("Jones");
  ASSERT_EQ(b.size(), 1u);
  EXPECT_STREQ(b[0].date1, c.scheduled);
  EXPECT_STREQ(b[0].when, c.scheduled);
  EXPECT_STREQ(b[0].desc, c.desc);
}

const char* kNone = "No Birthday Info Yet ...";
INSTANTIATE_TEST_SUITE_P(
    Dates, AddressBookFormDates,
    ::testing::Values(DateCase{"12/25/60", "12-25-60", "12-25-60", "Birthday !!!", {}},
                      DateCase{"02-29-91", "mm-dd-yy", "01-01-92", kNone, {"Date Not Legal"}},
                      DateCase{"02-29-92", "02-29-92", "02-29-92", "Birthday !!!", {}},
                      DateCase{"02-29-00", "02-29-00", "02-29-00", "Birthday !!!", {}},
                      DateCase{"13-01-92", "mm-dd-yy", "01-01-92", kNone, {"Date Not Legal"}},
                      DateCase{"01-00-92", "01-00-92", "01-00-92", "Birthday !!!", {}},
                      DateCase{"01-1a-92", "mm-dd-yy", "01-01-92", kNone, {"Date Not Legal"}},
                      DateCase{"1-1-92", "mm-dd-yy", "01-01-92", kNone, {}},
                      DateCase{"", "mm-dd-yy", "01-01-92", kNone, {}}));

TEST_F(AddressBookForm, IncompleteNameStoresNothingAndKeepsTheForm) {
  OpenAdd();
  Fill({"Smith", "", "1 Main St", "", "", "", "", "", ""});
  Press(dpadd, FORM_ACTION);
  EXPECT_EQ(Shown(), Strings{"Data Incomplete to continue !!!\n"});
  EXPECT_EQ(addrform, 1);
  EXPECT_EQ(WND_GetI(dpadd, WA_VISIBLE), 1);
  EXPECT_EQ(Text(dpadd, FORM_STREET1), "1 Main St");
  EXPECT_EQ(Names(), Strings{});
  EXPECT_TRUE(Schedule().empty());
}

TEST_F(AddressBookForm, FieldsAreHeldToTheirLengths) {
  OpenAdd();
  const int beeps = WXT_BeepCount();
  Type(dpadd, FORM_TELEPHONE, "123456789012345");
  EXPECT_EQ(Text(dpadd, FORM_TELEPHONE), "12345678901234");
  // Cut back after the beep, the field shows the kept text from its start,
  // while it is edited and after the focus has left it.
  WXT_RunUntilIdle();
  EXPECT_NE(WXT_WindowText(dpadd).find("12345678901234"), std::string::npos)
      << WXT_WindowText(dpadd);
  WXT_KeyNamed("Tab");
  WXT_RunUntilIdle();
  EXPECT_NE(WXT_WindowText(dpadd).find("12345678901234"), std::string::npos)
      << WXT_WindowText(dpadd);
  Type(dpadd, FORM_STATE, "ILL");
  EXPECT_EQ(Text(dpadd, FORM_STATE), "IL");
  Type(dpadd, FORM_COMMENT, std::string(165, 'c'));
  EXPECT_EQ(Text(dpadd, FORM_COMMENT), std::string(160, 'c'));
  EXPECT_EQ(WXT_BeepCount() - beeps, 1 + 1 + 5);
}

TEST_F(AddressBookForm, EnterMovesToTheNextField) {
  OpenAdd();
  Type(dpadd, FORM_LAST, "Smith\nJohn\n");
  EXPECT_EQ(Text(dpadd, FORM_FIRST), "John");
  EXPECT_EQ(WND_GetI(dpadd, WA_CURRENT_ITEM), FORM_STREET1);
  EXPECT_EQ(Names(), Strings{});
}

TEST_F(AddressBookForm, DuplicateNameIsRefusedAndTheScheduleUntouched) {
  AddEntry("Smith", "John", "03-04-75");
  AddThroughForm("Smith", "John", "05-06-77");
  EXPECT_EQ(Shown(), Strings{"\nUnable to add record error=2 file number=2\nAn address-book entry with this name exists already."});
  auto b = BirthdayEntries("Smith");
  ASSERT_EQ(b.size(), 1u);
  EXPECT_STREQ(b[0].date1, "03-04-75");
}

// Entries of the same last name and birthday (or none) share one birthday
// entry. Adding the second used to report the shared entry's key as a
// failure ("Unable to add record error=2") although the entry was stored.
TEST_F(AddressBookForm, EntriesOfTheSameNameAndBirthdayShareOneEntryQuietly) {
  AddThroughForm("Smith", "John", "");
  AddThroughForm("Smith", "Jane", "");
  AddThroughForm("Smith", "Bob", "");
  AddThroughForm("Smith", "Ann", "12-25-60");
  AddThroughForm("Smith", "Sue", "12-25-60");
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(Names().size(), 5u);
  auto b = BirthdayEntries("Smith");
  ASSERT_EQ(b.size(), 2u);
  EXPECT_STREQ(b[0].date1, "01-01-92");
  EXPECT_STREQ(b[1].date1, "12-25-60");
  // Deleting the owners one by one keeps each entry until its last owner goes.
  struct Step {
    const char* first;
    std::size_t left;
  } steps[] = {{"Jane", 2}, {"Ann", 2}, {"John", 2}, {"Sue", 1}, {"Bob", 0}};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.first);
    SearchWindow("Smith", st.first, SEAR_DELETE);
    Press(dpadd, FORM_ACTION);
    EXPECT_EQ(Shown(), Strings{});
    EXPECT_EQ(BirthdayEntries("Smith").size(), st.left);
  }
}

// A birthday changed to an illegal date: the entry's old birthday entry is
// deleted (it used to stay, owned by nobody) unless another entry needs it.
TEST_F(AddressBookForm, AChangedBirthdayLeavesNoEntryBehindAndKeepsAShared) {
  AddEntry("Smith", "John", "12-25-60");
  AddEntry("Smith", "Jane", "03-04-70");
  AddEntry("Smith", "Sue", "03-04-70");
  OpenSearch();
  SearchWindow("Smith", "John", SEAR_EDIT);
  Type(dpadd, FORM_BIRTHDATE, "02-30-60");
  Press(dpadd, FORM_ACTION);
  EXPECT_EQ(Shown(), Strings{"Date Not Legal"});
  SearchWindow("Smith", "Jane", SEAR_EDIT);
  Type(dpadd, FORM_BIRTHDATE, "05-06-71");
  Press(dpadd, FORM_ACTION);
  EXPECT_EQ(Shown(), Strings{});
  Strings dates;
  for (const UC1& e : BirthdayEntries("Smith")) dates.push_back(e.date1);
  EXPECT_EQ(dates, (Strings{"01-01-92", "03-04-70", "05-06-71"})) << "Sue still needs 03-04-70";
}

// A change of several records is all or nothing: when the birthday entry
// cannot be written, the entry is not stored either, and one alert says why.
TEST_F(AddressBookForm, ABirthdayEntryThatCannotBeWrittenUndoesTheWholeChange) {
  // Blocks name1_idx of Smith's placeholder: same name, date, am, time.
  clear_UC1();
  REC_COPY(uc1[0].date1, "01-01-92");
  REC_COPY(uc1[0].ampm, "am");
  REC_COPY(uc1[0].time1, "0000");
  REC_COPY(uc1[0].mode, "Call");
  REC_COPY(uc1[0].name, "Smith");
  REC_COPY(uc1[0].done, "1");
  const UC1 call = uc1[0];
  ASSERT_EQ(DT_ADREC(DB_SCHEDULE), 0);
  AddThroughForm("Smith", "John", "");
  EXPECT_EQ(Shown(), Strings{"\nUnable to add record error=2 file number=5\nA schedule entry with this name, date and time exists already."});
  EXPECT_TRUE(Names().empty());
  // Edit: a call to Smith at 11-20-61 am 0000 blocks name1_idx of Jane's
  // new birthday entry. Jane's change is undone as a whole.
  uc1[0] = call;
  REC_COPY(uc1[0].date1, "11-20-61");
  ASSERT_EQ(DT_ADREC(DB_SCHEDULE), 0);
  AddEntry("Smith", "John", "12-25-60");
  AddEntry("Smith", "Jane", "03-04-70");
  SearchWindow("Smith", "Jane", SEAR_EDIT);
  Type(dpadd, FORM_BIRTHDATE, "11-20-61");
  Type(dpadd, FORM_CITY, "Boston");
  Press(dpadd, FORM_ACTION);
  EXPECT_EQ(Shown(), Strings{"\nUnable to add record error=2 file number=5\nA schedule entry with this name, date and time exists already."});
  UC0 e;
  ASSERT_TRUE(ReadEntry("Smith", "Jane", &e));
  EXPECT_STREQ(e.birthdate, "03-04-70");
  EXPECT_STREQ(e.city, "");
  Strings dates;
  for (const UC1& r : BirthdayEntries("Smith")) dates.push_back(r.date1);
  EXPECT_EQ(dates, (Strings{"03-04-70", "12-25-60"}));
}

// A schedule entry of the user's own that has the keys of a birthday entry
// of another year (Social, at am 0000, done, of that name and month and
// day) is not a birthday entry: it is never shared, rewritten or deleted
// as one. The entry whose birthday entry it blocks is refused as a whole.
TEST_F(AddressBookForm, AnOwnSocialEntryIsNeverTakenForABirthdayEntry) {
  clear_UC1();
  REC_COPY(uc1[0].date1, "03-15-27");
  REC_COPY(uc1[0].ampm, "am");
  REC_COPY(uc1[0].time1, "0000");
  REC_COPY(uc1[0].mode, "Social");
  REC_COPY(uc1[0].name, "Smith");
  REC_COPY(uc1[0].other, "1");
  std::memcpy(uc1[0].done, "2", 2);
  REC_COPY(uc1[0].desc, "Surprise party");
  ASSERT_EQ(DT_ADREC(DB_SCHEDULE), 0);
  auto schedule = [] {
    Strings s;
    for (const UC1& e : Schedule()) s.push_back(std::string(e.date1) + "|" + e.desc);
    return s;
  };
  const Strings party = {"03-15-27|Surprise party"};

  AddThroughForm("Smith", "John", "03-15-60");
  EXPECT_EQ(Shown(), Strings{"\nUnable to add record error=2 file number=6\nA schedule entry "
                             "with this name, kind and time on the same month and day exists already."});
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(schedule(), party);

  AddEntry("Smith", "Jane", "03-15-61");  // stored beside it, without a birthday entry
  ASSERT_EQ(schedule(), party);
  ForgetShown();
  SearchWindow("Smith", "Jane", SEAR_DELETE);
  EXPECT_EQ(Shown(), Strings{"Schedule Not Found"});
  Press(dpadd, FORM_ACTION);
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(schedule(), party) << "the party is not Jane's to delete";

  // An entry's birthday entry of its very date stays its own whatever its
  // description was changed to in the schedule window.
  AddThroughForm("Smith", "Tom", "07-04-60");
  ASSERT_EQ(DT_EQREC(DB_NAME1_IDX, "Smith                              07-04-60am0000"), 0);
  std::memset(uc1[0].desc, ' ', sizeof uc1[0].desc - 1);
  REC_COPY(uc1[0].desc, "Tom's day");
  ASSERT_EQ(DT_RWREC(DB_SCHEDULE), 0);
  SearchWindow("Smith", "Tom", SEAR_EDIT);
  Type(dpadd, FORM_CITY, "Boston");
  Press(dpadd, FORM_ACTION);
  EXPECT_EQ(Shown(), Strings{});
  UC0 tom;
  ASSERT_TRUE(ReadEntry("Smith", "Tom", &tom));
  EXPECT_STREQ(tom.city, "Boston");
  EXPECT_EQ(schedule(), (Strings{"03-15-27|Surprise party", "07-04-60|Tom's day"}));
}

// Entries of one last name born on the same month and day of other years
// share one birthday entry (the schedule keeps one a month and day): the
// second is stored, either one is edited without a complaint, and the entry
// goes with whichever owner is deleted last.
TEST_F(AddressBookForm, BirthdaysOfOtherYearsShareOneEntry) {
  struct Case {
    const char* last;
    const char* deleted_first;
    const char* remaining;
    const char* remaining_birthdate;
  } cases[] = {{"Smith", "John", "Jane", "03-15-60"}, {"Brown", "Jane", "John", "03-15-55"}};
  auto dates = [](const char* last) {
    Strings d;
    for (const UC1& e : BirthdayEntries(last)) d.push_back(e.date1);
    return d;
  };
  auto edit = [this](const char* last, const char* first, const char* birthdate) {
    SearchWindow(last, first, SEAR_EDIT);
    Type(dpadd, FORM_BIRTHDATE, birthdate);
    Type(dpadd, FORM_CITY, "Boston");
    Press(dpadd, FORM_ACTION);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    AddThroughForm(c.last, "John", "03-15-55");
    AddThroughForm(c.last, "Jane", "03-15-60");
    EXPECT_EQ(Shown(), Strings{});
    UC0 e;
    ASSERT_TRUE(ReadEntry(c.last, "Jane", &e));
    EXPECT_STREQ(e.birthdate, "03-15-60");
    EXPECT_EQ(dates(c.last), Strings{"03-15-55"});

    edit(c.last, "John", "03-15-55");
    edit(c.last, "Jane", "03-15-60");
    EXPECT_EQ(Shown(), Strings{}) << "each finds the shared entry";
    EXPECT_EQ(dates(c.last), Strings{"03-15-55"});
    edit(c.last, "Jane", "04-01-60");  // away: John keeps the shared entry
    EXPECT_EQ(dates(c.last), (Strings{"03-15-55", "04-01-60"}));
    edit(c.last, "Jane", "03-15-60");  // back: shares it again
    EXPECT_EQ(dates(c.last), Strings{"03-15-55"});

    SearchWindow(c.last, c.deleted_first, SEAR_DELETE);
    Press(dpadd, FORM_ACTION);
    EXPECT_EQ(dates(c.last), Strings{"03-15-55"}) << "still needed";
    edit(c.last, c.remaining, c.remaining_birthdate);  // its own now: its own date
    EXPECT_EQ(dates(c.last), Strings{c.remaining_birthdate});
    SearchWindow(c.last, c.remaining, SEAR_DELETE);
    Press(dpadd, FORM_ACTION);
    EXPECT_EQ(Shown(), Strings{});
    EXPECT_EQ(dates(c.last), Strings{});
  }
}

// A birthday on 1 January falls on the month and day of the placeholder of
// the entries of that name without a birthday, so the two share one entry.
// It stands for a birthday ("Birthday !!!": the calendar and the reminder
// show it) while any of its owners was born that day, and is the placeholder
// again once none is, whichever came first.
TEST_F(AddressBookForm, ANewYearsDayBirthdayIsKeptBesideEntriesWithoutOne) {
  const std::string none = "01-01-92|No Birthday Info Yet ...";
  const std::string bo = "01-01-60|Birthday !!!";
  struct Step {
    int button;  // SEAR_ADD, SEAR_EDIT, SEAR_DELETE
    const char* first;
    const char* birthdate;
    Strings entries;  // Smith's birthday entries afterwards, "date1|desc"
  } steps[] = {
      {SEAR_ADD, "Al", "", {none}},
      {SEAR_ADD, "Bo", "01-01-60", {bo}},
      {SEAR_EDIT, "Bo", "", {none}},
      {SEAR_EDIT, "Bo", "01-01-60", {bo}},
      {SEAR_DELETE, "Bo", "", {none}},
      {SEAR_ADD, "Bo", "01-01-60", {bo}},
      {SEAR_DELETE, "Al", "", {bo}},
      {SEAR_ADD, "Al", "", {bo}},
      {SEAR_EDIT, "Bo", "05-05-60", {none, "05-05-60|Birthday !!!"}},
  };
  OpenSearch();
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.button) + " " + s.first + " " + s.birthdate);
    if (s.button == SEAR_ADD)
      Press(dpsear, SEAR_ADD);
    else
      SearchWindow("Smith", s.first, s.button);
    if (s.button != SEAR_DELETE) {
      Type(dpadd, FORM_LAST, "Smith");
      Type(dpadd, FORM_FIRST, s.first);
      Type(dpadd, FORM_BIRTHDATE, s.birthdate);
    }
    Press(dpadd, FORM_ACTION);
    EXPECT_EQ(Shown(), Strings{});
    Strings entries;
    for (const UC1& e : BirthdayEntries("Smith")) entries.push_back(std::string(e.date1) + "|" + e.desc);
    EXPECT_EQ(entries, s.entries);
  }
}

TEST_F(AddressBookForm, EditShowsTheEntryAndRewritesItAndItsBirthdayEntry) {
  AddEntry("Smith", "John", "03-04-75");
  AddEntry("Taylor", "Tim", "07-08-80");
  OpenSearch();
  SearchWindow("Smith", "John", SEAR_EDIT);
  EXPECT_EQ(Shown(), Strings{});
  ASSERT_NE(dpadd, nullptr);
  EXPECT_EQ(Caption(FORM_ACTION), "\nEdit");
  EXPECT_EQ(Text(dpadd, FORM_LAST), "Smith");
  EXPECT_EQ(Text(dpadd, FORM_BIRTHDATE), "03-04-75");
  EXPECT_NE(WXT_WindowText(dpadd).find("Birthday: 03-04-75"), std::string::npos)
      << WXT_WindowText(dpadd);
  Type(dpadd, FORM_CITY, "Boston");
  Type(dpadd, FORM_BIRTHDATE, "");  // birthday cleared
  Press(dpadd, FORM_ACTION);
  EXPECT_EQ(Shown(), Strings{});

  UC0 e;
  ASSERT_TRUE(ReadEntry("Smith", "John", &e));
  EXPECT_STREQ(e.city, "Boston");
  EXPECT_STREQ(e.birthdate, "mm-dd-yy");
  auto b = BirthdayEntries("Smith");
  ASSERT_EQ(b.size(), 1u);
  EXPECT_STREQ(b[0].date1, "01-01-92");
  EXPECT_STREQ(b[0].desc, kNone);
  ASSERT_EQ(BirthdayEntries("Taylor").size(), 1u);
  EXPECT_STREQ(BirthdayEntries("Taylor")[0].date1, "07-08-80");
}

TEST_F(AddressBookForm, EditOfAnEntryWithoutABirthdayShowsAnEmptyFieldAndSavesQuietly) {
  AddEntry("Smith", "John");  // stored as "mm-dd-yy"
  OpenSearch();
  SearchWindow("Smith", "John", SEAR_EDIT);
  ASSERT_NE(dpadd, nullptr);
  EXPECT_EQ(Text(dpadd, FORM_BIRTHDATE), "");
  Press(dpadd, FORM_ACTION);  // saved unchanged
  EXPECT_EQ(Shown(), Strings{});
  UC0 e;
  ASSERT_TRUE(ReadEntry("Smith", "John", &e));
  EXPECT_STREQ(e.birthdate, "mm-dd-yy");
  auto b = BirthdayEntries("Smith");
  ASSERT_EQ(b.size(), 1u);
  EXPECT_STREQ(b[0].date1, "01-01-92");
  EXPECT_STREQ(b[0].desc, kNone);
}

TEST_F(AddressBookForm, EditOfTheNameMovesBothRecordsToTheNewName) {
  AddEntry("Smith", "John", "03-04-75");
  OpenSearch();
  SearchWindow("Smith", "John", SEAR_EDIT);
  Type(dpadd, FORM_LAST, "Smyth");
  Press(dpadd, FORM_ACTION);
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(Names(), Strings{"Smyth,John"});
  EXPECT_TRUE(BirthdayEntries("Smith").empty());
  ASSERT_EQ(BirthdayEntries("Smyth").size(), 1u);
  EXPECT_STREQ(BirthdayEntries("Smyth")[0].date1, "03-04-75");
}

TEST_F(AddressBookForm, DeleteRemovesTheEntryAndItsBirthdayEntry) {
  AddEntry("Smith", "John", "03-04-75");
  AddEntry("Taylor", "Tim", "07-08-80");
  OpenSearch();
  SearchWindow("Smith", "John", SEAR_DELETE);
  EXPECT_EQ(Caption(FORM_ACTION), "\nDelete");
  Press(dpadd, FORM_ACTION);
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(Names(), Strings{"Taylor,Tim"});
  EXPECT_TRUE(BirthdayEntries("Smith").empty());
  EXPECT_EQ(BirthdayEntries("Taylor").size(), 1u);
}

// Each caption of the action button leaves Cancel beside it whole.
TEST_F(AddressBookForm, ActionButtonNeverCoversCancel) {
  AddEntry("Smith", "John");
  OpenSearch();
  for (int button : {SEAR_ADD, SEAR_EDIT, SEAR_DELETE}) {
    SearchWindow("Smith", "John", button);
    ASSERT_NE(dpadd, nullptr);
    const WX_Rect action = WXT_ItemRect(dpadd, FORM_ACTION);
    const WX_Rect cancel = WXT_ItemRect(dpadd, FORM_CANCEL);
    const std::string caption = Caption(FORM_ACTION).substr(1);
    EXPECT_TRUE(action.right <= cancel.left || cancel.right <= action.left)
        << caption << "\n" << WXT_WindowText(dpadd);
    EXPECT_NE(WXT_WindowText(dpadd).find("► " + caption + " ◄"), std::string::npos)
        << WXT_WindowText(dpadd);
    Press(dpadd, FORM_CANCEL);
  }
}

// Delete does not look at the birthdate: an illegal one typed into the
// form draws no "Date Not Legal", and both records go.
TEST_F(AddressBookForm, DeleteIgnoresTheBirthdateField) {
  AddEntry("Smith", "John", "03-04-75");
  OpenSearch();
  SearchWindow("Smith", "John", SEAR_DELETE);
  Type(dpadd, FORM_BIRTHDATE, "13/45/99");
  Press(dpadd, FORM_ACTION);
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(Text(dpadd, FORM_BIRTHDATE), "13-45-99") << "separators put in all the same";
  EXPECT_EQ(Names(), Strings{});
  EXPECT_TRUE(Schedule().empty());
}

TEST_F(AddressBookForm, EditWhileAddIsShownTakesOverTheForm) {
  AddEntry("Smith", "John", "03-04-75");
  OpenAdd();
  WindowPtr form = dpadd;
  Type(dpadd, FORM_LAST, "Half typed");
  SearchWindow("Smith", "John", SEAR_EDIT);
  EXPECT_EQ(Shown(), Strings{"AddressBook Form Already On!!!"});
  EXPECT_EQ(dpadd, form);
  EXPECT_EQ(Caption(FORM_ACTION), "\nEdit");
  EXPECT_EQ(Text(dpadd, FORM_LAST), "Smith");
  EXPECT_EQ(Text(dpadd, FORM_FIRST), "John");
  EXPECT_EQ(WND_Front(), dpadd);
}

// `choiceme` is shared by every record window: another family's form set to
// Add meanwhile does not turn this Edit into an Add.
TEST_F(AddressBookForm, SaveDoesWhatItsButtonSays) {
  AddEntry("Smith", "John", "03-04-75");
  OpenSearch();
  SearchWindow("Smith", "John", SEAR_EDIT);
  choiceme = 1;
  Type(dpadd, FORM_CITY, "Boston");
  Press(dpadd, FORM_ACTION);
  EXPECT_EQ(Shown(), Strings{});
  UC0 e;
  ASSERT_TRUE(ReadEntry("Smith", "John", &e));
  EXPECT_STREQ(e.city, "Boston");
}

TEST_F(AddressBookForm, CancelHidesTheFormAndTheNextRequestShowsItEmptied) {
  OpenAdd();
  WindowPtr form = dpadd;
  Type(dpadd, FORM_LAST, "Smith");
  Press(dpadd, FORM_CANCEL);
  EXPECT_EQ(addrform, 0);
  EXPECT_EQ(WND_GetI(form, WA_VISIBLE), 0);
  EXPECT_EQ(WND_Front(), dpsear);
  Press(dpsear, SEAR_ADD);
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(dpadd, form);
  EXPECT_EQ(WND_Front(), form);
  EXPECT_EQ(Text(dpadd, FORM_LAST), "");
  EXPECT_EQ(Names(), Strings{});
}

// The save changes the entry the form was opened for even when other reads
// have moved both files' current records since.
TEST_F(AddressBookForm, EditChangesOnlyTheEntryItWasOpenedFor) {
  AddEntry("Adams", "Jo", "01-02-50");
  AddEntry("Baker", "Al", "03-04-60");
  AddEntry("Carter", "Cy", "05-06-70");
  OpenSearch();
  SearchWindow("Baker", "Al", SEAR_EDIT);
  Press(dpsear, SEAR_NEXT);      // the search window moves on to Carter
  Schedule();                    // and something reads the whole schedule file
  Type(dpadd, FORM_CITY, "Denver");
  Type(dpadd, FORM_BIRTHDATE, "09-10-61");
  Press(dpadd, FORM_ACTION);
  EXPECT_EQ(Shown(), Strings{});

  UC0 e;
  ASSERT_TRUE(ReadEntry("Baker", "Al", &e));
  EXPECT_STREQ(e.city, "Denver");
  ASSERT_TRUE(ReadEntry("Carter", "Cy", &e));
  EXPECT_STREQ(e.city, "");
  EXPECT_STREQ(e.birthdate, "05-06-70");
  EXPECT_EQ(Names(), (Strings{"Adams,Jo", "Baker,Al", "Carter,Cy"}));
  ASSERT_EQ(BirthdayEntries("Baker").size(), 1u);
  EXPECT_STREQ(BirthdayEntries("Baker")[0].date1, "09-10-61");
  ASSERT_EQ(BirthdayEntries("Carter").size(), 1u);
  EXPECT_STREQ(BirthdayEntries("Carter")[0].date1, "05-06-70");
  ASSERT_EQ(BirthdayEntries("Adams").size(), 1u);
  EXPECT_STREQ(BirthdayEntries("Adams")[0].date1, "01-02-50");
}

TEST_F(AddressBookForm, DeleteAfterOtherReadsDeletesOnlyItsOwnRecords) {
  AddEntry("Adams", "Jo", "01-02-50");
  AddEntry("Baker", "Al", "03-04-60");
  OpenSearch();
  SearchWindow("Adams", "Jo", SEAR_DELETE);
  Press(dpsear, SEAR_NEXT);  // now Baker is current in both windows' eyes
  Schedule();
  Press(dpadd, FORM_ACTION);
  EXPECT_EQ(Names(), Strings{"Baker,Al"});
  EXPECT_TRUE(BirthdayEntries("Adams").empty());
  EXPECT_EQ(BirthdayEntries("Baker").size(), 1u);
}

// An entry whose birthday entry is missing: the save never touches another
// schedule record. Edit gives the entry its birthday entry back; Delete
// removes the entry alone.
TEST_F(AddressBookForm, EditWithoutABirthdayEntryAddsItAndTouchesNoOtherRecord) {
  AddEntry("Adams", "Jo", "01-02-50");
  AddEntry("Baker", "Al", "03-04-60");
  char key[KEYBUF_SIZE];
  REC_BirthdayKey(key, "03-04-60", "Baker");
  ASSERT_EQ(DT_EQREC(DB_DATE1_IDX, key), 0);
  ASSERT_EQ(DT_DLREC(DB_SCHEDULE), 0);
  REC_BirthdayKey(key, "01-02-50", "Adams");
  ASSERT_EQ(DT_EQREC(DB_DATE1_IDX, key), 0);  // Adams's is the schedule's current record

  OpenSearch();
  SearchWindow("Baker", "Al", SEAR_EDIT);
  EXPECT_EQ(Shown(), Strings{"Schedule Not Found"});
  Type(dpadd, FORM_BIRTHDATE, "11-12-62");
  Press(dpadd, FORM_ACTION);
  EXPECT_EQ(Shown(), Strings{});
  ASSERT_EQ(BirthdayEntries("Adams").size(), 1u);
  EXPECT_STREQ(BirthdayEntries("Adams")[0].date1, "01-02-50");
  ASSERT_EQ(BirthdayEntries("Baker").size(), 1u);
  EXPECT_STREQ(BirthdayEntries("Baker")[0].date1, "11-12-62");
  UC0 e;
  ASSERT_TRUE(ReadEntry("Baker", "Al", &e));
  EXPECT_STREQ(e.birthdate, "11-12-62");
}

TEST_F(AddressBookForm, DeleteWithoutABirthdayEntryDeletesOnlyTheEntry) {
  AddEntry("Adams", "Jo", "01-02-50");
  AddEntry("Baker", "Al", "03-04-60");
  char key[KEYBUF_SIZE];
  REC_BirthdayKey(key, "03-04-60", "Baker");
  ASSERT_EQ(DT_EQREC(DB_DATE1_IDX, key), 0);
  ASSERT_EQ(DT_DLREC(DB_SCHEDULE), 0);
  REC_BirthdayKey(key, "01-02-50", "Adams");
  ASSERT_EQ(DT_EQREC(DB_DATE1_IDX, key), 0);

  OpenSearch();
  SearchWindow("Baker", "Al", SEAR_DELETE);
  EXPECT_EQ(Shown(), Strings{"Schedule Not Found"});
  Press(dpadd, FORM_ACTION);
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(Names(), Strings{"Adams,Jo"});
  EXPECT_EQ(BirthdayEntries("Adams").size(), 1u);
  EXPECT_EQ(Schedule().size(), 1u);
}

// Two entries with the same last name and no birthday share one birthday
// entry (the second one's was refused). It stays while either entry needs it.
TEST_F(AddressBookForm, SharedBirthdayEntryStaysForTheOtherEntry) {
  AddEntry("Smith", "John");
  AddEntry("Smith", "Jane");  // its birthday entry collides and is refused
  ASSERT_EQ(BirthdayEntries("Smith").size(), 1u);
  OpenSearch();
  SearchWindow("Smith", "Jane", SEAR_DELETE);
  Press(dpadd, FORM_ACTION);
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(Names(), Strings{"Smith,John"});
  ASSERT_EQ(BirthdayEntries("Smith").size(), 1u) << "John's birthday entry is kept";
  EXPECT_STREQ(BirthdayEntries("Smith")[0].date1, "01-01-92");
}

TEST_F(AddressBookForm, EditOfAnEntrySharingItsBirthdayEntryGivesItItsOwn) {
  AddEntry("Smith", "John");
  AddEntry("Smith", "Jane");
  OpenSearch();
  SearchWindow("Smith", "John", SEAR_EDIT);
  Type(dpadd, FORM_BIRTHDATE, "05-06-77");
  Press(dpadd, FORM_ACTION);
  EXPECT_EQ(Shown(), Strings{});
  auto b = BirthdayEntries("Smith");
  ASSERT_EQ(b.size(), 2u);
  EXPECT_STREQ(b[0].date1, "01-01-92") << "Jane's placeholder stays";
  EXPECT_STREQ(b[1].date1, "05-06-77");
  EXPECT_STREQ(b[1].desc, "Birthday !!!");
}

// Windows closed through their frames are never used again.
TEST_F(AddressBookForm, FormClosedThroughItsFrameIsMadeAnewNextTime) {
  OpenAdd();
  WindowPtr old_form = dpadd;
  ASSERT_EQ(WND_Dispose(dpadd), 1);
  EXPECT_EQ(addrform, 0);
  EXPECT_EQ(addraddon, 1) << "the search window stays on";
  Press(dpsear, SEAR_ADD);
  EXPECT_EQ(Shown(), Strings{});
  ASSERT_NE(dpadd, nullptr);
  EXPECT_EQ(WND_Exists(dpadd), 1);
  EXPECT_EQ(addrform, 1);
  (void)old_form;
  Fill({"Smith", "John", "", "", "", "", "", "", ""});
  Press(dpadd, FORM_ACTION);
  EXPECT_EQ(Names(), Strings{"Smith,John"});
}

TEST_F(AddressBookForm, SearchWindowClosedThroughItsFrameWhileTheFormIsShown) {
  OpenAdd();
  ASSERT_EQ(WND_Dispose(dpsear), 1);
  EXPECT_EQ(addrform, 1) << "the form is still on";
  EXPECT_EQ(addraddon, 0);
  // The form's hide step has no search window to go back to.
  Press(dpadd, FORM_CANCEL);
  EXPECT_EQ(WND_GetI(dpadd, WA_VISIBLE), 0);
  // The command makes a new search window, without "Already On".
  OpenSearch();
  EXPECT_EQ(Shown(), Strings{});
  ASSERT_NE(dpsear, nullptr);
  EXPECT_EQ(WND_Exists(dpsear), 1);
  Press(dpsear, SEAR_ADD);
  Fill({"Smith", "John", "", "", "", "", "", "", ""});
  Press(dpadd, FORM_ACTION);
  EXPECT_EQ(WND_Front(), dpsear);
  EXPECT_EQ(Names(), Strings{"Smith,John"});
}

// The search window hidden by its Close button stays hidden when the form
// goes: the window behind the form comes to the front instead.
TEST_F(AddressBookForm, FormHiddenWhileTheSearchWindowIsHiddenLeavesItHidden) {
  OpenAdd();
  WindowPtr search = dpsear;
  Press(dpsear, SEAR_CLOSE);
  EXPECT_EQ(addrsearvisible, 1);
  Press(dpadd, FORM_CANCEL);
  EXPECT_EQ(WND_GetI(search, WA_VISIBLE), 0);
  EXPECT_NE(WND_Front(), search);
  EXPECT_EQ(addrsearvisible, 1);
  OpenSearch();
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(WND_Front(), search);
}

class AddressBookWithoutForm : public AddressBookForm {
 public:
  AddressBookWithoutForm() { missing_dialog_ = 2120; }
};

TEST_F(AddressBookWithoutForm, MissingFormIsReportedEachTime) {
  OpenSearch();
  Press(dpsear, SEAR_ADD);
  EXPECT_EQ(Shown(), Strings{"Error 2120 ... Cannot find addradd.rsc file or file is corrupted"});
  EXPECT_EQ(addrform, 0);
  Press(dpsear, SEAR_ADD);
  EXPECT_EQ(Shown(), Strings{"Error 2120 ... Cannot find addradd.rsc file or file is corrupted"});
}
