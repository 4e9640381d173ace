// The import parsers on the shapes real files have: phone and mail
// program vCards (2.1 quoted-printable, folded 3.0 with groups and
// parameters, 4.0 with FN only and a birthday without a year), calendars
// with time zones, UTC, all-day and recurring events, and CSV files in
// another column order with quoted fields.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/interop/import.h"

namespace interop {
namespace {

std::string Get(const ParsedRecord& r, const std::string& name) {
  for (const auto& [n, v] : r.fields)
    if (n == name) return v;
  return "<none>";
}

struct Expect {
  const char* field;
  const char* value;
};

void ExpectFields(const ParsedRecord& r, std::initializer_list<Expect> want) {
  for (const Expect& e : want) EXPECT_EQ(Get(r, e.field), e.value) << e.field;
}

TEST(VCardImport, ReadsWhatPhonesAndMailProgramsWrite) {
  struct Case {
    const char* name;
    const char* text;
    std::initializer_list<Expect> want;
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
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_TRUE(r.refused.empty());
    ExpectFields(r.records[0], c.want);
    if (c.note != nullptr) EXPECT_EQ(r.records[0].notes, std::vector<std::string>{c.note});
  }
}

TEST(VCardImport, RefusesCardsItCannotPlaceAndReadsTheRest) {
  ParseResult r = ParseVCards(
      "BEGIN:VCARD\nVERSION:3.0\nORG:Acme\nEND:VCARD\n"   // card 1: no name
      "BEGIN:VCARD\nVERSION:3.0\nFN:Cher\nEND:VCARD\n"    // card 2: one name only
      "BEGIN:VCARD\nVERSION:3.0\nN:Poe;Edgar\nBDAY:1809-02-30\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:3.0\nN:Cut;Off\n",            // card 4: no END
      "address");
  ASSERT_EQ(r.records.size(), 1u);
  ExpectFields(r.records[0], {{"last", "Poe"}, {"birthdate", "mm-dd-yy"}});
  EXPECT_EQ(r.records[0].notes, std::vector<std::string>{"birthday '1809-02-30' is not a date: left out"});
  ASSERT_EQ(r.refused.size(), 3u);
  EXPECT_EQ(r.refused[0].where, "card 4 (line 14)");
  EXPECT_EQ(r.refused[0].why, "the file ends before END:VCARD");
  EXPECT_EQ(r.refused[1].where, "card 1 (line 1)");
  EXPECT_EQ(r.refused[1].why, "no name (N or FN)");
  EXPECT_EQ(r.refused[2].why, "the address book needs a last and a first name");
}

TEST(VCardImport, GathersTheContactsOfOneClient) {
  ParseResult r = ParseVCards(
      "BEGIN:VCARD\nFN:Bob Two\nORG:Acme;Sales\nX-ORVALIS-CONTACT:2\nEND:VCARD\n"
      "BEGIN:VCARD\nFN:Ann One\nORG:Acme\nTITLE:Buyer\nTEL;TYPE=WORK:1\nTEL;TYPE=FAX:2\n"
      "TEL;TYPE=HOME:3\nNOTE:Hardware\nBDAY:1980-07-04\nEND:VCARD\n"
      "BEGIN:VCARD\nFN:Cy Three\nORG:Acme\nEND:VCARD\n"
      "BEGIN:VCARD\nFN:No Org\nEND:VCARD\n",
      "clients");
  ASSERT_EQ(r.records.size(), 1u);
  ExpectFields(r.records[0], {{"client", "Acme"}, {"person1", "Ann One"}, {"position1", "Buyer"},
                              {"birthdate1", "07-04-80"}, {"person2", "Bob Two"},
                              {"birthdate2", "mm-dd-yy"}, {"home1", "3"}, {"personnal", ""}});
  ASSERT_EQ(r.refused.size(), 2u);
  EXPECT_EQ(r.refused[0].why, "the client 'Acme' has two contact persons already");
  EXPECT_EQ(r.refused[1].why, "no organisation (ORG) to name the client");
}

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

TEST(CalendarImport, TakesTimesIntoTheLocalZone) {
  const char* text =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
      "BEGIN:VEVENT\r\nUID:1\r\nDTSTART;TZID=America/New_York:20261222T090000\r\nSUMMARY:Call NY\r\n"
      "CATEGORIES:work,call\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:2\r\nDTSTART:20261222T080000Z\r\nSUMMARY:UTC\r\nLOCATION:Room 1\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:3\r\nDTSTART;VALUE=DATE:20261224\r\nSUMMARY:Holiday\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:4\r\nDTSTART;VALUE=DATE:19800704\r\nRRULE:FREQ=YEARLY\r\n"
      "SUMMARY:Jane\r\nEND:VEVENT\r\n"
      "BEGIN:VTODO\r\nUID:5\r\nDUE:20261221T120000Z\r\nSTATUS:COMPLETED\r\n"
      "COMPLETED:20261220T100000Z\r\nSUMMARY:Report\r\nEND:VTODO\r\n"
      "BEGIN:VEVENT\r\nUID:6\r\nSUMMARY:No start\r\nEND:VEVENT\r\n"
      "BEGIN:VJOURNAL\r\nUID:7\r\nDTSTART:20261220T101500\r\nSUMMARY:Acme\r\nEND:VJOURNAL\r\n"
      "END:VCALENDAR\r\n"
      "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:8\nDTSTART:20270102T163000\n"
      "SUMMARY:Second calendar\nEND:VEVENT\nEND:VCALENDAR\n";
  ParseResult r = ParseCalendar(text, "schedule", "Europe/Berlin");
  ASSERT_EQ(r.records.size(), 6u);
  struct Row {
    const char *date, *ampm, *time, *mode, *name, *done, *when, *desc;
  } rows[] = {
      {"12-22-26", "pm", "0300", "Call", "Call NY", "1", "", ""},
      {"12-22-26", "am", "0900", "Appointment", "UTC", "1", "", "Room 1"},
      {"12-24-26", "am", "0000", "Appointment", "Holiday", "1", "", ""},
      {"07-04-80", "am", "0000", "Appointment", "Jane", "1", "", ""},
      {"12-21-26", "pm", "0100", "to-do", "Report", "2", "12-20-26", ""},
      {"01-02-27", "pm", "0430", "Appointment", "Second calendar", "1", "", ""},
  };
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(rows[i].name);
    ExpectFields(r.records[i], {{"date1", rows[i].date}, {"ampm", rows[i].ampm}, {"time1", rows[i].time},
                                {"mode", rows[i].mode}, {"name", rows[i].name}, {"done", rows[i].done},
                                {"when", rows[i].when}, {"desc", rows[i].desc}, {"other", "1"}});
  }
  ASSERT_EQ(r.refused.size(), 1u);
  EXPECT_EQ(r.refused[0].where, "entry 6 ('No start')");

  ParseResult j = ParseCalendar(text, "comments", "Europe/Berlin");
  ASSERT_EQ(j.records.size(), 1u);
  ExpectFields(j.records[0], {{"comname", "Acme"}, {"comdate1", "12-20-26"}, {"comampm", "am"},
                              {"comtime1", "1015"}, {"commode", "Other"}});
}

const std::vector<std::string> kAddressFields = {"last", "first", "street1", "street2", "city", "state",
                                                 "zip", "country", "telephone", "birthdate", "comment"};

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

  ParseResult header = ParseCsv("name,phone\nA,1\n", kAddressFields);
  EXPECT_TRUE(header.records.empty());
  ASSERT_EQ(header.refused.size(), 1u);
  EXPECT_EQ(header.refused[0].where, "line 1");
}

}  // namespace
}  // namespace interop
