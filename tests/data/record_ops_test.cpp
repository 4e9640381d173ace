// The record operations through the public headers: buffers and padding,
// the current record, the active set, statuses and isam_fil, the
// record-changing operations and their alerts.
#include <random>
#include <string>
#include <vector>

#include "data/changes.h"
#include "data/db.h"
#include "data/read_only.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "tests/data/test_util.h"
#include "toolkit/alert.h"

namespace datatest {
namespace {

// Kept at namespace level because the handler is a plain function pointer with no context
// argument. SetUp empties it, so a test sees just the alerts raised since its own start.
std::vector<std::string> g_alerts;
int CaptureAlert(const char* text) {
  g_alerts.emplace_back(text);
  return 1;
}

// Gives each test a started store with alerts going into g_alerts, and short helpers that fill
// buffer 0 and call DT_ADREC. The helpers return the raw status, so a test can expect a refusal as
// well as a success.
class DataRecordOps : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    g_alerts.clear();
    // The handler goes in before startme, so an alert raised while starting is captured too.
    ALRT_SetHandler(CaptureAlert);
    startme();
  }
  void TearDown() override {
    ALRT_SetHandler(nullptr);
    StoreTest::TearDown();
  }

  // Clears all of buffer 0 first: an earlier add leaves it padded with blanks and an earlier read
  // leaves another record's fields there, and either would get into the new record.
  static int AddPerson(const char* last, const char* first, const char* city = "") {
    std::memset(&uc0[0], 0, sizeof(UC0));
    Set(uc0[0].last, last);
    Set(uc0[0].first, first);
    Set(uc0[0].city, city);
    Set(uc0[0].birthdate, "mm-dd-yy");
    return DT_ADREC(DB_ADDRESS);
  }
  // The value of key 2: last name in 35 characters, then first name in 35, 70 in all. The fields
  // are 36 bytes wide, but the closing NUL is not part of the key.
  static std::string NameKey(const char* last, const char* first) {
    return KeyImage({{last, 35}, {first, 35}});
  }
  // Which arguments differ decides which key refuses a second entry. Key 4 is date, am/pm, time,
  // mode and name; key 5 is name, date, am/pm and time, without the mode.
  static int AddEntry(const char* date, const char* ampm, const char* time, const char* mode,
                      const char* name, const char* done = "1") {
    std::memset(&uc1[0], 0, sizeof(UC1));
    Set(uc1[0].date1, date);
    Set(uc1[0].ampm, ampm);
    Set(uc1[0].time1, time);
    Set(uc1[0].mode, mode);
    Set(uc1[0].name, name);
    Set(uc1[0].done, done);
    Set(uc1[0].other, "1");
    return DT_ADREC(DB_SCHEDULE);
  }
  static int AddClient(const char* client, const char* desc) {
    std::memset(&uc2[0], 0, sizeof(UC2));
    Set(uc2[0].client, client);
    Set(uc2[0].personnal, desc);
    return DT_ADREC(DB_CLIENTS);
  }
  // Names of the address book in the order of a full walk along key 2.
  static std::vector<std::string> WalkLast() {
    // The walk ends at the first status other than 0, so a read error shows up as a short list,
    // just like the end of the key. It also overwrites buffer 0 and moves the current record of
    // the address file.
    std::vector<std::string> out;
    for (int st = DT_FSREC(DB_LAST_IDX); st == 0; st = DT_NXREC(DB_LAST_IDX))
      out.push_back(std::string(uc0[0].last) + "," + uc0[0].first);
    return out;
  }
};

TEST_F(DataRecordOps, AddPadsBufferZeroKeepsTheWindowsCopyInBufferTwoAndReadUnpads) {
  ASSERT_EQ(AddPerson("Smith", "Ann"), 0);
  // The length of 36 makes the string take in the NUL: 5 letters, 30 blanks and the NUL that
  // closes the field.
  EXPECT_EQ(std::string(uc0[0].last, 36), std::string("Smith") + std::string(30, ' ') + '\0');
  EXPECT_EQ(std::string(uc0[2].last), "Smith");
  EXPECT_EQ(uc0[2].last[5], '\0');  // buffer 2 is the record as the window filled it

  // Fills buffers 0 and 1 with a byte that is neither blank nor NUL, so what is found in them
  // below must have come from the read and not from the add.
  std::memset(uc0, 0x55, sizeof uc0[0] * 2);
  ASSERT_EQ(DT_EQREC(DB_LAST_IDX, NameKey("Smith", "Ann").c_str()), 0);
  EXPECT_STREQ(uc0[0].last, "Smith");
  EXPECT_STREQ(uc0[0].street2, "");  // stored all blanks
  // Buffer 1 holds the record as stored, still padded with 35 blanks, while buffer 0 has the same
  // field empty.
  EXPECT_EQ(std::string(uc0[1].street2, 35), std::string(35, ' '));
  EXPECT_EQ(uc0[1].street2[35], '\0');
  EXPECT_STREQ(uc0[0].birthdate, "mm-dd-yy");
  // Every field ends at its text: no blank is left before a NUL.
  const char* b0 = reinterpret_cast<const char*>(&uc0[0]);
  // Looks at the whole record as bytes, so fields not named above are covered too. A blank inside
  // a text passes, because a character other than NUL follows the run of blanks.
  for (size_t i = 0; i + 1 < sizeof(UC0); ++i) {
    if (b0[i] == ' ') {
      EXPECT_NE(b0[i + 1], '\0') << "trailing blank at " << i;
    }
  }
}

// Texts of every length in every field, blanks inside and at the end, bytes
// above 0x7F: each read (buffer 0, and the side-effect-free reads) gives
// each field exactly its text without trailing blanks, NULs to its end.
TEST_F(DataRecordOps, EveryFieldReadsBackAsItsTextWithoutTrailingBlanks) {
  // One record layout. The widths are field sizes in record order, closing NUL included, and must
  // add up to length; a field added to a structure has to be added here as well, or the check
  // after the fill loop fails.
  struct Kind {
    int file, key, length;
    std::vector<int> widths;
    uint8_t* buffers;
  };
  const Kind kinds[] = {
      {DB_ADDRESS, DB_LAST_IDX, int(sizeof(UC0)), {36, 36, 36, 36, 36, 3, 11, 36, 15, 9, 161},
       reinterpret_cast<uint8_t*>(uc0)},
      {DB_SCHEDULE, DB_DATE1_IDX, int(sizeof(UC1)), {9, 3, 5, 21, 36, 161, 2, 2, 9, 36},
       reinterpret_cast<uint8_t*>(uc1)},
      {DB_CLIENTS, DB_CLIENT_IDX, int(sizeof(UC2)),
       {36, 36, 36, 36, 3, 16, 16, 16, 36, 36, 9, 36, 36, 9, 16, 81},
       reinterpret_cast<uint8_t*>(uc2)},
      {DB_COMMENTS, DB_COMNAME_IDX, int(sizeof(UC3)), {36, 9, 3, 5, 21, 36, 161},
       reinterpret_cast<uint8_t*>(uc3)},
  };
  // A fixed seed, used with plain remainders and no library distribution, gives the same texts on
  // every platform.
  std::mt19937 rng(7);
  // Three of the eight characters are blanks, so blanks at the end, runs of blanks and all-blank
  // fields come up often. The size used below leaves out the literal's own NUL.
  const char alphabet[] = "ab Z\xe9  q";
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.file);
    std::vector<std::string> expected;  // each record's buffer-0 form
    for (int n = 0; n < 300; ++n) {
      std::string want(size_t(k.length), '\0');
      uint8_t* b0 = k.buffers;
      std::memset(b0, 0, size_t(k.length));
      int at = 0;
      for (size_t f = 0; f < k.widths.size(); ++f) {
        const int w = k.widths[f];
        // Gives 0 to w - 1 characters, so the last byte of the field stays free for the NUL.
        int len = int(rng() % unsigned(w));
        if (n % 7 == 0) len = w - 1;  // full fields too
        std::string text;
        for (int i = 0; i < len; ++i) text += alphabet[rng() % (sizeof alphabet - 1)];
        if (f == 0 && len < 6) text += "k" + std::to_string(n);  // the keys stay unique
        if (int(text.size()) > w - 1) text.resize(size_t(w - 1));
        // The last four characters become 1000 + n, which tells the records apart and keeps the
        // first field from ending in a blank. For n = 12 an empty text first becomes "k12" and
        // then "1012"; five characters become eight with "k12", and the last four of these turn
        // into "1012".
        if (f == 0) text.replace(text.size() - std::min<size_t>(text.size(), 4), std::string::npos,
                                 std::to_string(1000 + n));
        std::memcpy(b0 + at, text.data(), text.size());
        // The buffer gets the text with its trailing blanks, the expected image gets it without.
        // "ab  " is expected back as "ab" and NULs; a text of blanks alone gives keep = 0 and an
        // empty field.
        size_t keep = text.find_last_not_of(' ');
        keep = keep == std::string::npos ? 0 : keep + 1;
        want.replace(size_t(at), keep, text, 0, keep);
        at += w;
      }
      ASSERT_EQ(at, k.length);
      ASSERT_EQ(DT_ADREC(k.file), 0) << n;
      expected.push_back(want);
    }
    // The records were added in random order and the walks return them in key order, so all three
    // lists are sorted before they are compared.
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> by_layer, by_reads;
    for (int st = DT_FSREC(k.key); st == 0; st = DT_NXREC(k.key))
      by_layer.emplace_back(reinterpret_cast<const char*>(k.buffers), size_t(k.length));
    std::vector<uint8_t> rec(size_t(k.length));
    // This walk keeps its place in cur and its bytes in rec, apart from the record buffers the
    // first walk used.
    RO_Cursor cur;
    for (int st = RO_First(k.key, "", 0, rec.data(), k.length, &cur); st == 0;
         st = RO_Next(&cur, rec.data(), k.length))
      by_reads.emplace_back(reinterpret_cast<const char*>(rec.data()), rec.size());
    std::sort(by_layer.begin(), by_layer.end());
    std::sort(by_reads.begin(), by_reads.end());
    EXPECT_TRUE(by_layer == expected);
    EXPECT_TRUE(by_reads == expected);
  }
}

TEST_F(DataRecordOps, ThirtySixthCharacterIsCutAndTheKeyHoldsThirtyFive) {
  std::string name35(35, 'X');
  std::memset(&uc0[0], 0, sizeof(UC0));
  // The 36th X lands on last[35], the byte that must be NUL. The add has to overwrite it, or the
  // text would run on into the next field.
  std::memset(uc0[0].last, 'X', 36);  // 36 characters, no NUL
  Set(uc0[0].first, "A");
  ASSERT_EQ(DT_ADREC(DB_ADDRESS), 0);
  EXPECT_EQ(uc0[0].last[35], '\0');
  ASSERT_EQ(DT_EQREC(DB_LAST_IDX, NameKey(name35.c_str(), "A").c_str()), 0);
  EXPECT_EQ(std::string(uc0[0].last), name35);
}

TEST_F(DataRecordOps, RefusedAddsChangeNothingAndNameTheKeyOrFile) {
  ASSERT_EQ(AddPerson("Smith", "Ann"), 0);
  ASSERT_EQ(AddEntry("01-05-92", "am", "0100", "Call", "Ann"), 0);
  uint64_t size001 = ReadFile("kdb001.dat").size();

  struct Case {
    const char* what;
    std::function<int()> add;
    int status, fil;
  };
  // A duplicate reports the number of the key that refused, a bad first byte the data file, and
  // status 48 the number that was passed in. In the second case "Meeting" against "Call" makes key
  // 4 differ, while name, date, am/pm and time agree in key 5.
  const Case cases[] = {
      {"same last and first name", [] { return AddPerson("Smith", "Ann"); }, 2, 2},
      {"other kind, same name/date/time: key 4 passes, key 5 refuses",
       [] { return AddEntry("01-05-92", "am", "0100", "Meeting", "Ann"); }, 2, 5},
      {"first byte 0xFF", [] { return AddPerson("\xFFoo", "B"); }, 114, 1},
      {"first byte 0xFE", [] { return AddPerson("\xFEoo", "B"); }, 114, 1},
      {"key number instead of file", [] { return DT_ADREC(DB_LAST_IDX); }, 48, 2},
      {"dummy has no buffers", [] { return DT_ADREC(DB_DUMMY); }, 48, 0},
      {"number out of range", [] { return DT_ADREC(40); }, 48, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No case expects -7, so a call that failed without setting isam_fil would be noticed.
    isam_fil = -7;
    EXPECT_EQ(c.add(), c.status);
    EXPECT_EQ(isam_fil, c.fil);
  }
  EXPECT_EQ(DATENT(DB_ADDRESS), 1);
  EXPECT_EQ(DATENT(DB_SCHEDULE), 1);
  EXPECT_EQ(ReadFile("kdb001.dat").size(), size001);
  // Key 4 did not keep an entry for the refused schedule add.
  ASSERT_EQ(DT_FSREC(DB_DATE1_IDX), 0);
  // Finding one entry and then the end shows that the value key 4 had accepted was taken out again
  // when key 5 refused.
  EXPECT_EQ(DT_NXREC(DB_DATE1_IDX), 101);
  EXPECT_EQ(WalkLast(), std::vector<std::string>{"Smith,Ann"});
}

TEST_F(DataRecordOps, StepsNeedACurrentRecordAndFollowTheKeyAsked) {
  EXPECT_EQ(DT_NXREC(DB_NAME1_IDX), 100);
  EXPECT_EQ(DT_PVREC(DB_DATE1_IDX), 100);
  EXPECT_EQ(isam_fil, DB_DATE1_IDX);
  ASSERT_EQ(AddEntry("03-01-92", "am", "0900", "Call", "Bob"), 0);
  ASSERT_EQ(AddEntry("01-01-92", "pm", "0100", "Call", "Cy"), 0);
  // Key 4 now runs Cy, Ann, Bob by date and key 5 runs Ann, Bob, Cy by name. The steps below start
  // at Cy, go back by name to Bob and Ann, then forward by date from Ann to Bob.
  ASSERT_EQ(AddEntry("02-01-92", "am", "0900", "Call", "Ann"), 0);
  // Read through key 4 (date order), then step along key 5 (name order).
  ASSERT_EQ(DT_FSREC(DB_DATE1_IDX), 0);
  EXPECT_STREQ(uc1[0].name, "Cy");
  ASSERT_EQ(DT_PVREC(DB_NAME1_IDX), 0);
  EXPECT_STREQ(uc1[0].name, "Bob");
  ASSERT_EQ(DT_PVREC(DB_NAME1_IDX), 0);
  EXPECT_STREQ(uc1[0].name, "Ann");
  EXPECT_EQ(DT_PVREC(DB_NAME1_IDX), 101);
  EXPECT_STREQ(uc1[0].name, "Ann");  // a failed read leaves the buffers
  ASSERT_EQ(DT_NXREC(DB_DATE1_IDX), 0);  // ... and the current record
  EXPECT_STREQ(uc1[0].name, "Bob");
  EXPECT_EQ(DT_NXREC(DB_DATE1_IDX), 101);
  EXPECT_EQ(DT_FSREC(DB_CLIENT_IDX), 101);  // empty key
  EXPECT_EQ(DT_FSREC(DB_CLIENTS), 48);       // data-file number for a read
}

TEST_F(DataRecordOps, FailedReadLeavesBuffersAndCurrentRecord) {
  ASSERT_EQ(AddPerson("Adams", "A"), 0);
  ASSERT_EQ(AddPerson("Brown", "B"), 0);
  ASSERT_EQ(DT_EQREC(DB_LAST_IDX, NameKey("Adams", "A").c_str()), 0);
  UC0 before0 = uc0[0], before1 = uc0[1];
  EXPECT_EQ(DT_EQREC(DB_LAST_IDX, NameKey("Nobody", "X").c_str()), 101);
  EXPECT_EQ(DT_FSSET(DB_LAST_IDX, "Z", 1), 101);
  EXPECT_EQ(std::memcmp(&before0, &uc0[0], sizeof(UC0)), 0);
  EXPECT_EQ(std::memcmp(&before1, &uc0[1], sizeof(UC0)), 0);
  // The step arrives at Brown, the record after Adams, so neither failed read moved the current
  // record.
  ASSERT_EQ(DT_NXREC(DB_LAST_IDX), 0);
  EXPECT_STREQ(uc0[0].last, "Brown");
}

TEST_F(DataRecordOps, ActiveSetRules) {
  ASSERT_EQ(AddClient("Acme", "Tools"), 0);
  ASSERT_EQ(AddClient("Apex", "Tiles"), 0);
  ASSERT_EQ(AddClient("Axis", "Tents"), 0);
  ASSERT_EQ(AddClient("Beta", "Toys"), 0);
  // A set on key 8 and a step asked on key 9.
  ASSERT_EQ(DT_FSSET(DB_CLIENT_IDX, "A", 1), 0);
  EXPECT_STREQ(uc2[0].client, "Acme");
  // Status 118 means there is no active set on the key asked. The refusal does not end the set on
  // key 8, which is stepped on below.
  EXPECT_EQ(DT_NXSET(DB_CLIDES_IDX), 118);
  EXPECT_EQ(isam_fil, DB_CLIDES_IDX);
  // Other reads and changes do not disturb the set.
  ASSERT_EQ(DT_FSREC(DB_CLIDES_IDX), 0);
  ASSERT_EQ(AddClient("Aaron", "Tea"), 0);  // sorts before the set's position
  // The set has a position of its own, apart from the current record. The add made Aaron current,
  // yet the step goes from Acme to Apex.
  ASSERT_EQ(DT_NXSET(DB_CLIENT_IDX), 0);
  EXPECT_STREQ(uc2[0].client, "Apex");
  ASSERT_EQ(DT_NXSET(DB_CLIENT_IDX), 0);
  EXPECT_STREQ(uc2[0].client, "Axis");
  // Past the last member: 101 again and again; the position stays on Axis.
  EXPECT_EQ(DT_NXSET(DB_CLIENT_IDX), 101);
  EXPECT_EQ(DT_NXSET(DB_CLIENT_IDX), 101);
  EXPECT_STREQ(uc2[0].client, "Axis");
  ASSERT_EQ(DT_PVSET(DB_CLIENT_IDX), 0);
  EXPECT_STREQ(uc2[0].client, "Apex");
  // A set that finds nothing leaves no set.
  EXPECT_EQ(DT_FSSET(DB_CLIENT_IDX, "Q", 1), 101);
  EXPECT_EQ(DT_NXSET(DB_CLIENT_IDX), 118);
  // The description key: prefix of "personnal".
  ASSERT_EQ(DT_FSSET(DB_CLIDES_IDX, "Ti", 2), 0);
  // Only "Tiles" begins with "Ti". The next description, "Tools", does not match, so the set ends
  // after one record.
  EXPECT_STREQ(uc2[0].client, "Apex");
  EXPECT_EQ(DT_NXSET(DB_CLIDES_IDX), 101);
  // A length beyond the key length counts as the whole key.
  std::string whole = KeyImage({{"Beta", 35}});
  ASSERT_EQ(DT_FSSET(DB_CLIENT_IDX, whole.c_str(), 500), 0);
  EXPECT_STREQ(uc2[0].client, "Beta");
  // Length 0: every record.
  ASSERT_EQ(DT_FSSET(DB_CLIENT_IDX, "", 0), 0);
  // Every value matches an empty prefix, so the set begins at the first record of the key, Aaron,
  // who was added last.
  EXPECT_STREQ(uc2[0].client, "Aaron");
}

TEST_F(DataRecordOps, RewriteAndDeleteActOnTheCurrentRecordNotOnBufferZero) {
  EXPECT_EQ(DT_RWREC(DB_ADDRESS), 100);
  EXPECT_EQ(DT_DLREC(DB_ADDRESS), 100);
  ASSERT_EQ(AddPerson("Adams", "A"), 0);
  ASSERT_EQ(AddPerson("Brown", "B"), 0);
  ASSERT_EQ(AddPerson("Clark", "C"), 0);
  ASSERT_EQ(DT_EQREC(DB_LAST_IDX, NameKey("Brown", "B").c_str()), 0);
  Set(uc0[0].last, "Zed");  // buffer 0 names another record
  choiceme = 3;
  dbme1();  // deletes Brown from file 1, then file 3 has no current record
  EXPECT_EQ(error, 100);
  ASSERT_EQ(g_alerts.size(), 1u);
  EXPECT_EQ(g_alerts[0], "\nUnable to delete record error=100 file number=3");
  // Brown is gone although buffer 0 said "Zed": the delete goes by the current record. The
  // deletion in file 1 also stands although the one in file 3 failed.
  EXPECT_EQ((WalkLast()), (std::vector<std::string>{"Adams,A", "Clark,C"}));

  // The deleted record's key values stay the position for the next step.
  ASSERT_EQ(DT_EQREC(DB_LAST_IDX, NameKey("Adams", "A").c_str()), 0);
  ASSERT_EQ(DT_DLREC(DB_ADDRESS), 0);
  EXPECT_EQ(DT_RWREC(DB_ADDRESS), 100);
  EXPECT_EQ(DT_DLREC(DB_ADDRESS), 100);
  // Adams is deleted and can be neither rewritten nor deleted again, but its key value still marks
  // the place, so the next record is Clark.
  ASSERT_EQ(DT_NXREC(DB_LAST_IDX), 0);
  EXPECT_STREQ(uc0[0].last, "Clark");

  // A rewrite keeps the record current and moves its key.
  Set(uc0[0].last, "Young");
  Set(uc0[0].city, "Paris");
  ASSERT_EQ(DT_RWREC(DB_ADDRESS), 0);
  // The old key value has to go when the new one comes in, or a search for Clark would still find
  // the record now called Young.
  EXPECT_EQ(DT_EQREC(DB_LAST_IDX, NameKey("Clark", "C").c_str()), 101);
  ASSERT_EQ(DT_EQREC(DB_LAST_IDX, NameKey("Young", "C").c_str()), 0);
  EXPECT_STREQ(uc0[0].city, "Paris");
  EXPECT_EQ(DATENT(DB_ADDRESS), 1);
}

TEST_F(DataRecordOps, RefusedRewriteRestoresKeysAndKeepsTheStoredRecord) {
  ASSERT_EQ(AddPerson("Adams", "A", "Rome"), 0);
  ASSERT_EQ(AddPerson("Brown", "B", "Oslo"), 0);
  ASSERT_EQ(DT_EQREC(DB_LAST_IDX, NameKey("Brown", "B").c_str()), 0);
  // Gives Brown's record the name of Adams, so the rewrite collides with another record in key 2.
  Set(uc0[0].last, "Adams");
  Set(uc0[0].first, "A");
  Set(uc0[0].city, "Lima");
  EXPECT_EQ(DT_RWREC(DB_ADDRESS), 2);
  EXPECT_EQ(isam_fil, DB_LAST_IDX);
  EXPECT_STREQ(uc0[2].city, "Lima");  // buffer 2: as the window filled it
  // Brown must still be found under its old name and with its old city, so the refused rewrite
  // changed neither the key nor the stored record.
  ASSERT_EQ(DT_EQREC(DB_LAST_IDX, NameKey("Brown", "B").c_str()), 0);
  EXPECT_STREQ(uc0[0].city, "Oslo");
  ASSERT_EQ(DT_EQREC(DB_LAST_IDX, NameKey("Adams", "A").c_str()), 0);
  EXPECT_STREQ(uc0[0].city, "Rome");
  Set(uc0[0].last, "\xFF");
  // A rewrite answers a first byte of 0xFF with 1265, where an add answers with 114. The record
  // stays under its old key, as the next read shows.
  EXPECT_EQ(DT_RWREC(DB_ADDRESS), 1265);
  EXPECT_EQ(DT_EQREC(DB_LAST_IDX, NameKey("Adams", "A").c_str()), 0);
}

TEST_F(DataRecordOps, KeysCompareAsUnsignedBytesAndDanaIgnoresTheYear) {
  ASSERT_EQ(AddPerson("Zoe", "A"), 0);
  ASSERT_EQ(AddPerson("\xC9mile", "A"), 0);  // code 201
  ASSERT_EQ(AddPerson("adams", "A"), 0);
  ASSERT_EQ(AddPerson("Adams", "A"), 0);
  // By code Z is 90, a is 97 and the accented letter 201. Compared as signed characters the last
  // would be -55 and sort first.
  EXPECT_EQ((WalkLast()),
            (std::vector<std::string>{"Adams,A", "Zoe,A", "adams,A", "\xC9mile,A"}));

  ASSERT_EQ(AddEntry("12-31-91", "am", "0100", "Call", "Ann"), 0);
  ASSERT_EQ(AddEntry("01-05-92", "am", "0100", "Call", "Ann"), 0);
  ASSERT_EQ(AddEntry("01-05-92", "pm", "0100", "Call", "Ann"), 0);
  ASSERT_EQ(AddEntry("01-05-92", "am", "1230", "Call", "Ann"), 0);
  std::vector<std::string> order;
  for (int st = DT_FSREC(DB_DANA1_IDX); st == 0; st = DT_NXREC(DB_DANA1_IDX))
    order.push_back(std::string(uc1[0].date1) + uc1[0].ampm + uc1[0].time1);
  // Key 6 takes just the month and day, so 12-31-91 comes last although its year is the earliest.
  // Am/pm stands before the time, so am 1230 sorts before pm 0100; the times compare as text,
  // which puts 0100 before 1230.
  EXPECT_EQ(order, (std::vector<std::string>{"01-05-92am0100", "01-05-92am1230",
                                             "01-05-92pm0100", "12-31-91am0100"}));
}

TEST_F(DataRecordOps, DbmeAddFailureShowsTheAlertAndStopsBeforeTheScheduleFile) {
  ASSERT_EQ(AddPerson("Smith", "Ann"), 0);
  std::memset(&uc0[0], 0, sizeof(UC0));
  Set(uc0[0].last, "Smith");
  Set(uc0[0].first, "Ann");
  // A complete schedule entry is ready in buffer 0, so the count of 0 below shows that dbme1
  // stopped after the refused address and not that it had nothing to add.
  std::memset(&uc1[0], 0, sizeof(UC1));
  Set(uc1[0].date1, "01-01-92");
  Set(uc1[0].name, "Smith Ann");
  choiceme = 1;
  dbme1();
  EXPECT_EQ(error, 2);
  ASSERT_EQ(g_alerts.size(), 1u);
  EXPECT_EQ(g_alerts[0], "\nUnable to add record error=2 file number=2\nAn address-book entry with this name exists already.");
  EXPECT_EQ(DATENT(DB_SCHEDULE), 0);

  struct Case {
    void (*op)();
    int mode;
    const char* alert;
  };
  // Nothing has been added to or read from these three files, so each call meets status 100. The
  // wording follows choiceme, 2 for edit and 3 for delete, and the file number follows the
  // function.
  const Case cases[] = {
      {dbme5, 2, "\nUnable to edit record error=100 file number=7"},
      {dbme6, 3, "\nUnable to delete record error=100 file number=10"},
      {dbme8, 2, "\nUnable to edit record error=100 file number=3"},
  };
  for (const Case& c : cases) {
    g_alerts.clear();
    choiceme = c.mode;
    c.op();
    ASSERT_EQ(g_alerts.size(), 1u);
    EXPECT_EQ(g_alerts[0], c.alert);
  }
  g_alerts.clear();
  choiceme = 4;  // any other mode does nothing
  // No status here is -1, so finding it afterwards shows that dbme8 did not touch error in this
  // mode.
  error = -1;
  dbme8();
  EXPECT_TRUE(g_alerts.empty());
  EXPECT_EQ(error, -1);

  // A good add through dbme1 stores both records.
  std::memset(&uc0[0], 0, sizeof(UC0));
  // The test fills only the address buffer again; the schedule entry set up before the refused add
  // is the one stored now.
  Set(uc0[0].last, "Jones");
  choiceme = 1;
  dbme1();
  EXPECT_EQ(error, 0);
  EXPECT_EQ(DATENT(DB_ADDRESS), 2);
  EXPECT_EQ(DATENT(DB_SCHEDULE), 1);
}

TEST_F(DataRecordOps, DatentCountsAndRefusesKeys) {
  ASSERT_EQ(AddPerson("A", "A"), 0);
  ASSERT_EQ(AddPerson("B", "B"), 0);
  EXPECT_EQ(DATENT(DB_ADDRESS), 2);
  // A count of 0 is also what a refused number gives, so a caller has to look at isam_err to tell
  // it from an empty file.
  EXPECT_EQ(DATENT(DB_LAST_IDX), 0);
  EXPECT_EQ(isam_err, 48);
  EXPECT_EQ(isam_fil, DB_LAST_IDX);
}

// Needs no store, so it runs without the fixture.
TEST(DataDateCheck, DTdateinAcceptsExactlyTheLegalDates) {
  struct Case {
    int y, m, d;
    bool ok;
  } cases[] = {
      {92, 1, 31, true},  {92, 4, 31, false}, {92, 2, 29, true},  {93, 2, 29, false},
      {0, 2, 29, true},   {0, 2, 30, false},  {93, 2, 28, true},  {92, 13, 1, false},
      {92, 0, 1, false},  {92, 12, 31, true}, {92, 12, 32, false}, {92, 6, 0, true},
      {92, 6, -3, true},  {99, 11, 30, true}, {99, 11, 31, false}, {1900, 2, 29, false},
      {2000, 2, 29, true},
  };
  for (const Case& c : cases) {
    // DTdatein returns 0 for a date it refuses, and otherwise a day number. Year 0 has a February
    // 29 and 1900 has none, so 0 is not taken as 1900.
    int32_t n = DTdatein(c.y, c.m, c.d);
    EXPECT_EQ(n != 0, c.ok) << c.m << "-" << c.d << "-" << c.y;
  }
  // From February 28 to March 1 is two days in 1992 because February 29 lies between. The same
  // leap day makes the year 366 days long in the next check.
  EXPECT_EQ(DTdatein(92, 3, 1) - DTdatein(92, 2, 28), 2);  // a day number
  EXPECT_EQ(DTdatein(93, 1, 1) - DTdatein(92, 1, 1), 366);
}

}  // namespace
}  // namespace datatest
