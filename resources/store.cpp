// The resource store: per type, a vector of resources sorted by number.
#include "resources/store.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "resources/path.h"
#include "resources/reader.h"
#include "resources/store_internal.h"

namespace {

struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};
using OwnedBytes = std::unique_ptr<uint8_t, FreeDeleter>;

// Moving an Entry keeps `data` valid, because moving `owned` hands over the same buffer. Vectors
// can therefore shift entries without disturbing pointers already given to callers.
struct Entry {
  int number = 0;
  bool hasName = false;
  std::string name;
  void* data = nullptr;  // borrowed, or owned.get()
  OwnedBytes owned;
  int32_t size = 0;
  bool loaded = true;
  std::string file;  // lazily loaded data (FONT)
};

struct Store {
  std::map<std::string, std::vector<Entry>> types;
  // Per type, a number from 1000 up below which every number is in use.
  // Resources are only ever added or replaced, so the first free number
  // never goes down, and numbering many resources 0 stays linear.
  std::map<std::string, int> freeFrom;
  rsrc::ReaderState reader;
};

Store& TheStore() {
  static Store store;
  return store;
}

// The four bytes that name the type; false when `type` is shorter.
bool TypeKey(const char* type, std::string* key) {
  if (!type) return false;
  size_t n = strnlen(type, 4);
  if (n < 4) return false;
  key->assign(type, 4);
  return true;
}

// Null when nothing of this type was entered; looking does not create an empty list. Entry
// pointers taken from the list hold only until the next insertion into it.
std::vector<Entry>* List(const char* type) {
  std::string key;
  if (!TypeKey(type, &key)) return nullptr;
  auto it = TheStore().types.find(key);
  return it == TheStore().types.end() ? nullptr : &it->second;
}

Entry* Find(std::vector<Entry>* list, int number) {
  if (!list) return nullptr;
  auto it = std::lower_bound(list->begin(), list->end(), number,
                             [](const Entry& e, int n) { return e.number < n; });
  return it != list->end() && it->number == number ? &*it : nullptr;
}

// With 5, 1000, 1001 and 1003 in use, the scan goes from 1000 to 1002 and remembers it. Once 1002
// is taken, the next call starts there and gives 1004. The lists must stay sorted for this.
int FirstFree(const std::string& key) {
  int& from = TheStore().freeFrom.try_emplace(key, 1000).first->second;
  auto found = TheStore().types.find(key);
  if (found == TheStore().types.end()) return from;
  const std::vector<Entry>* list = &found->second;
  int candidate = from;
  auto it = std::lower_bound(list->begin(), list->end(), candidate,
                             [](const Entry& e, int n) { return e.number < n; });
  for (; it != list->end() && it->number == candidate; ++it) ++candidate;
  from = candidate;
  return candidate;
}

OwnedBytes Allocate(size_t size) {
  // At least one byte, so that empty data is still a valid resource.
  return OwnedBytes(static_cast<uint8_t*>(std::malloc(size ? size : 1)));
}

int Enter(const char* type, int number, const char* name, Entry entry) {
  std::string key;
  if (!TypeKey(type, &key)) return 0;
  std::vector<Entry>& list = TheStore().types[key];
  if (number == 0) number = FirstFree(key);
  entry.number = number;
  entry.hasName = name != nullptr;
  entry.name = name ? name : "";
  auto it = std::lower_bound(list.begin(), list.end(), number,
                             [](const Entry& e, int n) { return e.number < n; });
  // Replacing an entry frees the bytes it owned, so data pointers handed out for that number
  // become invalid. Borrowed data is left alone.
  if (it != list.end() && it->number == number)
    *it = std::move(entry);
  else
    list.insert(it, std::move(entry));
  return number;
}

// Reads a lazily loaded resource in; false when its file cannot be read.
bool Load(Entry* e) {
  // A failure leaves the entry unloaded, so the next request tries again. The search path is the
  // one in force at the time of the request, not when the entry was made.
  if (e->loaded) return true;
  std::string path = RSRC_FindFile(e->file.c_str());
  if (path.empty()) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                          std::istreambuf_iterator<char>());
  if (in.bad() || bytes.size() > INT32_MAX) return false;
  OwnedBytes data = Allocate(bytes.size());
  if (!data) return false;
  if (!bytes.empty()) std::memcpy(data.get(), bytes.data(), bytes.size());
  // The entry is changed only from here on, after every step that can fail.
  e->owned = std::move(data);
  e->data = e->owned.get();
  e->size = static_cast<int32_t>(bytes.size());
  e->loaded = true;
  return true;
}

void* DataOf(Entry* e) {
  if (!e || !Load(e)) return nullptr;
  return e->data;
}

Entry* FindNamed(const char* type, const char* name) {
  std::vector<Entry>* list = List(type);
  if (!list || !name) return nullptr;
  // The list is in order of number, so of several resources with the same name the lowest number
  // is found. Names compare case-sensitively.
  for (Entry& e : *list)
    if (e.hasName && e.name == name) return &e;
  return nullptr;
}

// The leading digits of `s` as a 16-bit int, as the reader takes numbers.
int SixteenBit(const char* s) {
  unsigned value = 0;
  // Masking at each step keeps the product small and gives the same result as reducing at the end:
  // 65537 becomes 1 and 40000 becomes -25536. Without leading digits the result is 0.
  for (; *s >= '0' && *s <= '9'; ++s) value = (value * 10 + unsigned(*s - '0')) & 0xFFFFu;
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

}  // namespace

namespace rsrc {

int EnterOwned(const char* type, int number, const char* name,
               std::vector<uint8_t> bytes) {
  Entry e;
  e.owned = Allocate(bytes.size());
  if (!e.owned) return 0;
  if (!bytes.empty()) std::memcpy(e.owned.get(), bytes.data(), bytes.size());
  e.data = e.owned.get();
  e.size = static_cast<int32_t>(bytes.size());
  return Enter(type, number, name, std::move(e));
}

int EnterLazy(const char* type, int number, const char* name, std::string file) {
  Entry e;
  e.loaded = false;
  e.file = std::move(file);
  return Enter(type, number, name, std::move(e));
}

bool NameOf(const char* type, int number, std::string* name, bool* hasName) {
  Entry* e = Find(List(type), number);
  if (!e) return false;
  *name = e->name;
  *hasName = e->hasName;
  return true;
}

// In ascending order; empty for an unknown type.
std::vector<int> Numbers(const char* type) {
  std::vector<int> out;
  if (std::vector<Entry>* list = List(type))
    for (const Entry& e : *list) out.push_back(e.number);
  return out;
}

ReaderState& SharedReaderState() { return TheStore().reader; }

}  // namespace rsrc

int RSRC_OpenResourceFile(const char* name) {
  if (!name) return 0;
  std::string path = RSRC_FindFile(name);
  if (path.empty()) return 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  std::string text((std::istreambuf_iterator<char>(in)),
                   std::istreambuf_iterator<char>());
  if (in.bad()) return 0;
  // The number of resources entered is ignored: a file that can be read gives 1 even when nothing
  // in it parses.
  RSRC_ReadScript(text.data(), text.size());
  return 1;
}

void* RSRC_Get(const char* type, int number) {
  return DataOf(Find(List(type), number));
}

void* RSRC_GetNamed(const char* type, const char* name) {
  return DataOf(FindNamed(type, name));
}

int RSRC_GetIDFromName(const char* type, const char* name) {
  Entry* e = FindNamed(type, name);
  return e ? e->number : 0;
}

void* RSRC_GetAlpha(const char* type, const char* text, int deflt) {
  const char* ref = text ? text : "";
  if (*ref == '*') ++ref;
  // The first character after an optional "*" decides: "*12" and "12abc" both ask for number 12,
  // so a name that begins with a digit cannot be reached this way. A `deflt` of 0 means no
  // fallback.
  void* data = (*ref >= '0' && *ref <= '9') ? RSRC_Get(type, SixteenBit(ref))
                                            : RSRC_GetNamed(type, ref);
  if (!data && deflt != 0) data = RSRC_Get(type, deflt);
  return data;
}

// Nothing is reserved: two calls in a row give the same number until a resource is entered under
// it.
int RSRC_UniqueID(const char* type) {
  std::string key;
  if (!TypeKey(type, &key)) return 0;
  return FirstFree(key);
}

int RSRC_Add(void* data, const char* type, int number, const char* name) {
  if (!data) return 0;
  Entry e;
  // The caller's memory is borrowed, never freed here, and must outlive the entry. Its size stays
  // 0, which is also what RSRC_GetSize reports for it.
  e.data = data;
  return Enter(type, number, name, std::move(e));
}

int RSRC_AddCopy(const void* data, int32_t size, const char* type, int number,
                 const char* name) {
  if (!data || size < 0) return 0;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  return rsrc::EnterOwned(type, number, name, std::vector<uint8_t>(p, p + size));
}

int32_t RSRC_GetSize(const char* type, int number) {
  Entry* e = Find(List(type), number);
  // -1 means there is no such resource, whereas 0 also stands for a file that cannot be read.
  if (!e) return -1;
  if (!Load(e)) return 0;
  return e->size;
}

void RSRC_ResetForTests() {
  // Frees all owned data. The free numbers and the reader state must go with it, or numbering
  // would not restart at 1000 and an ESEQ could refer to a map that is gone.
  TheStore().types.clear();
  TheStore().freeFrom.clear();
  TheStore().reader = rsrc::ReaderState{};
}
