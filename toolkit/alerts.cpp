// The alert box and the OK box, and the transcript of both for tests.
#include <algorithm>

#include "toolkit/alert.h"
#include "toolkit/dialog.h"
#include "toolkit/internal.h"
#include "toolkit/util.h"
#include "toolkit/window.h"

namespace wx {

namespace {

// The text's lines, leading and trailing empty lines dropped, long lines
// wrapped at `width`.
std::vector<std::string> Lines(const std::string& text, int width) {
  std::vector<std::string> raw;
  size_t start = 0;
  // The piece after the last newline is kept as well, so a text ending in a newline yields a final
  // empty line, which the trimming below removes.
  while (true) {
    size_t nl = text.find('\n', start);
    raw.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  while (!raw.empty() && Trimmed(raw.front()).empty()) raw.erase(raw.begin());
  while (!raw.empty() && Trimmed(raw.back()).empty()) raw.pop_back();
  std::vector<std::string> out;
  for (auto& l : raw) {
    std::string rest = l;
    // Carriage returns and tabs become single blanks, so that the length compared with `width`
    // counts one cell per character.
    std::replace(rest.begin(), rest.end(), '\r', ' ');
    std::replace(rest.begin(), rest.end(), '\t', ' ');
    while (static_cast<int>(rest.size()) > width) {
      // The search starts at index `width` itself, because a blank there still leaves a piece of
      // exactly `width` characters before it.
      size_t brk = rest.rfind(' ', size_t(width));
      // With no blank to break at, or only one at the very start, which would give an empty line,
      // the word is cut at `width`.
      if (brk == std::string::npos || brk == 0) brk = size_t(width);
      out.push_back(rest.substr(0, brk));
      rest = rest.substr(brk == size_t(width) ? brk : brk + 1);
    }
    out.push_back(rest);
  }
  // RunBox relies on at least one line, even for an empty text.
  if (out.empty()) out.push_back("");
  return out;
}

// Icons other than 1 and 3 share the default mark, among them the 2 that AlertBox passes.
const char* IconMark(int icon) {
  switch (icon) {
    case 1: return "(i)";
    case 3: return "(X)";
    default: return "(!)";
  }
}

// An alert has one button: Escape acknowledges it as Enter does.
int AlertFilter(WindowPtr w, EVNT_Record* ev, int* item) {
  // Item 3 is the OK button: RunBox adds the mark first, the text second and OK third. Adding an
  // item before it would break this filter, the focus call and the test in UT_OKBox.
  if (ev->what == EV_KEY_DOWN && EVNT_KeyChar(ev->message) == KEY_ESCAPE) {
    *item = 3;
    return 1;
  }
  return DLG_StdFilter(w, ev, item);
}

// Builds and runs a box; returns the item that ended it (0 when closed).
int RunBox(const char* title, const std::string& text, int icon, bool cancel) {
  State& s = S();
  int sw = s.display ? s.display->Width() : 80;
  int sh = s.display ? s.display->Height() : 25;
  // On 80 columns this gives 68; on 25 columns the 13 left over is raised to 20.
  int maxw = std::max(20, std::min(70, sw - 12));
  auto lines = Lines(text, maxw);
  // Lines that do not fit are dropped from the end: 25 rows leave room for 17, and one line is
  // kept however low the screen.
  if (static_cast<int>(lines.size()) > sh - 8) lines.resize(size_t(std::max(1, sh - 8)));
  int tw = 0;
  for (auto& l : lines) tw = std::max(tw, static_cast<int>(l.size()));
  int buttons = cancel ? 8 + 2 + 8 : 8;
  // The text starts at column 5, so tw + 7 leaves two free columns to its right; the button row
  // and the title can also set the width.
  int cw = std::max({tw + 7, buttons + 4, static_cast<int>(std::string(title ? title : "").size()) + 8});
  // Three lines give a height of 7: text in rows 1 to 3, a blank row, the buttons in row 5 and a
  // last blank row.
  int ch = static_cast<int>(lines.size()) + 4;
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) joined += (i ? "\n" : "") + lines[i];
  WindowPtr w = DLG_New(WA_TITLE, title ? title : "", WA_SIZE_CELLS, cw, ch, WA_RESIZABLE, 0,
                        WA_ICONIZABLE, 0, 0);
  // A box that cannot be made looks like a closed one, so UT_OKBox answers Cancel.
  if (!w) return 0;
  DLG_AddItem(w, CTRL_STATIC_TEXT, IconMark(icon), IA_POS_CELLS, 1, 1, IA_ENABLED, 0, 0);
  DLG_AddItem(w, CTRL_STATIC_TEXT, joined.c_str(), IA_POS_CELLS, 5, 1, IA_ENABLED, 0, 0);
  int by = ch - 2;
  if (cancel) {
    int bx = (cw - buttons) / 2;
    DLG_AddItem(w, CTRL_BUTTON, "   OK   ", IA_RECT_CELLS, bx, by, bx + 8, by + 1,
                IA_DEFAULT_BUTTON, 1, 0);
    DLG_AddItem(w, CTRL_BUTTON, " Cancel ", IA_RECT_CELLS, bx + 10, by, bx + 18, by + 1, 0);
  } else {
    int bx = (cw - 8) / 2;
    DLG_AddItem(w, CTRL_BUTTON, "   OK   ", IA_RECT_CELLS, bx, by, bx + 8, by + 1,
                IA_DEFAULT_BUTTON, 1, 0);
    // Only the one-button box gets this filter; in the OK and Cancel box it would make Escape mean
    // OK.
    FilterProc f = AlertFilter;
    WND_Set(w, WA_FILTER_PROC, sizeof f, &f);
  }
  CenterWindow(w);
  SetFocus(w, 3);
  CloseMenus();
  int r = DLG_SimpleModal(w);
  DLG_Dispose(w);
  return r;
}

int Handler(const char* text) { return AlertBox(text); }



}  // namespace

int AlertBox(const char* text) {
  State& s = S();
  WXT_BoxRecord rec;
  rec.kind = "alert";
  rec.text = text ? text : "";
  rec.answer = 1;
  // Either automatic answer acknowledges an alert, since it has nothing to cancel.
  if (s.tests.auto_answer != WXT_ANSWER_NONE) {
    rec.automatic = true;
    s.tests.transcript.push_back(rec);
    return 1;
  }
  // The record is found again by its index, and the index is checked, because the transcript may
  // grow or be cleared while the box is open.
  size_t at = s.tests.transcript.size();
  s.tests.transcript.push_back(rec);
  RunBox("Alert", rec.text, 2, false);
  if (at < s.tests.transcript.size()) s.tests.transcript[at].answer = 1;
  return 1;
}

void InstallAlertHandler() { ALRT_SetHandler(Handler); }

}  // namespace wx

using namespace wx;

int UT_OKBox(const char* title, const char* text, int icon) {
  State& s = S();
  WXT_BoxRecord rec;
  rec.kind = "okbox";
  rec.title = title ? title : "";
  rec.text = text ? text : "";
  if (!s.running) {
    // Before the window system starts (or after it ended) nobody can answer:
    // the question is shown on the text screen and taken as Cancel, which
    // changes nothing.
    ALRT_Alert("%s\n%s", rec.title.c_str(), rec.text.c_str());
    // This return comes before the transcript and the automatic answer, so such a question is not
    // recorded.
    return 0;
  }
  if (s.tests.auto_answer != WXT_ANSWER_NONE) {
    rec.answer = s.tests.auto_answer == WXT_ANSWER_OK ? 1 : 0;
    rec.automatic = true;
    s.tests.transcript.push_back(rec);
    return rec.answer;
  }
  size_t at = s.tests.transcript.size();
  s.tests.transcript.push_back(rec);
  int r = RunBox(title, rec.text, icon, true);
  // Only OK counts as yes; Cancel, a closed box and a box that could not be made all give 0.
  int answer = r == 3 ? 1 : 0;
  if (at < s.tests.transcript.size()) s.tests.transcript[at].answer = answer;
  return answer;
}
