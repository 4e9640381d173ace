// The notepad: a free-text editing window with a menu of its own to open,
// save and close a text file, cut, copy and paste, and find text. It asks
// before unsaved text is lost (closing the window, opening another file,
// ending the session). Any number of notepads may be open.
//
// Keys beside the menu: Ctrl-N new, Ctrl-O open, Ctrl-S save, Ctrl-W close,
// Ctrl-F find, F3 find next; the text box itself takes Ctrl-A select all,
// Ctrl-X cut, Ctrl-C copy and Ctrl-V paste.
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "resources/reader.h"
#include "resources/store.h"
#include "toolkit/desk/desk.h"
#include "toolkit/desk/notepad_file.h"
#include "toolkit/toolkit.h"

static_assert(NOTE_MAX_FILE == TE_MAX_TEXT, "a file the notepad opens fits its text box");

namespace {

constexpr int kTextItem = 1;
constexpr int kBarItem = 2;
constexpr int kCols = 64;
constexpr int kRows = 16;

// The notepad window's menu, entered into the store the first time.
constexpr const char* kMenuName = "TEDIT_Menu";
constexpr const char* kCommandName = "TEDIT_Command";
constexpr const char kMenuScript[] =
    "MENU 0 \"TEDIT_Menu\"\n"
    "  \"Notepad\" ; ; ; \"TEDIT_Command\" ; ; 0 ;\n"
    "  \"New\\tCtrl-N\" ; \"Open...\\tCtrl-O\" ; \"Save\\tCtrl-S\" ; \"Save As...\" ;\n"
    "  \"Close\\tCtrl-W\" ;\n"
    "  \"Cut\\tCtrl-X\" ; \"Copy\\tCtrl-C\" ; \"Paste\\tCtrl-V\" ; \"Select All\\tCtrl-A\" ;\n"
    "  \"Find...\\tCtrl-F\" ; \"Find Next\\tF3\" ;\n";
enum Command {
  CMD_NEW = 1, CMD_OPEN, CMD_SAVE, CMD_SAVE_AS, CMD_CLOSE,
  CMD_CUT, CMD_COPY, CMD_PASTE, CMD_SELECT_ALL,
  CMD_FIND, CMD_FIND_NEXT,
};

struct Note {
  WindowPtr dp = nullptr;
  std::string path;   // "" while untitled
  std::string saved;  // the text as last opened or saved
  std::string find;   // the last text looked for
  bool match_case = false;
  bool utf8 = false;  // the file is saved as UTF-8 (see notepad_file.h)
};

// New notepads save as UTF-8 where the terminal speaks it.
bool LocaleIsUtf8() {
  const char* cs = nl_langinfo(CODESET);
  return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

std::vector<std::unique_ptr<Note>> notes;  // every open notepad

Note* NoteOf(WindowPtr window) {
  for (auto& n : notes)
    if (n->dp == window) return n.get();
  return nullptr;
}

std::string TextOf(const Note& note) {
  int len = 0;
  char* text = nullptr;
  if (!DLG_GetItem(note.dp, kTextItem, IA_TEXT, &len, &text) || !text) return std::string();
  return std::string(text, static_cast<size_t>(len));
}

bool Dirty(const Note& note) { return TextOf(note) != note.saved; }

std::string DisplayName(const Note& note) {
  if (note.path.empty()) return "Untitled";
  size_t slash = note.path.find_last_of('/');
  return slash == std::string::npos ? note.path : note.path.substr(slash + 1);
}

void SetTitle(const Note& note) {
  std::string title = note.path.empty() ? "Notepad" : "Notepad - " + DisplayName(note);
  WND_Set(note.dp, WA_TITLE, static_cast<int>(title.size()) + 1, title.c_str());
}

// ---- Small modal boxes built in code ------------------------------------------

// Asks for a file name (or a text to find). Returns false on Cancel.
bool AskText(const char* title, const char* prompt, std::string* text, bool* match_case) {
  WindowPtr box = DLG_New(WA_TITLE, title, WA_SIZE_CELLS, 52, 7, WA_RESIZABLE, 0,
                          CTRL_STATIC_TEXT, prompt, IA_POS_CELLS, 2, 1, IA_ENABLED, 0,
                          CTRL_EDIT_BOX, text->c_str(), IA_RECT_CELLS, 2, 2, 50, 3,
                          IA_SINGLE_LINE, 1,
                          CTRL_BUTTON, "   OK   ", IA_POS_CELLS, 12, 5, IA_DEFAULT_BUTTON, 1,
                          CTRL_BUTTON, "Cancel", IA_POS_CELLS, 30, 5,
                          0);
  if (!box) return false;
  int check = 0;
  if (match_case) {
    check = DLG_AddItem(box, CTRL_CHECK_BOX, "Match case", IA_POS_CELLS, 2, 3,
                        IA_VALUE, *match_case ? 1 : 0, 0);
  }
  WND_SetI(box, WA_CURRENT_ITEM, 2);
  bool ok = false;
  for (;;) {
    int item = DLG_SimpleModal(box);
    if (item == 3) {
      ok = true;
      break;
    }
    if (item == 4 || item == 0) break;
  }
  if (ok) {
    int len = 0;
    char* typed = nullptr;
    DLG_GetItem(box, 2, IA_TEXT, &len, &typed);
    text->assign(typed ? typed : "", typed ? static_cast<size_t>(len) : 0);
    if (match_case && check) *match_case = DLG_GetIItem(box, check, IA_VALUE) != 0;
  }
  DLG_Dispose(box);
  return ok;
}

enum Answer { ANSWER_CANCEL, ANSWER_SAVE, ANSWER_DISCARD };

Answer AskSave(const Note& note) {
  std::string text = "Save the changes to " + DisplayName(note) + "?";
  WindowPtr box = DLG_New(WA_TITLE, " Notepad ", WA_SIZE_CELLS, 46, 6, WA_RESIZABLE, 0,
                          CTRL_STATIC_TEXT, text.c_str(), IA_POS_CELLS, 2, 1, IA_ENABLED, 0,
                          CTRL_BUTTON, "  Save  ", IA_POS_CELLS, 2, 4, IA_DEFAULT_BUTTON, 1,
                          CTRL_BUTTON, "Don't Save", IA_POS_CELLS, 16, 4,
                          CTRL_BUTTON, "Cancel", IA_POS_CELLS, 34, 4,
                          0);
  if (!box) return ANSWER_CANCEL;
  Answer answer = ANSWER_CANCEL;
  for (;;) {
    int item = DLG_SimpleModal(box);
    if (item == 2) answer = ANSWER_SAVE;
    else if (item == 3) answer = ANSWER_DISCARD;
    else if (item != 4 && item != 0) continue;
    break;
  }
  DLG_Dispose(box);
  return answer;
}

// ---- Commands ------------------------------------------------------------------

bool SaveTo(Note* note, const std::string& path) {
  std::string text = TextOf(*note);
  std::string why;
  if (!NOTE_WriteFile(path, note->utf8 ? NOTE_EncodeUtf8(text) : text, &why)) {
    ALRT_Alert("Cannot save %s:\n%s", path.c_str(), why.c_str());
    return false;
  }
  note->path = path;
  note->saved = text;
  SetTitle(*note);
  return true;
}

bool SaveAs(Note* note) {
  std::string path = note->path;
  for (;;) {
    if (!AskText(" Save As ", "Save the text as:", &path, nullptr)) return false;
    if (path.empty()) {
      ALRT_Alert("Please type a file name.");
      continue;
    }
    if (path != note->path && access(path.c_str(), F_OK) == 0) {
      std::string ask = path + " already exists.\nReplace it?";
      if (!UT_OKBox(" Save As ", ask.c_str(), 2)) continue;
    }
    // A name that cannot be saved to is offered again to be put right
    // (or the save cancelled), not forgotten.
    if (SaveTo(note, path)) return true;
  }
}

bool Save(Note* note) { return note->path.empty() ? SaveAs(note) : SaveTo(note, note->path); }

// True when the text may be dropped: it is saved, or the user saved it or
// chose not to.
bool MayDrop(Note* note) {
  if (!Dirty(*note)) return true;
  switch (AskSave(*note)) {
    case ANSWER_SAVE: return Save(note);
    case ANSWER_DISCARD: return true;
    case ANSWER_CANCEL: break;
  }
  return false;
}

void Open(Note* note) {
  if (!MayDrop(note)) return;
  std::string path;
  for (;;) {
    if (!AskText(" Open ", "Open the text file:", &path, nullptr)) return;
    if (path.empty()) {
      ALRT_Alert("Please type a file name.");
      continue;
    }
    std::string text, why;
    if (!NOTE_ReadFile(path, &text, &why)) {
      ALRT_Alert("Cannot open %s:\n%s", path.c_str(), why.c_str());
      continue;
    }
    std::string decoded;
    if (NOTE_DecodeUtf8(text, &decoded)) {
      text = std::move(decoded);
      note->utf8 = true;
    } else {
      // Plain ASCII saves either way; other bytes are kept as they are.
      bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
      note->utf8 = ascii && LocaleIsUtf8();
    }
    DLG_SetItem(note->dp, kTextItem, IA_TEXT, static_cast<int>(text.size()), text.c_str());
    DLG_SetIItem(note->dp, kTextItem, IA_SEL_START, 0);
    DLG_SetIItem(note->dp, kTextItem, IA_SEL_END, 0);
    note->path = path;
    note->saved = TextOf(*note);
    SetTitle(*note);
    return;
  }
}

// Hands the text box an editing key as if typed: the menu's Cut, Copy,
// Paste and Select All do what Ctrl-X, Ctrl-C, Ctrl-V and Ctrl-A do there,
// with the window system's clipboard.
void EditKey(const Note& note, char letter) {
  WND_SetI(note.dp, WA_CURRENT_ITEM, kTextItem);
  EVNT_Record ev;
  ev.what = EV_KEY_DOWN;
  ev.message = EVNT_KeyMessage(0, letter - '@');
  ev.when = EVNT_TickCount();
  ev.modifiers = MOD_CTRL;
  DLG_Button(note.dp, &ev);
}

void Find(Note* note, bool ask) {
  if (ask || note->find.empty()) {
    std::string find = note->find;
    bool match_case = note->match_case;
    if (!AskText(" Find ", "Find the text:", &find, &match_case) || find.empty()) return;
    note->find = find;
    note->match_case = match_case;
  }
  std::string text = TextOf(*note);
  size_t from = static_cast<size_t>(std::max(0, DLG_GetIItem(note->dp, kTextItem, IA_SEL_END)));
  size_t at = NOTE_Find(text, note->find, from, note->match_case);
  if (at == std::string::npos) {
    ALRT_Alert("Cannot find \"%s\".", note->find.c_str());
    return;
  }
  DLG_SetIItem(note->dp, kTextItem, IA_SEL_START, static_cast<int>(at));
  DLG_SetIItem(note->dp, kTextItem, IA_SEL_END, static_cast<int>(at + note->find.size()));
  WND_SetI(note->dp, WA_CURRENT_ITEM, kTextItem);
}

void Run(Note* note, int command) {
  switch (command) {
    case CMD_NEW: TEDIT_New(); break;
    case CMD_OPEN: Open(note); break;
    case CMD_SAVE: Save(note); break;
    case CMD_SAVE_AS: SaveAs(note); break;
    case CMD_CLOSE: WND_Dispose(note->dp); break;
    case CMD_CUT: EditKey(*note, 'X'); break;
    case CMD_COPY: EditKey(*note, 'C'); break;
    case CMD_PASTE: EditKey(*note, 'V'); break;
    case CMD_SELECT_ALL: EditKey(*note, 'A'); break;
    case CMD_FIND: Find(note, true); break;
    case CMD_FIND_NEXT: Find(note, false); break;
    default: break;
  }
}

int NoteCommand(WindowPtr window, int, int value) {
  Note* note = NoteOf(window);
  if (!note) note = NoteOf(WND_Front());
  if (note) Run(note, value);
  return value;
}

// The command of a control key or F3, 0 for none.
int CommandOfKey(const EVNT_Record* ev) {
  int ch = EVNT_KeyChar(ev->message);
  if (EVNT_KeyScan(ev->message) == SCAN_F3) return CMD_FIND_NEXT;
  switch (ch) {
    case 'N' - '@': return CMD_NEW;
    case 'O' - '@': return CMD_OPEN;
    case 'S' - '@': return CMD_SAVE;
    case 'W' - '@': return CMD_CLOSE;
    case 'F' - '@': return CMD_FIND;
    default: return 0;
  }
}

int NoteEvent(WindowPtr window, EVNT_Record* ev) {
  Note* note = NoteOf(window);
  if (note && (ev->what == EV_KEY_DOWN || ev->what == EV_AUTO_KEY)) {
    int command = CommandOfKey(ev);
    if (command) {
      Run(note, command);
      return 1;
    }
  }
  return DLG_Button(window, ev);
}

int NoteClose(WindowPtr window) {
  Note* note = NoteOf(window);
  if (!note) return 1;
  if (!MayDrop(note)) return 0;
  notes.erase(std::remove_if(notes.begin(), notes.end(),
                             [window](const std::unique_ptr<Note>& n) { return n->dp == window; }),
              notes.end());
  return 1;
}

void EnsureMenu() {
  if (!RSRC_GetNamed("MENU", kMenuName)) RSRC_ReadScript(kMenuScript, sizeof kMenuScript - 1);
  MENU_BindItemProc(NoteCommand, kCommandName, 0);
}

}  // namespace

WindowPtr TEDIT_New() {
  EnsureMenu();
  WindowPtr dp = DLG_New(WA_TITLE, "Notepad",
                         WA_SIZE_CELLS, kCols, kRows,
                         WA_RESIZABLE, 0,
                         WA_MENU_NAME, kMenuName,
                         WA_CLOSE_PROC, NoteClose,
                         WA_EVENT_PROC, NoteEvent,
                         CTRL_TEXT_BOX, "", IA_RECT_CELLS, 0, 0, kCols - 1, kRows,
                         CTRL_SCROLL_BAR, "", IA_RECT_CELLS, kCols - 1, 0, kCols, kRows,
                         0);
  if (!dp) return nullptr;
  TEXT_Bind(dp, kTextItem, kBarItem, 0);
  auto note = std::make_unique<Note>();
  note->dp = dp;
  note->utf8 = LocaleIsUtf8();
  notes.push_back(std::move(note));
  WND_SetI(dp, WA_CURRENT_ITEM, kTextItem);
  WND_Select(dp);
  return dp;
}

int TEDIT_IsNotepad(WindowPtr window) { return window && NoteOf(window) && WND_Exists(window) ? 1 : 0; }

int TEDIT_CloseAll() {
  // A notepad whose window is gone already (destroyed without its close
  // procedure) has nothing left to save and must not hold up the end.
  std::erase_if(notes, [](const std::unique_ptr<Note>& n) { return !WND_Exists(n->dp); });
  std::vector<WindowPtr> open;
  for (auto& n : notes) open.push_back(n->dp);
  for (WindowPtr w : open)
    if (NoteOf(w) && !WND_Dispose(w)) return 0;
  return 1;
}
