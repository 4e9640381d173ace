// The data store as units: read, exported, and changed all or nothing.
#include "tools/sync/local.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <set>

#include "kit/kit.h"
#include "kit/record_helpers.h"
#include "data/changes.h"
#include "data/db.h"
#include "data/read_only.h"
#include "data/record_layer.h"
#include "data/schema.h"
#include "tools/interop/export.h"
#include "tools/interop/import.h"
#include "tools/interop/text.h"
#include "clients/store.h"

namespace orvsync {
namespace {

// Turns the store's fixed-width records into units with a key, a UID, a text and a hash, and
// server texts back into records. Units scans and exports; Read parses, applies Rules and builds
// an Incoming; Store and Remove find the old records again from their unit keys and change them.
// FieldsOf is the shared map from field names to byte spans that keys, hashes and edits go
// through. Unit keys are joined with this separator: KeyOf writes it, FindUnit splits on it, and
// Read blanks it out of incoming values. Open has to succeed before the store is read or changed.
constexpr char kUS = '\x1f';


// The fields of a record kind, first to last, from the schema's field table.
struct FieldSpan {
  std::string name;
  // In bytes from the start of the record; the width includes the closing zero that Set leaves.
  size_t offset, width;
};

// Built on the first call for a kind and kept for the run. The kind's number picks the row, so the
// rows of `bounds`, and of `names` in FindUnit, must stay in the order of UnitKind.
const std::vector<FieldSpan>& FieldsOf(UnitKind kind) {
  static std::vector<FieldSpan> tables[4];
  auto& t = tables[static_cast<int>(kind)];
  if (!t.empty()) return t;
  static const char* const bounds[4][2] = {
      {"last", "comment"}, {"date1", "desc"}, {"comname", "comdetail"}, {"client", "personnal"}};
  const char* first = bounds[static_cast<int>(kind)][0];
  const char* last = bounds[static_cast<int>(kind)][1];
  bool in = false;
  // Offsets are the running sum of the widths from the first field on: widths 10, 5 and 8 give 0,
  // 10 and 15. This holds only while the record's struct starts with that field and has no padding
  // between fields.
  size_t at = 0;
  for (int i = 0; i < DTSDDODA_COUNT; ++i) {
    const DT_FieldDef& f = DTSDDODA[i];
    if (std::strcmp(f.fsymb, first) == 0) in = true;
    if (!in) continue;
    t.push_back({f.fsymb, at, static_cast<size_t>(f.flen)});
    at += static_cast<size_t>(f.flen);
    if (std::strcmp(f.fsymb, last) == 0) break;
  }
  return t;
}

size_t RecordSize(UnitKind kind) {
  switch (kind) {
    case UnitKind::kAddress: return sizeof(UC0);
    case UnitKind::kSchedule: return sizeof(UC1);
    case UnitKind::kComment: return sizeof(UC3);
    default: return sizeof(UC2);
  }
}

std::string Field(const std::string& rec, const FieldSpan& f) {
  return interop::FieldText(rec.data() + f.offset, f.width);
}

std::string Get(UnitKind kind, const std::string& rec, const char* name) {
  for (const FieldSpan& f : FieldsOf(kind))
    if (f.name == name) return Field(rec, f);
  // An unknown name reads as an empty field, and Set ignores one, so a misspelt field name goes
  // unnoticed.
  return "";
}

void Set(UnitKind kind, std::string* rec, const std::string& name, const std::string& value) {
  for (const FieldSpan& f : FieldsOf(kind))
    if (f.name == name) {
      // The whole field is zeroed first, so no tail of a longer old value stays behind. At most
      // width - 1 bytes are copied, which keeps a closing zero: 25 bytes into a field of 21 leave
      // 20.
      std::memset(rec->data() + f.offset, 0, f.width);
      std::memcpy(rec->data() + f.offset, value.data(), std::min(value.size(), f.width - 1));
    }
}

// The key is the kind's word and then the identifying fields in the order FindUnit lists them; the
// two must change together. A client's key ends in the contact number, which StoreContact reads
// back from the last character. Values are the store's own bytes, not UTF-8.
std::string KeyOf(UnitKind kind, const std::string& rec, int contact = 0) {
  auto g = [&](const char* n) { return Get(kind, rec, n); };
  switch (kind) {
    case UnitKind::kClient: return "client" + std::string(1, kUS) + g("client") + kUS + std::to_string(contact);
    case UnitKind::kAddress: return "address" + std::string(1, kUS) + g("last") + kUS + g("first");
    case UnitKind::kSchedule:
      return "schedule" + std::string(1, kUS) + g("date1") + kUS + g("ampm") + kUS + g("time1") + kUS + g("mode") +
             kUS + g("name");
    default:
      return "comments" + std::string(1, kUS) + g("comname") + kUS + g("comdate1") + kUS + g("comampm") + kUS +
             g("comtime1");
  }
}

// The fields of a client that belong to the other contact than `contact`.
bool OtherContacts(int contact, const std::string& field) {
  // home1 counts as the first contact's own and has no counterpart among the second's fields.
  if (contact == 1) return field == "person2" || field == "position2" || field == "birthdate2";
  return field == "person1" || field == "position1" || field == "birthdate1" || field == "home1";
}

// For a client the other contact's fields are left out, so an edit to one person does not make the
// other's card look changed; a change to a field both share alters both hashes.
uint64_t HashOf(UnitKind kind, const std::string& rec, int contact = 0) {
  std::string all;
  for (const FieldSpan& f : FieldsOf(kind))
    if (kind != UnitKind::kClient || !OtherContacts(contact, f.name)) all += Field(rec, f) + kUS;
  return Fnv64(all);
}

std::string TitleOf(UnitKind kind, const std::string& rec, int contact = 0) {
  // Titles go into messages, so they are converted to UTF-8, unlike the keys.
  auto g = [&](const char* n) { return interop::Latin1ToUtf8(Get(kind, rec, n)); };
  switch (kind) {
    case UnitKind::kClient:
      return "client '" + g("client") + "', contact '" + g(contact == 2 ? "person2" : "person1") + "'";
    case UnitKind::kAddress: return "address '" + g("last") + ", " + g("first") + "'";
    case UnitKind::kSchedule: return "schedule '" + g("name") + "' " + g("date1") + " " + g("time1") + g("ampm");
    default: return "comment '" + g("comname") + "' " + g("comdate1") + " " + g("comtime1") + g("comampm");
  }
}

// Birthday entries and their placeholders stand beside their owners.
bool IsBirthdayEntry(const UC1& e) {
  std::string desc = INTEROP_FIELD(e, desc);
  return desc.rfind("Birthday !!!", 0) == 0 || desc.rfind("No Birthday Info Yet", 0) == 0;
}

// The key image a unit's record is found by.
int KeyImage(UnitKind kind, const std::string& rec, char* key) {
  auto g = [&](const char* n) { return Get(kind, rec, n); };
  switch (kind) {
    case UnitKind::kAddress: REC_NameKey(key, g("last").c_str(), g("first").c_str()); return DB_LAST_IDX;
    case UnitKind::kClient:
      REC_KeyBlank(key, DB_CLIENT_IDX_LEN);
      REC_KeyPut(key, 0, g("client").c_str(), DB_CLIENT_IDX_LEN);
      return DB_CLIENT_IDX;
    case UnitKind::kSchedule:
      REC_ScheduleKey(key, g("date1").c_str(), g("ampm").c_str(), g("time1").c_str(), g("mode").c_str(),
                      g("name").c_str());
      return DB_DATE1_IDX;
    default:
      REC_KeyBlank(key, DB_COMNAME_IDX_LEN);
      // Name, date, am/pm and time lie end to end at 0, 35, 43 and 45, and so take 49 bytes.
      REC_KeyPut(key, 0, g("comname").c_str(), 35);
      REC_KeyPut(key, 35, g("comdate1").c_str(), 8);
      REC_KeyPut(key, 43, g("comampm").c_str(), 2);
      REC_KeyPut(key, 45, g("comtime1").c_str(), 4);
      return DB_COMNAME_IDX;
  }
}

int FileOf(UnitKind kind) {
  switch (kind) {
    case UnitKind::kAddress: return DB_ADDRESS;
    case UnitKind::kSchedule: return DB_SCHEDULE;
    case UnitKind::kComment: return DB_COMMENTS;
    default: return DB_CLIENTS;
  }
}

// A contact left empty: no name, or the client's own, as the form stores it.
bool ContactEmpty(const std::string& rec, int contact) {
  std::string person = Get(UnitKind::kClient, rec, contact == 1 ? "person1" : "person2");
  return person.empty() || person == Get(UnitKind::kClient, rec, "client");
}

// `rec` with contact `contact` emptied as the form leaves it.
void EmptyContact(std::string* rec, int contact) {
  const std::string n = std::to_string(contact);
  // The client's own name in the person field is what ContactEmpty takes as empty, so both must
  // keep to the same convention.
  Set(UnitKind::kClient, rec, "person" + n, Get(UnitKind::kClient, *rec, "client"));
  Set(UnitKind::kClient, rec, "position" + n, "");
  Set(UnitKind::kClient, rec, "birthdate" + n, NO_BIRTHDATE);
  if (contact == 1) Set(UnitKind::kClient, rec, "home1", "");
}

// UTF-8 to the store's ISO 8859-1, each character it has not replaced by
// '?'; the number replaced.
int ToLatin1(const std::string& utf8, std::string* out) {
  out->clear();
  int replaced = 0;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // The lead byte's high bits give the length: 110 two bytes, 1110 three, 11110 four. A stray
    // continuation byte counts as one and ends up as '?'.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (len == 2 && i + 1 < utf8.size()) {
      // C3 A9 gives (3 << 6) | 29 hex = E9, which fits one byte; C4 8D gives 10D, which does not
      // and falls through to '?'.
      unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      if (cp <= 0xFF) {
        *out += static_cast<char>(cp);
        i += 2;
        continue;
      }
    }
    if (len == 1 && c < 0x80) {
      *out += static_cast<char>(c);
      ++i;
      continue;
    }
    *out += '?';
    ++replaced;
    // Steps over the whole character, so a three-byte one gives a single '?'. The minimum keeps a
    // sequence cut off at the end of the text from running past it.
    i += std::min(len, utf8.size() - i);
  }
  return replaced;
}

// The export options of the sync: the zone of timed entries, the year two-
// digit birth years are placed before.
interop::ExportOptions Options(const std::string& tzid) {
  interop::ExportOptions opt;
  opt.tzid = tzid;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  opt.this_year = local.tm_year + 1900;
  return opt;
}

// The rules of the forms on a record read from the server; false with
// the reason when it cannot be stored; `lost` gets what was changed.
bool Rules(UnitKind kind, std::string* rec, std::vector<std::string>* lost, std::string* why) {
  // Reads the record anew at each call, so later checks see what earlier ones have set.
  auto g = [&](const char* n) { return Get(kind, *rec, n); };
  // A bad date is handled in two ways: where none is allowed it becomes NO_BIRTHDATE, with a note
  // unless it was empty or already that; otherwise the record is refused.
  auto date = [&](const char* n, bool none_allowed) {
    std::string d = g(n);
    if (REC_DateLegal(d.c_str())) return true;
    if (none_allowed) {
      if (!d.empty() && d != NO_BIRTHDATE) lost->push_back(std::string(n) + " '" + d + "' is no legal date: none stored");
      Set(kind, rec, n, NO_BIRTHDATE);
      return true;
    }
    *why = d.empty() ? std::string("no date") : "the date '" + d + "' is not one the store takes";
    return false;
  };
  auto ampm = [&](const char* n) {
    char out[3];
    if (!KIT_AmPm(g(n).c_str(), out)) {
      *why = std::string(n) + " '" + g(n) + "' is not am or pm";
      return false;
    }
    // Stores the form KIT_AmPm gives back, not the server's spelling; the field is part of the
    // key, so this has to come before KeyOf.
    Set(kind, rec, n, out);
    return true;
  };
  if (kind == UnitKind::kClient) {
    if (g("client").empty()) {
      *why = "no client name (ORG)";
      return false;
    }
    // An unnamed contact gets the client's name, the mark of an empty contact that ContactEmpty
    // looks for.
    for (const char* p : {"person1", "person2"})
      if (g(p).empty()) Set(kind, rec, p, g("client"));
    return date("birthdate1", true) && date("birthdate2", true);
  }
  if (kind == UnitKind::kAddress) {
    if (g("last").empty() || g("first").empty()) {
      *why = "the address book needs a last and a first name";
      return false;
    }
    return date("birthdate", true);
  }
  if (kind == UnitKind::kSchedule) {
    if (g("name").empty()) {
      *why = "no name (SUMMARY)";
      return false;
    }
    if (!date("date1", false) || !ampm("ampm")) return false;
    if (!KIT_TimeLegal(g("time1").c_str())) {
      *why = "the time '" + g("time1") + "' is not one the store takes";
      return false;
    }
    char mode[21];
    // KIT_KindOf is handed the mode padded with blanks to 20 characters, while the record's field
    // is padded with zeros.
    std::memset(mode, ' ', 20);
    mode[20] = '\0';
    std::string m = g("mode");
    std::memcpy(mode, m.data(), std::min<size_t>(m.size(), 20));
    if (KIT_KindOf(mode) == 0) {
      lost->push_back("the kind '" + m + "' is none of the schedule's: stored as Other");
      Set(kind, rec, "mode", "Other");
    }
    // "0" is kept only when a client of exactly this name is found in the store; in every other
    // case, a failed lookup included, the field becomes "1".
    if (g("other") == "0") {
      char key[KEYBUF_SIZE];
      REC_KeyBlank(key, DB_CLIENT_IDX_LEN);
      REC_KeyPut(key, 0, g("name").c_str(), DB_CLIENT_IDX_LEN);
      if (RO_Exists(DB_CLIENT_IDX, key, DB_CLIENT_IDX_LEN) != 1) Set(kind, rec, "other", "1");
    } else {
      Set(kind, rec, "other", "1");
    }
    // Anything but "2" becomes "1", so the field leaves here with one of two values.
    if (g("done") != "2") Set(kind, rec, "done", "1");
    return true;
  }
  if (g("comname").empty()) {
    *why = "no name (SUMMARY)";
    return false;
  }
  if (!date("comdate1", false) || !ampm("comampm")) return false;
  // A comment may go without a time, so a bad one is blanked and noted, where a schedule entry
  // would be refused.
  if (!g("comtime1").empty() && !KIT_TimeLegal(g("comtime1").c_str())) {
    lost->push_back("the time '" + g("comtime1") + "' is not one the store takes: left blank");
    Set(kind, rec, "comtime1", "");
  }
  return true;
}

// The stored record of a unit key, found through its key; false when gone.
bool FindUnit(const std::string& unit_key, UnitKind* kind, std::string* rec) {
  const std::string head = unit_key.substr(0, unit_key.find(kUS));
  *kind = head == "address"    ? UnitKind::kAddress
          : head == "schedule" ? UnitKind::kSchedule
          : head == "client"   ? UnitKind::kClient
                               : UnitKind::kComment;
  // The key's parts back into a record, then its key image.
  std::string probe(RecordSize(*kind), '\0');
  std::vector<std::string> parts;
  size_t at = unit_key.find(kUS);
  // Each turn takes the text between two separators: "address", "Doe" and "Ann" joined give the
  // parts "Doe" and "Ann". The last part runs to the end of the key.
  while (at != std::string::npos) {
    size_t next = unit_key.find(kUS, at + 1);
    parts.push_back(unit_key.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
    at = next;
  }
  static const char* const names[4][5] = {{"last", "first"},
                                           {"date1", "ampm", "time1", "mode", "name"},
                                           {"comname", "comdate1", "comampm", "comtime1"},
                                           {"client"}};
  // The unused places in a row of `names` are null and end the loop. A client's row has one name,
  // so the contact number that ends its key is dropped and either contact finds the same record.
  for (size_t i = 0; i < parts.size() && i < 5 && names[static_cast<int>(*kind)][i]; ++i)
    Set(*kind, &probe, names[static_cast<int>(*kind)][i], parts[i]);
  char key[KEYBUF_SIZE];
  int k = KeyImage(*kind, probe, key);
  // Whatever `rec` held is lost even when nothing is found.
  rec->assign(RecordSize(*kind), '\0');
  return RO_Equal(k, key, rec->data(), static_cast<int>(rec->size())) == 0;
}

std::string FailureText(const KitFailure& f) {
  static const char* const verbs[] = {"change", "add", "edit", "delete"};
  // Actions 1, 2 and 3 are add, edit and delete; any other number reads as "change".
  return "the store refused to " + std::string(verbs[f.action >= 1 && f.action <= 3 ? f.action : 0]) +
         " it (status " + std::to_string(f.status) + ", file " + std::to_string(f.file) + ")";
}

bool RunSteps(const std::vector<KitStep>& steps, std::string* why) {
  // Eight steps at a time, the most one change takes back.
  for (size_t at = 0; at < steps.size(); at += 8) {
    // Twenty steps, for example, go as 8, 8 and 4; the first refusal ends the loop with its
    // reason.
    KitFailure failure;
    if (!KIT_TryChangeAll(steps.data() + at, static_cast<int>(std::min<size_t>(8, steps.size() - at)), &failure)) {
      *why = FailureText(failure);
      return false;
    }
  }
  return true;
}

}  // namespace

// This is 64-bit FNV-1a (xor first, then multiply). The hashes are compared with those kept in the
// state, so a different function would make unchanged records look changed.
uint64_t Fnv64(const std::string& bytes) {
  uint64_t h = 14695981039346656037ULL;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

uint64_t Incoming::Hash() const {
  // A single unit passes its own hash through, so it can be compared directly with that of a
  // LocalUnit from Units. Several are hashed together in order, so the same units in another order
  // give another value.
  if (units.size() == 1) return units[0].hash;
  std::string all;
  for (const LocalUnit& u : units) all.append(reinterpret_cast<const char*>(&u.hash), sizeof u.hash);
  return Fnv64(all);
}

std::string UidOf(const std::string& text) {
  // Goes through the content-line reader, which yields lines by name, and returns the first UID;
  // "" when there is none.
  for (const interop::ContentLine& l : interop::ReadContentLines(text))
    if (l.name == "UID") return interop::UnescapeText(l.value);
  return "";
}

std::string WithUid(const std::string& text, const std::string& uid) {
  // Matches only a plain "UID:" at the start of a line after another line; a text without one is
  // returned unchanged.
  size_t at = text.find("\r\nUID:");
  if (at == std::string::npos) return text;
  size_t end = at + 2;
  // The line ends at a CRLF that no blank or tab follows (a fold).
  for (;;) {
    end = text.find("\r\n", end);
    // A blank or tab after the CRLF means the value goes on in the next line, so the search moves
    // on; otherwise a long folded UID would leave its tail behind.
    if (end == std::string::npos || end + 2 >= text.size() || (text[end + 2] != ' ' && text[end + 2] != '\t')) break;
    end += 2;
  }
  if (end == std::string::npos) return text;
  std::string line;
  interop::AppendLine(&line, "UID", uid);
  // at + 2 keeps the CRLF before the old line and end + 2 drops the one that closed it, since the
  // new line brings its own.
  return text.substr(0, at + 2) + line + text.substr(end + 2);
}

LocalStore::~LocalStore() { Close(); }

bool LocalStore::Open(std::string* why) {
  int st = DT_SETTY(1);
  // Each call runs only when those before it returned 0, so `st` keeps the first failure for the
  // message.
  if (st == 0) st = DT_IFILS(10, 0, 4);
  if (st == 0) st = DT_ALIGN(0);
  if (st != 0) {
    DataStore_ResetForTests();
    *why = "the data files cannot be opened (status " + std::to_string(st) + "): " +
           (st == 609  ? "a running Personal Orvalis has them; end it, then run sync again"
            : st == 14 ? "they were not closed after a change; run orvalis-data rebuild first"
                       : "run orvalis-data check") +
           ". Nothing was changed.";
    return false;
  }
  open_ = true;
  return true;
}

void LocalStore::Close() {
  // Makes a second call harmless, as when the destructor runs after an explicit Close or after an
  // Open that failed.
  if (!open_) return;
  CLISAM();
  DataStore_ResetForTests();
  open_ = false;
}

std::vector<LocalUnit> LocalStore::Units(bool cards, bool schedule, bool comments, const std::string& tzid) {
  struct Scan {
    UnitKind kind;
    std::vector<std::string> records;
  };
  // Copies the records out of the scan first; the exporting is done on the copies once the scan is
  // over.
  auto scan = [](int file, UnitKind kind) {
    Scan s{kind, {}};
    RO_Scan(
        file,
        [](const void* rec, void* data) {
          auto* sc = static_cast<Scan*>(data);
          sc->records.emplace_back(static_cast<const char*>(rec), RecordSize(sc->kind));
          return 1;
        },
        &s);
    return s;
  };
  const interop::ExportOptions opt = Options(tzid);
  std::vector<LocalUnit> units;
  auto add = [&](UnitKind kind, const std::string& rec, std::string text) {
    // The braces evaluate their items from left to right, so UidOf reads `text` before it is moved
    // from. Swapping the two fields in LocalUnit would break that.
    LocalUnit u{kind, KeyOf(kind, rec), rec, UidOf(text), std::move(text), HashOf(kind, rec), TitleOf(kind, rec)};
    units.push_back(std::move(u));
  };
  if (cards)
    for (const std::string& r : scan(DB_ADDRESS, UnitKind::kAddress).records) {
      UC0 e;
      std::memcpy(&e, r.data(), sizeof e);
      add(UnitKind::kAddress, r, interop::VCardOfEntry(e, opt));
    }
  if (cards)
    for (const std::string& r : scan(DB_CLIENTS, UnitKind::kClient).records) {
      UC2 c;
      std::memcpy(&c, r.data(), sizeof c);
      const std::string all = interop::VCardsOfClient(c, opt);
      // One client record gives up to two units, one for each contact that is filled in; both
      // carry the whole record but differ in key, text and hash.
      for (int n = 1; n <= 2; ++n) {
        if (ContactEmpty(r, n)) continue;
        // The card of this contact among the client's cards.
        size_t mark = all.find("X-ORVALIS-CONTACT:" + std::to_string(n));
        if (mark == std::string::npos) continue;
        // From the contact's mark back to the nearest BEGIN and on to the next END cuts out one
        // card. The 11 below is the length of "END:VCARD\r\n".
        size_t begin = all.rfind("BEGIN:VCARD", mark), end = all.find("END:VCARD\r\n", mark);
        if (begin == std::string::npos || end == std::string::npos) continue;
        std::string text = all.substr(begin, end + 11 - begin);
        units.push_back({UnitKind::kClient, KeyOf(UnitKind::kClient, r, n), r, UidOf(text), text,
                         HashOf(UnitKind::kClient, r, n), TitleOf(UnitKind::kClient, r, n), n});
      }
    }
  interop::CalendarWriter calendar(opt);
  // Each entry is wrapped in the same head and tail, so every unit's text is a complete calendar
  // of its own.
  const std::string head = calendar.Head(), tail = calendar.Tail();
  if (schedule)
    for (const std::string& r : scan(DB_SCHEDULE, UnitKind::kSchedule).records) {
      UC1 e;
      std::memcpy(&e, r.data(), sizeof e);
      // Read refuses such entries as well; the two have to agree, or entries would pass in one
      // direction only.
      if (IsBirthdayEntry(e)) continue;
      std::string body = calendar.Entry(e);
      if (body.empty()) continue;  // no calendar date: a server cannot hold it
      add(UnitKind::kSchedule, r, head + body + tail);
    }
  if (comments)
    for (const std::string& r : scan(DB_COMMENTS, UnitKind::kComment).records) {
      UC3 c;
      std::memcpy(&c, r.data(), sizeof c);
      std::string body = calendar.Entry(c);
      if (body.empty()) continue;
      add(UnitKind::kComment, r, head + body + tail);
    }
  return units;
}

Incoming LocalStore::Read(const std::string& text, bool card, bool schedule, bool comments,
                          const std::string& tzid) {
  Incoming in;
  in.uid = UidOf(text);
  std::vector<std::pair<UnitKind, interop::ParseResult>> parsed;
  int contact = 0;  // a client's contact card: X-ORVALIS-CONTACT with an ORG
  if (card) {
    bool org = false;
    for (const interop::ContentLine& l : interop::ReadContentLines(text)) {
      // The value "2" means the second contact and any other the first. Without an ORG the number
      // is dropped below, and the card is read as an address-book entry.
      if (l.name == "X-ORVALIS-CONTACT") contact = l.value == "2" ? 2 : 1;
      if (l.name == "ORG" && !l.value.empty()) org = true;
    }
    if (!org) contact = 0;
    parsed.emplace_back(contact ? UnitKind::kClient : UnitKind::kAddress,
                        interop::ParseVCards(text, contact ? "clients" : "address"));
  }
  if (!card) {
    const int year = Options(tzid).this_year;
    // Both readings are made even when the collection keeps one kind, so that content of the other
    // kind is named in `lost` and does not vanish silently.
    interop::ParseResult s = interop::ParseCalendar(text, "schedule", tzid, year);
    interop::ParseResult c = interop::ParseCalendar(text, "comments", tzid, year);
    if (schedule) parsed.emplace_back(UnitKind::kSchedule, std::move(s));
    else if (!s.records.empty()) in.lost.push_back("an event or to-do: this collection keeps comments only");
    if (comments) parsed.emplace_back(UnitKind::kComment, std::move(c));
    else if (!c.records.empty()) in.lost.push_back("a journal entry: this collection keeps schedule entries only");
  }
  for (auto& [kind, res] : parsed) {
    for (const std::string& n : res.notes) in.lost.push_back(n);
    for (const interop::Refusal& r : res.refused) in.lost.push_back(r.why);
    for (const interop::ParsedRecord& p : res.records) {
      std::string rec(RecordSize(kind), '\0');
      std::vector<std::string> lost = p.notes;
      for (const interop::Remark& r : p.remarks) lost.push_back(r.where + ": " + r.text);
      for (const interop::NotKept& n : p.not_kept) lost.push_back(interop::NotKeptText(n.properties));
      for (const auto& [name, value] : p.fields) {
        std::string latin1;
        if (int bad = ToLatin1(value, &latin1); bad > 0)
          lost.push_back(name + ": " + std::to_string(bad) + " character" + (bad == 1 ? "" : "s") +
                         " outside ISO 8859-1 stored as '?'");
        // Takes the CR out of each CRLF, leaving the LF as the line break within a field.
        for (size_t at; (at = latin1.find("\r\n")) != std::string::npos;) latin1.erase(at, 1);
        for (char& ch : latin1)
          if (static_cast<unsigned char>(ch) < 0x20 && ch != '\n') ch = ' ';
        for (const FieldSpan& f : FieldsOf(kind))
          if (f.name == name && latin1.size() > f.width - 1)
            lost.push_back(name + " cut to " + std::to_string(f.width - 1) + " characters");
        Set(kind, &rec, name, latin1);
      }
      std::string why;
      // `why` stays empty when Rules accepts the record, and the checks after it use the same
      // variable to refuse.
      if (Rules(kind, &rec, &lost, &why) && kind == UnitKind::kSchedule) {
        UC1 e;
        std::memcpy(&e, rec.data(), sizeof e);
        // The schedule's birthday entries follow their owners' cards; one
        // stored from an event would stand for no one.
        if (IsBirthdayEntry(e)) why = "a birthday entry: birthdays come with the address book's cards";
      }
      // A contact card that names no one but the client would be stored as
      // an empty contact, which has no card: the next sync would delete it.
      if (why.empty() && kind == UnitKind::kClient && ContactEmpty(rec, contact))
        why = "a contact card without a person's name (FN)";
      if (!why.empty()) {
        // The first reason is kept. The record's own notes are dropped with it, since they reach
        // in.lost only below.
        if (in.refused.empty()) in.refused = why;
        continue;
      }
      for (const std::string& l : lost) in.lost.push_back(l);
      // The unit has no text of its own. Key and hash are taken after Rules, from the bytes as
      // they will be stored, so that they match what Units computes for the record later.
      LocalUnit u{kind, KeyOf(kind, rec, contact), rec, in.uid, "", HashOf(kind, rec, contact),
                  TitleOf(kind, rec, contact), contact};
      in.units.push_back(std::move(u));
    }
  }
  // One storable record is enough for the resource to be accepted; a reason is given only when
  // there is none, at need the first entry of `lost`.
  if (!in.units.empty()) in.refused.clear();
  else if (in.refused.empty()) in.refused = in.lost.empty() ? "nothing in it that the store keeps" : in.lost.front();
  in.title = in.units.empty() ? "'" + in.uid + "'" : in.units[0].title;
  return in;
}

namespace {


// Either record may be null, but not both: no stored one means add (1), no filled one delete (3),
// both edit (2).
bool ClientChange(const std::string* stored, const std::string* filled, std::string* why) {
  UC2 a, b;
  if (stored) std::memcpy(&a, stored->data(), sizeof a);
  if (filled) std::memcpy(&b, filled->data(), sizeof b);
  ClieStoreReport report;
  const int action = stored == nullptr ? 1 : filled == nullptr ? 3 : 2;
  if (CLIE_StoreClient(action, stored ? &a : nullptr, filled ? &b : nullptr, &report)) return true;
  *why = report.outcome == ClieStoreReport::NAME_TAKEN    ? "another client has that name"
         : report.outcome == ClieStoreReport::CLIENT_GONE ? "the client is no longer stored"
                                                          : FailureText(report.failure);
  return false;
}

// The same choice of action as ClientChange, for an address-book entry; Store returns before
// calling it when there is neither an old nor a new record.
bool EntryChange(const std::string* stored, const std::string* filled, std::string* why) {
  UC0 a, b;
  if (stored) std::memcpy(&a, stored->data(), sizeof a);
  if (filled) std::memcpy(&b, filled->data(), sizeof b);
  KitFailure failure;
  const int action = stored == nullptr ? 1 : filled == nullptr ? 3 : 2;
  if (KIT_StoreEntry(action, stored ? &a : nullptr, filled ? &b : nullptr, &failure)) return true;
  *why = FailureText(failure);
  return false;
}

// A contact card stored in place of `old_key` ("" none): the contact's own
// fields and the client's are taken from the card into the stored client
// (a new client when none of that name is stored); a contact that moved to
// another client, or a card that went, empties the contact it was, and a
// client whose contacts are both empty goes.
bool StoreContact(const LocalUnit* u, const std::string& old_key, std::string* why) {
  UnitKind kind;
  std::string old_rec, now_rec;
  // The contact number is the key's last character: '2' - '0' = 2. It is 0 when there is no old
  // key.
  const int old_n = old_key.empty() ? 0 : old_key.back() - '0';
  const bool old_found = !old_key.empty() && FindUnit(old_key, &kind, &old_rec);
  // A changed key means another client name or another contact number, and the old place must be
  // emptied; with the same key the edit below is enough.
  const bool moved = old_found && (u == nullptr || old_key != u->key);
  if (moved) {
    std::string cleared = old_rec;
    EmptyContact(&cleared, old_n);
    // 3 - old_n is the other contact (1 gives 2, 2 gives 1). If that one is empty too, null is
    // passed and the client is deleted.
    if (!ClientChange(&old_rec, ContactEmpty(cleared, 3 - old_n) ? nullptr : &cleared, why)) return false;
  }
  if (u == nullptr) return true;
  // Looked up after the emptying above, because a card that only changes its contact number stays
  // in the same client and must build on the record as just written.
  const bool now_found = FindUnit(u->key, &kind, &now_rec);
  std::string filled = now_found ? now_rec : u->record;
  // The card of a new client speaks for one contact, so the other is set to the stored form of an
  // empty one.
  if (!now_found) EmptyContact(&filled, 3 - u->contact);
  // The client's own fields follow the first contact's card; the second's
  // adds what it has, unless the first contact is empty.
  const bool second_adds = u->contact == 2 && now_found && !ContactEmpty(now_rec, 1);
  // Blanks in these are taken over even from a second contact's card, so a position removed on the
  // server is removed here as well.
  const std::set<std::string> own = {"person2", "position2", "birthdate2", "person1", "position1", "birthdate1"};
  for (const FieldSpan& f : FieldsOf(UnitKind::kClient)) {
    if (OtherContacts(u->contact, f.name)) continue;
    const std::string value = Field(u->record, f);
    // For example, a second contact's card without a shared value leaves the stored one as it is,
    // while the first contact's card would clear it.
    if (second_adds && value.empty() && !own.count(f.name)) continue;
    Set(UnitKind::kClient, &filled, f.name, value);
  }
  return ClientChange(now_found ? &now_rec : nullptr, &filled, why);
}

}  // namespace

bool LocalStore::Store(const Incoming& in, const std::vector<std::string>& old_keys, std::string* why) {
  // The kind is taken from the first unit or, when nothing comes in, from the first old key; a
  // contact card is one unit with one old key.
  const bool client = (!in.units.empty() && in.units[0].kind == UnitKind::kClient) ||
                      (!old_keys.empty() && old_keys[0].rfind("client", 0) == 0);
  if (client) return StoreContact(in.units.empty() ? nullptr : &in.units[0], old_keys.empty() ? "" : old_keys[0], why);
  std::vector<std::string> olds;
  std::vector<UnitKind> old_kinds;
  for (const std::string& k : old_keys) {
    UnitKind kind;
    std::string rec;
    // A record no longer in the store is skipped, so a single new unit whose old record has gone
    // is added, not edited.
    if (FindUnit(k, &kind, &rec)) {
      olds.push_back(rec);
      old_kinds.push_back(kind);
    }
  }
  // An address-book entry (one card, one entry) with its birthday entry.
  const bool entry = (!in.units.empty() && in.units[0].kind == UnitKind::kAddress) ||
                     (!old_kinds.empty() && old_kinds[0] == UnitKind::kAddress);
  if (entry) {
    const std::string* filled = in.units.empty() ? nullptr : &in.units[0].record;
    // The entry is already gone and nothing replaces it: done, not a failure.
    if (olds.empty() && filled == nullptr) return true;
    return EntryChange(olds.empty() ? nullptr : &olds[0], filled, why);
  }
  // Schedule entries and comments: one resource may stand for several (a
  // repeating event), all changed together.
  std::vector<std::array<char, KEYBUF_SIZE>> keys((olds.size() + in.units.size()) * 2);
  std::vector<KitStep> steps;
  size_t k = 0;
  auto step = [&](UnitKind kind, int action, const std::string* old_rec, const std::string* new_rec) {
    char* old_image = keys[k++].data();
    char* new_image = keys[k++].data();
    int key = 0;
    if (old_rec) key = KeyImage(kind, *old_rec, old_image);
    if (new_rec) key = KeyImage(kind, *new_rec, new_image);
    steps.push_back({FileOf(kind), action, key, old_rec ? old_image : nullptr, new_rec ? new_image : nullptr,
                     new_rec ? new_rec->data() : nullptr});
  };
  // One record for one of the same kind is an edit, even when its key changes, hence the two key
  // images.
  if (olds.size() == 1 && in.units.size() == 1 && old_kinds[0] == in.units[0].kind) {
    step(in.units[0].kind, 2, &olds[0], &in.units[0].record);
  } else {
    // Deletes go before adds because a new record may have the key of an old one. Three old and
    // two new records make five steps.
    for (size_t i = 0; i < olds.size(); ++i) step(old_kinds[i], 3, &olds[i], nullptr);
    for (const LocalUnit& u : in.units) step(u.kind, 1, nullptr, &u.record);
  }
  return RunSteps(steps, why);
}

bool LocalStore::Remove(const std::vector<std::string>& unit_keys, std::string* why) {
  // An Incoming without units means delete to Store. Keys whose records are already gone count as
  // removed, so repeating a removal succeeds.
  Incoming none;
  return Store(none, unit_keys, why);
}

}  // namespace orvsync
