// The import parsers on the shapes real files have: phone and mail
// program vCards (2.1 quoted-printable, folded 3.0 with groups and
// parameters, 4.0 with FN only and a birthday without a year), calendars
// with time zones, UTC, all-day and recurring events, and CSV files in
// another column order with quoted fields.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/interop/import.h"
#include "tools/interop/text.h"

namespace interop {
namespace {

std::string Get(const ParsedRecord& r, const std::string& name) {
  for (const auto& [n, v] : r.fields)
    if (n == name) return v;
  return "<none>";
}

// Holds bare pointers, so both members must point to text that outlives the check, as string
// literals do.
struct Expect {
  const char* field;
  const char* value;
};

// Checks just the fields listed in want; others in the record are not looked at, so a surplus
// field does not fail a test. EXPECT_EQ rather than ASSERT_EQ lets one run show all wrong fields,
// with the field name printed beside the mismatch.
void ExpectFields(const ParsedRecord& r, std::initializer_list<Expect> want) {
  for (const Expect& e : want) EXPECT_EQ(Get(r, e.field), e.value) << e.field;
}

// Only well-formed UTF-8 is taken as UTF-8: an overlong form of a letter
// or a surrogate is refused, not read as the character it spells.
TEST(Utf8Text, OnlyWellFormedSequencesAreRead) {
  struct Case {
    const char* bytes;
    bool valid;
    const char* latin1;  // nullptr: not ISO 8859-1 text
  } cases[] = {
      {"M\xC3\xBCller", true, "M\xFCller"},
      {"\xEF\xBB\xBFok", true, "ok"},
      {"\xE2\x82\xAC", true, nullptr},       // the euro sign: UTF-8, not 8859-1
      {"\xC1\x81", false, nullptr},           // overlong 'A' in two bytes
      {"\xE0\x81\x81", false, nullptr},      // overlong 'A' in three bytes
      {"\xF0\x80\x81\x81", false, nullptr},  // overlong 'A' in four bytes
      {"\xED\xA0\x80", false, nullptr},      // a surrogate
      {"\xC3", false, nullptr},               // cut short
  };
  // Worked example: C3 BC decodes to U+00FC, which fits in one byte and comes out as FC. E2 82 AC
  // is U+20AC, above FF, so it is valid UTF-8 and still refused by the conversion. The row that
  // starts with EF BB BF expects the byte order mark to be dropped from the output.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(ValidUtf8(c.bytes), c.valid);
    std::string out;
    EXPECT_EQ(Utf8ToLatin1(c.bytes, &out), c.latin1 != nullptr);
    // The output is compared just for a successful conversion; what a refused one leaves in out is
    // not pinned down.
    if (c.latin1) EXPECT_EQ(out, c.latin1);
  }
}

// The rows pin down choices between competing lines as well as decoding. A home address wins over
// a work address that comes first, and a fax number is passed over for the telephone. =FC under
// ISO-8859-1 becomes C3 BC, and =0A followed by a trailing = gives a line feed and then joins the
// next line. Unfolding removes the line break and one space, so "+1 555" and "0100" meet as "+1
// 5550100". A birthday with a time and Z keeps its written date.
TEST(VCardImport, ReadsWhatPhonesAndMailProgramsWrite) {
  struct Case {
    const char* name;
    const char* text;
    // The list does not own its elements. Initialising the table in place keeps them alive as long
    // as the table, so a row should not be copied out to outlive it. Where a \x escape in these
    // strings is followed by a letter such as e, the literal is split in two, because e is a hex
    // digit and would be taken into the escape.
    std::initializer_list<Expect> want;
    // nullptr means the notes of the record are not compared, not that there must be none.
    const char* note;
  } cases[] = {
      {"2.1 quoted-printable in ISO 8859-1 with a soft line break",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;J=FCrgen\r\n"
       "TEL;HOME;VOICE:+49 221 1\r\nNOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Stra=C3=9Fe=0A=\r\n"
       "second line\r\nEND:VCARD\r\n",
       {{"last", "M\xC3\xBCller"}, {"first", "J\xC3\xBCrgen"}, {"telephone", "+49 221 1"},
        {"comment", "Stra\xC3\x9F" "e\nsecond line"}, {"birthdate", "mm-dd-yy"}},
       nullptr},
      {"3.0 folded, grouped, repeated TYPE parameters, the home address preferred",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;John;;;\r\nFN:John Doe\r\n"
       "item1.TEL;type=CELL;type=pref:+1 555\r\n 0100\r\nitem1.X-ABLabel:mobile\r\n"
       "ADR;TYPE=WORK:;;1 Main St;Town;CA;90001;USA\r\n"
       "ADR;TYPE=\"HOME,POSTAL\":;Apt 2;5 Elm St;Village;NY;10001;USA\r\n"
       "BDAY:1970-01-31\r\nNOTE:a\\, b\\; c\\nd\\\\\r\nEND:VCARD\r\n",
       {{"last", "Doe"}, {"first", "John"}, {"telephone", "+1 5550100"}, {"street1", "5 Elm St"},
        {"street2", "Apt 2"}, {"city", "Village"}, {"state", "NY"}, {"zip", "10001"},
        {"country", "USA"}, {"birthdate", "01-31-70"}, {"comment", "a, b; c\nd\\"}},
       nullptr},
      {"4.0 with FN only, a tel: URI and a birthday without a year; LF and a BOM",
       "\xEF\xBB\xBF" "BEGIN:VCARD\nVERSION:4.0\nFN:Ada King Lovelace\nBDAY:--1210\n"
       "TEL;VALUE=uri;TYPE=\"voice,home\":tel:+44-20-1\nEND:VCARD\n",
       {{"last", "Lovelace"}, {"first", "Ada King"}, {"telephone", "+44-20-1"}, {"birthdate", "12-10-00"}},
       "birthday without a year: stored with the year 00"},
      {"a date-time birthday and a fax that is not the telephone",
       "BEGIN:VCARD\nVERSION:3.0\nN:Roe;Jane\nTEL;TYPE=FAX:111\nTEL;TYPE=WORK:222\n"
       "BDAY:19851103T000000Z\nEND:VCARD\n",
       {{"telephone", "222"}, {"birthdate", "11-03-85"}},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParseResult r = ParseVCards(c.text, "address");
    // ASSERT, because records[0] is read below. A failure here leaves the whole test, so later
    // rows do not run.
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_TRUE(r.refused.empty());
    ExpectFields(r.records[0], c.want);
    if (c.note != nullptr) EXPECT_EQ(r.records[0].notes, std::vector<std::string>{c.note});
  }
}

// One bad card must not cost the others: of four cards the third is stored and three are refused,
// in file order. Card numbers count refused cards too, and the line is that of BEGIN. Cards 1 and
// 2 have four lines each and card 3 has five, so card 4 starts at 4 + 4 + 5 + 1 = 14.
TEST(VCardImport, RefusesCardsItCannotPlaceAndReadsTheRest) {
  ParseResult r = ParseVCards(
      "BEGIN:VCARD\nVERSION:3.0\nORG:Acme\nEND:VCARD\n"   // card 1: no name
      "BEGIN:VCARD\nVERSION:3.0\nFN:Cher\nEND:VCARD\n"    // card 2: one name only
      "BEGIN:VCARD\nVERSION:3.0\nN:Poe;Edgar\nBDAY:1809-02-30\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:3.0\nN:Cut;Off\n",            // card 4: no END
      "address");
  ASSERT_EQ(r.records.size(), 1u);
  // A birthday that is no real date does not refuse the card. The field gets the same placeholder
  // as a card without BDAY, and the note carries the text that was dropped.
  ExpectFields(r.records[0], {{"last", "Poe"}, {"birthdate", "mm-dd-yy"}});
  EXPECT_EQ(r.records[0].notes, std::vector<std::string>{"birthday '1809-02-30' is not a date: left out"});
  ASSERT_EQ(r.refused.size(), 3u);
  EXPECT_EQ(r.refused[0].where, "card 1 (line 1)");
  EXPECT_EQ(r.refused[0].why, "no name (N or FN)");
  EXPECT_EQ(r.refused[1].where, "card 2 (line 5)");
  EXPECT_EQ(r.refused[1].why, "the address book needs a last and a first name");
  EXPECT_EQ(r.refused[2].where, "card 4 (line 14)");
  EXPECT_EQ(r.refused[2].why, "the file ends before END:VCARD");
}

// Cards are joined by the first component of ORG, so "Acme;Sales" and "Acme" are one client. Bob's
// card comes first but asks for place 2 with its contact property, which leaves place 1 to Ann.
// The third Acme card finds both places taken and is refused, as is the card without ORG.
TEST(VCardImport, GathersTheContactsOfOneClient) {
  ParseResult r = ParseVCards(
      "BEGIN:VCARD\nFN:Bob Two\nORG:Acme;Sales\nX-ORVALIS-CONTACT:2\nEND:VCARD\n"
      "BEGIN:VCARD\nFN:Ann One\nORG:Acme\nTITLE:Buyer\nTEL;TYPE=WORK:1\nTEL;TYPE=FAX:2\n"
      "TEL;TYPE=HOME:3\nNOTE:Hardware\nBDAY:1980-07-04\nEND:VCARD\n"
      "BEGIN:VCARD\nFN:Cy Three\nORG:Acme\nEND:VCARD\n"
      "BEGIN:VCARD\nFN:No Org\nEND:VCARD\n",
      "clients");
  ASSERT_EQ(r.records.size(), 1u);
  // The numbered fields belong to one contact person, while telephone, fax and the remark belong
  // to the client; here they are filled from Ann's card, the second in the file.
  ExpectFields(r.records[0], {{"client", "Acme"}, {"person1", "Ann One"}, {"position1", "Buyer"},
                              {"birthdate1", "07-04-80"}, {"person2", "Bob Two"},
                              {"birthdate2", "mm-dd-yy"}, {"home1", "3"}, {"telephone", "1"}, {"fax", "2"},
                              {"personnal", "Hardware"}});
  ASSERT_EQ(r.refused.size(), 2u);
  EXPECT_EQ(r.refused[0].why, "the client 'Acme' has two contact persons already");
  EXPECT_EQ(r.refused[1].why, "no organisation (ORG) to name the client");
}

// A backslash normally escapes the character after it; at the end of a value there is none, so it
// must stay as text and the parser must not read past the end. The same card goes through both
// kinds because N is checked in one, ORG in the other and ADR in both. In the source, \\\n is one
// backslash and then the line end.
TEST(VCardImport, ValueEndingInABackslashKeepsItAsALiteral) {
  const char* card =
      "BEGIN:VCARD\nVERSION:3.0\nN:Ende;Eva\\\nFN:Eva\nORG:Acme\\\n"
      "ADR:;;1 Main St;Springfield\\\nEND:VCARD\n";
  ParseResult a = ParseVCards(card, "address");
  ASSERT_EQ(a.records.size(), 1u);
  ExpectFields(a.records[0], {{"last", "Ende"}, {"first", "Eva\\"}, {"street1", "1 Main St"},
                              {"city", "Springfield\\"}});
  ParseResult c = ParseVCards(card, "clients");
  ASSERT_EQ(c.records.size(), 1u);
  ExpectFields(c.records[0], {{"client", "Acme\\"}, {"city", "Springfield\\"}});
  // A lone backslash as the whole value.
  ParseResult lone = ParseVCards("BEGIN:VCARD\nORG:\\\nFN:X Y\nEND:VCARD\n", "clients");
  ASSERT_EQ(lone.records.size(), 1u);
  ExpectFields(lone.records[0], {{"client", "\\"}});
}

// Worked times for Berlin in winter, one hour ahead of UTC: 09:00 in New York is 14:00 UTC and so
// 03:00 pm; 08:00Z is 09:00 am; a to-do due at 12:00Z is 01:00 pm. The completed to-do has done
// "2" and its completion day in when. The yearly birthday stays one entry with its own year, and a
// second calendar in the same text is read as well, although its lines end in LF.
TEST(CalendarImport, TakesTimesIntoTheLocalZone) {
  const char* text =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
      "BEGIN:VEVENT\r\nUID:1\r\nDTSTART;TZID=America/New_York:20261222T090000\r\nSUMMARY:Call NY\r\n"
      "CATEGORIES:work,call\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:2\r\nDTSTART:20261222T080000Z\r\nSUMMARY:UTC\r\nLOCATION:Room 1\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:3\r\nDTSTART;VALUE=DATE:20261224\r\nSUMMARY:Holiday\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:4\r\nDTSTART;VALUE=DATE:19800704\r\nRRULE:FREQ=YEARLY\r\n"
      "SUMMARY:Jane\r\nCATEGORIES:Social\r\nCOMMENT:Birthday !!!\r\nEND:VEVENT\r\n"
      "BEGIN:VTODO\r\nUID:5\r\nDUE:20261221T120000Z\r\nSTATUS:COMPLETED\r\n"
      "COMPLETED:20261220T100000Z\r\nSUMMARY:Report\r\nEND:VTODO\r\n"
      "BEGIN:VEVENT\r\nUID:6\r\nSUMMARY:No start\r\nEND:VEVENT\r\n"
      "BEGIN:VJOURNAL\r\nUID:7\r\nDTSTART:20261220T101500\r\nSUMMARY:Acme\r\nEND:VJOURNAL\r\n"
      "END:VCALENDAR\r\n"
      "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:8\nDTSTART:20270102T163000\n"
      "SUMMARY:Second calendar\nEND:VEVENT\nEND:VCALENDAR\n";
  ParseResult r = ParseCalendar(text, "schedule", "Europe/Berlin");
  // Four dated events, the to-do and the event of the second calendar. The event without a start
  // is refused, and the journal entry is neither stored nor refused here.
  ASSERT_EQ(r.records.size(), 6u);
  struct Row {
    const char *date, *ampm, *time, *mode, *name, *done, *when, *desc;
  } rows[] = {
      {"12-22-26", "pm", "0300", "Call", "Call NY", "1", "", ""},
      {"12-22-26", "am", "0900", "Appointment", "UTC", "1", "", "Room 1"},
      {"12-24-26", "am", "0000", "Appointment", "Holiday", "1", "", ""},
      {"07-04-80", "am", "0000", "Social", "Jane", "1", "", "Birthday !!!"},
      {"12-21-26", "pm", "0100", "to-do", "Report", "2", "12-20-26", ""},
      {"01-02-27", "pm", "0430", "Appointment", "Second calendar", "1", "", ""},
  };
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(rows[i].name);
    // LOCATION fills desc for one entry and COMMENT for another. The category decides mode without
    // regard to case: "work,call" gives "Call", and entries without a category become
    // "Appointment".
    ExpectFields(r.records[i], {{"date1", rows[i].date}, {"ampm", rows[i].ampm}, {"time1", rows[i].time},
                                {"mode", rows[i].mode}, {"name", rows[i].name}, {"done", rows[i].done},
                                {"when", rows[i].when}, {"desc", rows[i].desc}, {"other", "1"}});
  }
  ASSERT_EQ(r.refused.size(), 1u);
  // The number is the place among the entries of the file, counting to-dos, and the summary is
  // added so that a user can find the entry.
  EXPECT_EQ(r.refused[0].where, "entry 6 ('No start')");

  // The same text read as comments yields just the journal entry. Its start has no Z and no TZID,
  // so 10:15 is taken as local time and not shifted.
  ParseResult j = ParseCalendar(text, "comments", "Europe/Berlin");
  ASSERT_EQ(j.records.size(), 1u);
  ExpectFields(j.records[0], {{"comname", "Acme"}, {"comdate1", "12-20-26"}, {"comampm", "am"},
                              {"comtime1", "1015"}, {"commode", "Other"}});
}

// Everything a card holds beyond the fields is named, at the card it
// came from; a later card of a client keeps only what equals the client's.
TEST(VCardImport, NamesWhatTheStoreCannotKeep) {
  // The first row shows what counts as lost: the cell number is stored and the work number named,
  // two EMAIL lines are counted as "x2", and a street of three lines loses the third, as there are
  // two street fields. The second row shows that PRODID, REV and an FN that agrees with N are not
  // reported. In the third, Bob's work number 1 equals the client's and goes unmentioned, while 9
  // is named.
  struct Case {
    const char* name;
    const char* kind;
    const char* text;
    std::vector<std::pair<std::string, std::string>> lost;  // where, NotKeptText
  } cases[] = {
      {"a phone's card", "address",
       "BEGIN:VCARD\nVERSION:3.0\nUID:abc\nN:Doe;John;Q.;Dr.;\nFN:John Doe\nNICKNAME:Jo\n"
       "EMAIL;TYPE=home:j@example.org\nEMAIL:w@example.org\nURL:http://example.org\n"
       "PHOTO;ENCODING=b;TYPE=JPEG:AAAA\nTEL;TYPE=cell:1\nTEL;TYPE=work:2\n"
       "ADR;TYPE=home:;;1 Main St\\nBuilding 2\\nFloor 3;Town;;;\nEND:VCARD\n",
       {{"card 1 (line 1)", "NICKNAME, EMAIL x2, URL, PHOTO, TEL;TYPE=work, N additional names, N prefix, "
                            "ADR street line 3"}}},
      {"everything kept", "address",
       "BEGIN:VCARD\nVERSION:4.0\nPRODID:x\nREV:2026\nN:Roe;Jane;;;\nFN:Jane Roe\nTEL:1\nNOTE:n\nEND:VCARD\n",
       {}},
      {"two cards of one organisation", "clients",
       "BEGIN:VCARD\nFN:Ann One\nORG:Acme\nTEL;TYPE=work:1\nTEL;TYPE=fax:2\nADR;TYPE=work:;;1 Way;City;;;\n"
       "END:VCARD\n"
       "BEGIN:VCARD\nFN:Bob Two\nORG:Acme;Sales\nTEL;TYPE=work:1\nTEL;TYPE=work:9\nTEL;TYPE=fax:8\n"
       "ADR;TYPE=work:;;2 Road;Town;;;\nEMAIL:b@acme\nEND:VCARD\n",
       {{"card 2 (line 8)", "TEL;TYPE=work, TEL;TYPE=fax, ADR;TYPE=work, EMAIL, ORG unit"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParseResult r = ParseVCards(c.text, c.kind);
    ASSERT_EQ(r.records.size(), 1u);
    std::vector<std::pair<std::string, std::string>> lost;
    for (const NotKept& k : r.records[0].not_kept) lost.emplace_back(k.where, NotKeptText(k.properties));
    // Compares place, text and order together; for a record that lost nothing, both lists must be
    // empty.
    EXPECT_EQ(lost, c.lost);
  }
}

// A file in ISO 8859-1 (as vCard 2.1 files of old phones are) with no
// CHARSET is read as such, and said so.
TEST(VCardImport, ReadsTextThatIsNotUtf8AsLatin1) {
  // Byte 80 tells the two encodings apart: in Windows-1252 it is the euro sign, U+20AC, stored as
  // E2 82 AC, while in strict ISO 8859-1 it is a control character.
  ParseResult r = ParseVCards("BEGIN:VCARD\r\nVERSION:2.1\r\nN:M\xFCller;J\xFCrgen\r\n"
                              "ADR;HOME:;;Stra\xDF" "e 1;K\xF6ln;;;\r\nNOTE:\x80 5\r\nEND:VCARD\r\n",
                              "address");
  ASSERT_EQ(r.records.size(), 1u);
  ExpectFields(r.records[0], {{"last", "M\xC3\xBCller"}, {"first", "J\xC3\xBCrgen"},
                              {"street1", "Stra\xC3\x9F" "e 1"}, {"city", "K\xC3\xB6ln"},
                              {"comment", "\xE2\x82\xAC 5"}});
  // The remark is on the whole result, not on a record, since the encoding concerns the text of
  // the file.
  EXPECT_EQ(r.notes, std::vector<std::string>{"text that is not UTF-8 was read as ISO 8859-1 (Windows-1252)"});
}

std::vector<std::string> Column(const ParseResult& r, const char* field) {
  std::vector<std::string> out;
  for (const ParsedRecord& rec : r.records) out.push_back(Get(rec, field));
  return out;
}

// The body must hold complete components and end with its own line break, because END:VCALENDAR is
// appended directly to it.
std::string Calendar(const std::string& body) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + body + "END:VCALENDAR\r\n";
}

// Midnight and noon are the edges: 00:30 is am 1230, 12:30 is pm 1230 and 00:00 is am 1200. That
// leaves 0000, which no 12-hour clock shows, to mark an all-day entry. On 28 March 2027 Berlin
// clocks jump from 02:00 to 03:00, so 02:30 has no UTC equivalent. It is kept as written even for
// an import into New York, where a real Berlin time would be converted.
TEST(CalendarImport, TimesOnTheTwelveHourClock) {
  struct Case {
    const char* start;
    const char* zone;  // of the import
    const char *date, *ampm, *time;
    const char* note;
  } cases[] = {
      {"DTSTART:20270102T003000", "Europe/Berlin", "01-02-27", "am", "1230", nullptr},
      {"DTSTART:20270102T123000", "Europe/Berlin", "01-02-27", "pm", "1230", nullptr},
      {"DTSTART:20270102T000000", "Europe/Berlin", "01-02-27", "am", "1200", nullptr},
      {"DTSTART:20270102T235900", "Europe/Berlin", "01-02-27", "pm", "1159", nullptr},
      {"DTSTART;VALUE=DATE:20270102", "Europe/Berlin", "01-02-27", "am", "0000", nullptr},
      {"DTSTART:20270102T093000Z", "Etc/UTC", "01-02-27", "am", "0930", nullptr},
      {"DTSTART:20270102T093000Z", "Zulu", "01-02-27", "am", "0930", nullptr},
      {"DTSTART;TZID=Europe/Berlin:20270328T023000", "Europe/Berlin", "03-28-27", "am", "0230",
       "the time 02:30 of 03-28-27 does not exist in Europe/Berlin (the clocks go forward): stored as written"},
      {"DTSTART;TZID=Europe/Berlin:20270328T023000", "America/New_York", "03-28-27", "am", "0230",
       "the time 02:30 of 03-28-27 does not exist in Europe/Berlin (the clocks go forward): stored as written"},
      {"DTSTART:20270328T023000", "Europe/Berlin", "03-28-27", "am", "0230",
       "the time 02:30 of 03-28-27 does not exist in Europe/Berlin (the clocks go forward): stored as written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " in " + c.zone);
    ParseResult r = ParseCalendar(Calendar(std::string("BEGIN:VEVENT\r\nUID:1\r\n") + c.start +
                                           "\r\nSUMMARY:X\r\nEND:VEVENT\r\n"),
                                  "schedule", c.zone);
    ASSERT_EQ(r.records.size(), 1u);
    ExpectFields(r.records[0], {{"date1", c.date}, {"ampm", c.ampm}, {"time1", c.time}});
    // Here a null note means that the record must have no notes at all, unlike in the vCard table
    // above, where it skips the check.
    EXPECT_EQ(r.records[0].notes, c.note ? std::vector<std::string>{c.note} : std::vector<std::string>{});
  }
}

// In the monthly row the rule gives the first of January to May, with the UNTIL day included.
// February is excepted, March moved and April cancelled, which leaves 2 entries and 3 exceptions.
// The moved one is a record of its own, so the count is 3, and it comes after the expanded ones.
TEST(CalendarImport, ExpandsRecurrencesWithTheirExceptions) {
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> dates;  // empty: only the count is checked
    size_t count;
    // What the single remark on the first record must say; nullptr means there must be no remark.
    const char* said;
  } cases[] = {
      {"weekly, nine times",
       "BEGIN:VEVENT\r\nUID:w\r\nDTSTART:20270104T090000\r\nRRULE:FREQ=WEEKLY;COUNT=9\r\nSUMMARY:Gym\r\nEND:VEVENT\r\n",
       {}, 9, "weekly, expanded to 9 entries"},
      {"open-ended, up to the end of next year",
       "BEGIN:VEVENT\r\nUID:w\r\nDTSTART:20270104T090000\r\nRRULE:FREQ=WEEKLY\r\nSUMMARY:Gym\r\nEND:VEVENT\r\n",
       {}, 104, "weekly, expanded to 104 entries through 12-31-28"},
      {"until a day, one date excepted, one moved, one cancelled",
       "BEGIN:VEVENT\r\nUID:m\r\nDTSTART;VALUE=DATE:20270101\r\nRRULE:FREQ=MONTHLY;UNTIL=20270501\r\n"
       "EXDATE;VALUE=DATE:20270201\r\nSUMMARY:Rent\r\nEND:VEVENT\r\n"
       "BEGIN:VEVENT\r\nUID:m\r\nRECURRENCE-ID;VALUE=DATE:20270301\r\nDTSTART;VALUE=DATE:20270303\r\n"
       "SUMMARY:Rent\r\nEND:VEVENT\r\n"
       "BEGIN:VEVENT\r\nUID:m\r\nRECURRENCE-ID;VALUE=DATE:20270401\r\nDTSTART;VALUE=DATE:20270401\r\n"
       "STATUS:CANCELLED\r\nSUMMARY:Rent\r\nEND:VEVENT\r\n",
       {"01-01-27", "05-01-27", "03-03-27"}, 3, "monthly, expanded to 2 entries (3 excepted)"},
      {"a birthday entry stays one",
       "BEGIN:VEVENT\r\nUID:b\r\nDTSTART;VALUE=DATE:19620315\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:M\r\n"
       "CATEGORIES:Social\r\nCOMMENT:Birthday !!!\r\nEND:VEVENT\r\n",
       {"03-15-62"}, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The year passed in sets where open-ended rules stop, the end of the following year, and so
    // keeps the counts independent of the day the test runs. From 4 January 2027 to 31 December
    // 2028 are 727 days: 103 full weeks after the first entry, so 104 entries.
    ParseResult r = ParseCalendar(Calendar(c.body), "schedule", "Europe/Berlin", 2027);
    EXPECT_EQ(r.records.size(), c.count);
    if (!c.dates.empty()) EXPECT_EQ(Column(r, "date1"), c.dates);
    ASSERT_FALSE(r.records.empty());
    std::vector<Remark> want;
    const std::vector<Remark>& got = r.records[0].remarks;
    if (c.said == nullptr) {
      EXPECT_TRUE(got.empty());
    } else {
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].text, c.said);
      // The place in the remark has to be the start of the place in the record, so the record may
      // add detail to it.
      EXPECT_EQ(got[0].where, r.records[0].where.substr(0, got[0].where.size()));
    }
  }
  // A rule without end, every second: bounded all the same.
  ParseResult storm = ParseCalendar(
      Calendar("BEGIN:VEVENT\r\nUID:s\r\nDTSTART:20270104T090000Z\r\nRRULE:FREQ=SECONDLY\r\nSUMMARY:S\r\nEND:VEVENT\r\n"),
      "schedule", "UTC", 2027);
  // Seconds through the end of 2028 would give over 62 million records; the expansion stops at
  // 10000.
  EXPECT_EQ(storm.records.size(), 10000u);
}

// Entry 1 has both COMMENT and LOCATION; desc takes the comment, so the location is reported as
// lost, although it would fill desc on its own. One of two categories becomes the mode and the
// property is still named. The alarm is named as a block, without its inner lines. UID and DTSTAMP
// are not reported.
TEST(CalendarImport, NamesWhatTheStoreCannotKeep) {
  ParseResult r = ParseCalendar(
      Calendar("BEGIN:VEVENT\r\nUID:1\r\nDTSTAMP:20270101T000000Z\r\nDTSTART:20270104T090000\r\n"
               "DTEND:20270104T100000\r\nSUMMARY:Talk\r\nLOCATION:Room 1\r\nCOMMENT:Short\r\n"
               "ATTENDEE:mailto:a@x\r\nATTENDEE:mailto:b@x\r\nCATEGORIES:Meeting,Work\r\n"
               "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:2\r\nDTSTART;VALUE=DATE:20270105\r\nDTEND;VALUE=DATE:20270106\r\n"
               "SUMMARY:Holiday\r\nTRANSP:TRANSPARENT\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:3\r\nDTSTART;VALUE=DATE:20270105\r\nDURATION:P3D\r\nSUMMARY:Trip\r\nEND:VEVENT\r\n"),
      "schedule", "Europe/Berlin");
  ASSERT_EQ(r.records.size(), 3u);
  ExpectFields(r.records[0], {{"desc", "Short"}, {"mode", "Meeting"}});
  ASSERT_EQ(r.records[0].not_kept.size(), 1u);
  EXPECT_EQ(r.records[0].not_kept[0].where, "entry 1 ('Talk')");
  EXPECT_EQ(NotKeptText(r.records[0].not_kept[0].properties), "DTEND, LOCATION, ATTENDEE x2, CATEGORIES, VALARM");
  // An all-day DTEND is exclusive, so 5 to 6 January is the single day already stored and nothing
  // is lost. The three-day DURATION of the next entry does lose something and is named.
  EXPECT_TRUE(r.records[1].not_kept.empty());
  ASSERT_EQ(r.records[2].not_kept.size(), 1u);
  EXPECT_EQ(NotKeptText(r.records[2].not_kept[0].properties), "DURATION");
}

// Picking the wrong kind for a file gives no records and a note that names the right one, so an
// empty result is not left unexplained. A calendar with no entries gets a different note.
TEST(CalendarImport, SaysWhenTheFileHoldsTheOtherKind) {
  std::string journals = Calendar("BEGIN:VJOURNAL\r\nUID:1\r\nDTSTART:20270104T090000\r\nSUMMARY:A\r\nEND:VJOURNAL\r\n");
  ParseResult r = ParseCalendar(journals, "schedule", "");
  EXPECT_TRUE(r.records.empty());
  EXPECT_EQ(r.notes, std::vector<std::string>{"the file holds only journal entries (VJOURNAL): import it as comments"});
  ParseResult j = ParseCalendar(journals, "comments", "");
  ASSERT_EQ(j.records.size(), 1u);
  ParseResult none = ParseCalendar(Calendar(""), "schedule", "");
  EXPECT_EQ(none.notes, std::vector<std::string>{"no event, to-do or journal entry in the file"});
}

// The names a CSV column may map to, passed to the parser as its list of known fields. "Nickname"
// is not among them, which the next test depends on.
const std::vector<std::string> kAddressFields = {"last", "first", "street1", "street2", "city", "state",
                                                 "zip", "country", "telephone", "birthdate", "comment"};

// Header names match after trimming and without regard to case, so " LAST " is last, and a byte
// order mark before the first name must not spoil it. Inside quotes a comma is text, a doubled
// quote is one quote, and CRLF becomes a plain line feed.
TEST(CsvImport, MapsColumnsByNameAndReadsQuotedFields) {
  ParseResult r = ParseCsv(
      "\xEF\xBB\xBF" "First, LAST ,Comment,Nickname\r\n"
      "Anna,Smith,\"one, two\r\nthree \"\"quoted\"\"\",Annie\r\n"
      "\r\n"
      "Bob,Jones,,Bobby,extra\r\n",
      kAddressFields);
  ASSERT_EQ(r.records.size(), 2u);
  EXPECT_EQ(r.notes, std::vector<std::string>{"column 'Nickname' is no field of this kind: ignored"});
  EXPECT_EQ(r.records[0].where, "line 2");
  // No column names city, so the field is absent; in the next record the comment column exists but
  // is empty, which gives an empty value.
  ExpectFields(r.records[0], {{"first", "Anna"}, {"last", "Smith"}, {"comment", "one, two\nthree \"quoted\""},
                              {"city", "<none>"}});
  EXPECT_EQ(r.records[1].where, "line 5");
  ExpectFields(r.records[1], {{"first", "Bob"}, {"last", "Jones"}, {"comment", ""}});
  EXPECT_EQ(r.records[1].notes, std::vector<std::string>{"more fields than the header names: the rest ignored"});
}

TEST(CsvImport, RefusesWhatItCannotRead) {
  ParseResult open = ParseCsv("last,first\nA,B\n\"C,D\nE,F\n", kAddressFields);
  ASSERT_EQ(open.records.size(), 1u);
  ASSERT_EQ(open.refused.size(), 1u);
  EXPECT_EQ(open.refused[0].where, "line 3");
  EXPECT_EQ(open.refused[0].why, "a quoted field is not closed before the end of the file");

  // Neither "name" nor "phone" is a known field, so no column can be placed; the header is refused
  // once and its rows are not read as records.
  ParseResult header = ParseCsv("name,phone\nA,1\n", kAddressFields);
  EXPECT_TRUE(header.records.empty());
  ASSERT_EQ(header.refused.size(), 1u);
  EXPECT_EQ(header.refused[0].where, "line 1");
}

}  // namespace
}  // namespace interop
