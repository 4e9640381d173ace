// The local side of the sync: the data store of a directory, opened as the
// program opens it (so a running program keeps the sync away, and the sync
// keeps the program away), seen as units, and changed as the windows
// change it.
//
// A unit is one local record that is one resource on the server:
//   address   an address-book entry: one vCard ("address" US last US first)
//   schedule  a schedule entry other than a birthday entry: one VEVENT or
//             VTODO ("schedule" US date US am/pm US time US kind US name)
//   comments  a comment: one VJOURNAL ("comments" US name US date US am/pm
//             US time)
//   client    a contact person of a client: one vCard with the client as
//             ORG and X-ORVALIS-CONTACT 1 or 2 ("client" US client US 1|2);
//             a contact left empty is no unit. A card read for a contact
//             changes the client's own fields and that contact's.
// (US: the byte 0x1F). Birthday entries are not units: they follow their
// address-book entry, added, moved and deleted with it as the entry form
// does, and reach the server as the card's BDAY.
//
// The hash of a unit covers every field of its record (of a client
// contact: the client's fields and that contact's), so a change of any
// stored field is a local change, and a server change that the store
// cannot hold changes nothing locally.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/records.h"

namespace orvsync {

enum class UnitKind { kAddress, kSchedule, kComment, kClient };

struct LocalUnit {
  UnitKind kind;
  std::string key;     // the unit's name as above
  std::string record;  // the record's bytes in buffer-0 form
  std::string uid;     // the UID its export carries
  std::string text;    // the resource: a vCard or a VCALENDAR (local units)
  uint64_t hash = 0;
  std::string title;   // for the summary
  int contact = 0;     // kClient: the contact person the card is, 1 or 2
};

// A server resource read into records of the store.
struct Incoming {
  std::vector<LocalUnit> units;   // as they would be stored (no text)
  std::vector<std::string> lost;  // what the store does not keep, one line each
  std::string refused;            // why nothing of it can be stored ("" when it can)
  std::string uid;                // the resource's UID
  std::string title;
  uint64_t Hash() const;          // of the units together
};

class LocalStore {
 public:
  ~LocalStore();
  // Opens the store in the current directory (the caller has gone there),
  // creating missing files as the program does. False with the message
  // when the program runs or the files cannot be opened.
  bool Open(std::string* why);
  void Close();

  // The units of the kinds a collection carries.
  std::vector<LocalUnit> Units(bool cards, bool schedule, bool comments, const std::string& tzid);

  // A server resource (vCard or iCalendar) read as records of the kinds
  // the collection carries.
  Incoming Read(const std::string& text, bool card, bool schedule, bool comments, const std::string& tzid);

  // Stores `in` in place of the units `old_keys` (empty: added); false
  // with the store's refusal in `why` (then nothing is changed).
  bool Store(const Incoming& in, const std::vector<std::string>& old_keys, std::string* why);
  // Deletes the units (and the birthday entries no other owner needs).
  bool Remove(const std::vector<std::string>& keys, std::string* why);

 private:
  bool open_ = false;
};

// The export's text of a resource with its UID line set to `uid`.
std::string WithUid(const std::string& text, const std::string& uid);
// The UID of a vCard or iCalendar text ("" when it has none).
std::string UidOf(const std::string& text);
// FNV-1a, 64 bits.
uint64_t Fnv64(const std::string& bytes);

}  // namespace orvsync
