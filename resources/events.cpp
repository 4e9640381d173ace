// Event mappings: the kept form of "EVNT" and the event-string syntax.
#include <cctype>
#include <cstring>

#include "resources/kept.h"

namespace {

// Converts event mappings between a little-endian byte image and RSRC_EventMap, and parses typed
// event strings into key sequences. Encoding appends words and length-prefixed blocks through
// PutWord and PutBlock; decoding reads the same sequence back through Cursor, whose position moves
// on only past data that was there. Both directions must therefore keep the same field order. The
// string parser is separate from the image code: it finds names in the two tables through Lookup
// and gathers modifiers until a key takes them.
void PutWord(std::vector<uint8_t>* out, int v) {
  out->push_back(static_cast<uint8_t>(v & 0xFF));
  out->push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// An absent block is the single word 0, while a present but empty text is count 1, its NUL and a
// pad byte, so the two stay distinct. The count covers the NUL but not the pad: "ab" gives count
// 3, three bytes and one pad, "a" gives count 2 and no pad.
void PutBlock(std::vector<uint8_t>* out, const std::string& text, bool present) {
  if (!present) {
    PutWord(out, 0);
    return;
  }
  size_t n = text.size() + 1;
  PutWord(out, static_cast<int>(n));
  out->insert(out->end(), text.begin(), text.end());
  out->push_back(0);
  if (n & 1) out->push_back(0);
}

// Keeps pos <= size at all times, so the unsigned size - pos in the checks cannot wrap around.
struct Cursor {
  const uint8_t* p;
  size_t size;
  size_t pos = 0;
  bool Word(int* v) {
    if (size - pos < 2) return false;
    *v = p[pos] | (p[pos + 1] << 8);
    pos += 2;
    return true;
  }
  bool Block(std::string* text, bool* present) {
    int n;
    if (!Word(&n) || size - pos < static_cast<size_t>(n)) return false;
    const char* s = reinterpret_cast<const char*>(p + pos);
    // The text ends at the first NUL inside the block, or at the block's end when there is none,
    // so a missing terminator never leads past the n bytes.
    text->assign(s, strnlen(s, static_cast<size_t>(n)));
    *present = n != 0;
    size_t padded = static_cast<size_t>(n) + (n & 1);
    // A missing pad byte at the very end of the image is accepted: pos then stops at size instead
    // of passing it.
    pos += padded <= size - pos ? padded : size - pos;
    return true;
  }
};

struct Name {
  const char* name;
  int code;
};

const Name kKeys[] = {
    {"sp", ' '}, {"space", ' '}, {"tab", '\t'}, {"esc", 27},
    {"F1", RSRC_KEY_F1}, {"F2", RSRC_KEY_F1 + 1}, {"F3", RSRC_KEY_F1 + 2},
    {"F4", RSRC_KEY_F1 + 3}, {"F5", RSRC_KEY_F1 + 4}, {"F6", RSRC_KEY_F1 + 5},
    {"F7", RSRC_KEY_F1 + 6}, {"F8", RSRC_KEY_F1 + 7}, {"F9", RSRC_KEY_F1 + 8},
    {"F10", RSRC_KEY_F1 + 9}, {"F11", RSRC_KEY_F1 + 10}, {"F12", RSRC_KEY_F1 + 11},
    {"Home", RSRC_KEY_HOME}, {"up", RSRC_KEY_UP}, {"PgUp", RSRC_KEY_PGUP},
    {"PageUp", RSRC_KEY_PGUP}, {"left", RSRC_KEY_LEFT}, {"right", RSRC_KEY_RIGHT},
    {"end", RSRC_KEY_END}, {"down", RSRC_KEY_DOWN}, {"PgDn", RSRC_KEY_PGDN},
    {"PageDown", RSRC_KEY_PGDN}, {"Ins", RSRC_KEY_INSERT}, {"Insert", RSRC_KEY_INSERT},
    {"Del", RSRC_KEY_DELETE}, {"Delete", RSRC_KEY_DELETE}, {"nl", '\n'},
    {"enter", '\r'}, {"return", '\r'}, {"bs", '\b'}, {"backspace", '\b'},
    {"center", RSRC_KEY_CENTER}, {"PrtScrn", RSRC_KEY_PRTSCRN},
    {"PrintScreen", RSRC_KEY_PRTSCRN}, {"ascii", RSRC_KEY_ASCII},
    {"click", RSRC_KEY_CLICK}, {"dbl", RSRC_KEY_DOUBLECLICK},
    {"doubleClick", RSRC_KEY_DOUBLECLICK},
};

const Name kModifiers[] = {
    {"rs", RSRC_MOD_RSHIFT}, {"right-shft", RSRC_MOD_RSHIFT},
    {"ls", RSRC_MOD_LSHIFT}, {"left-shft", RSRC_MOD_LSHIFT},
    {"ctrl", RSRC_MOD_CTRL}, {"alt", RSRC_MOD_ALT},
    {"sLck", RSRC_MOD_SCROLLLOCK}, {"scroll-lock", RSRC_MOD_SCROLLLOCK},
    {"nLck", RSRC_MOD_NUMLOCK}, {"num-lock", RSRC_MOD_NUMLOCK},
    {"cLck", RSRC_MOD_CAPSLOCK}, {"caps-lock", RSRC_MOD_CAPSLOCK},
    {"insA", RSRC_MOD_INSERT}, {"insert-active", RSRC_MOD_INSERT},
    {"rb", RSRC_MOD_RBUTTON}, {"right-button", RSRC_MOD_RBUTTON},
    {"mb", RSRC_MOD_MBUTTON}, {"middle-button", RSRC_MOD_MBUTTON},
    {"lb", RSRC_MOD_LBUTTON}, {"left-button", RSRC_MOD_LBUTTON},
    {"b", RSRC_MOD_ANYBUTTON}, {"btn", RSRC_MOD_ANYBUTTON},
    {"any-button", RSRC_MOD_ANYBUTTON},
    {"s", RSRC_MOD_SHIFT}, {"sh", RSRC_MOD_SHIFT}, {"shift", RSRC_MOD_SHIFT},
};

// Names compare without regard to case.
template <size_t N>
int Lookup(const Name (&table)[N], const std::string& word) {
  // The first match wins. Codes in both tables are positive, which leaves -1 free to mean an
  // unknown word.
  for (const Name& n : table)
    if (strcasecmp(n.name, word.c_str()) == 0) return n.code;
  return -1;
}

bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool IsNameChar(char c) { return IsAlnum(c) || c == '-'; }

}  // namespace

// Entries decoded before the data ran out stay in *out, with complete left false; an entry cut off
// in the middle is dropped. Bytes after the last counted entry are ignored.
bool RSRC_DecodeEventMap(const void* data, int32_t size, RSRC_EventMap* out) {
  *out = RSRC_EventMap{};
  out->complete = false;
  if (!data || size < 0) return false;
  Cursor c{static_cast<const uint8_t*>(data), static_cast<size_t>(size)};
  bool present;
  int count;
  if (!c.Block(&out->description, &present) || !c.Word(&count)) return false;
  for (int i = 0; i < count; ++i) {
    RSRC_EventEntry e;
    int keys;
    if (!c.Word(&e.command) || !c.Word(&keys)) return false;
    // Word yields 0 to 65535, but a command is signed: 0xFFFF becomes -1 here, and PutWord writes
    // -1 back as the same two bytes.
    e.command = static_cast<int16_t>(e.command);
    for (int k = 0; k < keys; ++k) {
      RSRC_EventKey key;
      if (!c.Word(&key.code) || !c.Word(&key.on) || !c.Word(&key.off)) return false;
      e.keys.push_back(key);
    }
    if (!c.Block(&e.procedure, &present) || !c.Block(&e.argument, &e.hasArgument))
      return false;
    out->entries.push_back(std::move(e));
  }
  out->complete = true;
  return true;
}

std::vector<uint8_t> RSRC_EncodeEventMap(const RSRC_EventMap& map) {
  std::vector<uint8_t> out;
  PutBlock(&out, map.description, true);
  PutWord(&out, static_cast<int>(map.entries.size()));
  for (const RSRC_EventEntry& e : map.entries) {
    PutWord(&out, e.command);
    PutWord(&out, static_cast<int>(e.keys.size()));
    for (const RSRC_EventKey& k : e.keys) {
      PutWord(&out, k.code);
      PutWord(&out, k.on);
      PutWord(&out, k.off);
    }
    PutBlock(&out, e.procedure, !e.procedure.empty());
    // Presence comes from hasArgument and not from the text, so an argument that is present but
    // empty survives a round trip. The procedure has no such flag, and an empty one is written as
    // none.
    PutBlock(&out, e.argument, e.hasArgument);
  }
  return out;
}

// A key is a single character or a key name; a run of letters and digits
// that is no key name stands for its characters one by one. Modifiers in
// "<...>" (separated by blanks or commas) apply to the key that follows.
bool RSRC_ParseEventString(const std::string& text, std::vector<RSRC_EventKey>* keys) {
  // Keys found before a failure remain in *keys, so callers must go by the return value.
  keys->clear();
  int on = 0, off = 0;
  bool pending = false;
  size_t i = 0, n = text.size();
  // Each key takes the gathered modifiers and resets them, so in "<ctrl>xy" only x carries ctrl
  // and y has none.
  auto push = [&](int code) {
    keys->push_back(RSRC_EventKey{code, on, off});
    on = off = 0;
    pending = false;
  };
  while (i < n) {
    char c = text[i];
    if (c == ' ') {
      // Only a blank separates keys without being one; a tab, for instance, reaches the last
      // branch and becomes a key itself. A "<" that ends the string does so too, because no
      // modifier list can follow it.
      ++i;
    } else if (c == '<' && i + 1 < n) {
      ++i;
      for (;;) {
        while (i < n && (text[i] == ' ' || text[i] == ',')) ++i;
        if (i >= n) return false;
        if (text[i] == '>') {
          ++i;
          break;
        }
        size_t start = i;
        while (i < n && IsNameChar(text[i])) ++i;
        int mod = Lookup(kModifiers, text.substr(start, i - start));
        // This also ends the loop on a character that cannot start a name: the word is then empty,
        // matches nothing and fails.
        if (mod < 0) return false;
        bool down = true;
        if (i < n && text[i] == '/') {
          size_t w = ++i;
          while (i < n && IsAlnum(text[i])) ++i;
          std::string word = text.substr(w, i - w);
          down = strcasecmp(word.c_str(), "on") == 0 || strcasecmp(word.c_str(), "up") == 0;
        }
        (down ? on : off) |= mod;
        // Set per modifier, so an empty "<>" demands no key after it.
        pending = true;
      }
    } else if (IsAlnum(c)) {
      size_t start = i;
      while (i < n && IsAlnum(text[i])) ++i;
      // The whole run must be a name: "F1" is one function key, but "F1Home" is no name and gives
      // six character keys. Names need a blank or another character that is not alphanumeric
      // between them.
      std::string run = text.substr(start, i - start);
      int code = run.size() > 1 ? Lookup(kKeys, run) : -1;
      if (code >= 0) {
        push(code);
      } else {
        for (char k : run) push(static_cast<unsigned char>(k));
      }
    } else {
      push(static_cast<unsigned char>(c));
      ++i;
    }
  }
  // Modifiers with no key after them, as in "x<alt>", make the string invalid even though keys
  // were found.
  return !pending && !keys->empty();
}
