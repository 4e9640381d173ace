// Item kinds: one table of operations per kind, so that each kind's drawing
// and behaviour live together in one file and the rest of the toolkit asks
// the table instead of switching on the kind:
//
//   button.cpp      buttons, check boxes, radio buttons
//   text.cpp        edit boxes and text boxes (with the editing model)
//   select.cpp      select boxes (with the SLCT_ calls)
//   scroll_bar.cpp  scroll bars (with SCRLBR_Update and text coupling)
//   picture.cpp     static texts, icons, bitmaps, patterns, fill boxes,
//                   colour items, user items and unknown kinds
//
// A null operation means the kind has none: it draws nothing, takes no key,
// ignores the mouse, keeps its value when it acts, and so on.
// Toolkit-internal.
#pragma once

#include <string>

#include "toolkit/internal.h"

namespace wx {

struct ItemKind {
  bool focusable = false;      // takes the focus (Tab, a click)
  bool sized_by_text = false;  // its natural size follows a new caption or text
  // Once, when the item is made (ranges, the edit text).
  void (*init)(WX_Control* c) = nullptr;
  // Its size when no rectangle was given.
  void (*natural_size)(WX_Control* c) = nullptr;
  void (*draw)(Canvas& cv, WX_Window* w, WX_Control* c, bool focused) = nullptr;
  // Key and mouse: true when the item acts (the item procedure is called).
  bool (*key)(WX_Window* w, WX_Control* c, EVNT_Record* ev) = nullptr;
  bool (*mouse)(WX_Window* w, WX_Control* c, EVNT_Record* ev, int lx, int ly) = nullptr;
  // Its value when it acts (a button pressed, a check box toggled).
  void (*activate)(WX_Control* c) = nullptr;
  // Entered by Tab.
  void (*focus_gained)(WX_Control* c) = nullptr;
  // The text attribute (IA_TEXT): set and read (without: the caption).
  void (*set_text)(WX_Control* c, const std::string& text) = nullptr;
  std::string* (*text)(WX_Control* c) = nullptr;
  // After code changed its text, selection or scrolling (a text box moves
  // its scroll bars).
  void (*changed)(WX_Control* c) = nullptr;
  // Once its attribute list has been applied.
  void (*finish)(WX_Control* c) = nullptr;
  // The caret's cell inside the item, when it shows one.
  bool (*caret)(const WX_Control* c, int* col, int* row) = nullptr;
};

const ItemKind& KindOf(const WX_Control* c);

// The kinds, by file.
extern const ItemKind kButtonKind, kCheckBoxKind, kRadioButtonKind;  // button.cpp
extern const ItemKind kEditBoxKind, kTextBoxKind;                    // text.cpp
extern const ItemKind kSelectBoxKind;                                // select.cpp
extern const ItemKind kScrollBarKind;                                // scroll_bar.cpp
extern const ItemKind kStaticTextKind, kPictureKind, kInertKind;     // picture.cpp

// Drawing helpers the kinds share (items.cpp): one-byte text from `from`,
// `n` cells; the first code point of a glyph string.
void PutLatin1(Canvas& cv, int x, int y, const std::string& s, int from, int n, uint8_t fg,
               uint8_t bg, uint8_t attr = 0);
char32_t Cp(const char* utf8);

}  // namespace wx
