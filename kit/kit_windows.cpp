// The kit's window steps: open, show again, hide, close; the field tables;
// the opened-record guard.
#include <cstring>

#include "data/changes.h"
#include "data/record_layer.h"
#include "kit/dialog_procs.h"
#include "kit/kit.h"
#include "toolkit/toolkit.h"

namespace {

// A handle whose window is gone (closed through its frame without our close
// procedure hearing of it, or never made) is forgotten with its flags.
void forget_stale(WindowPtr* handle, int* on, int* hidden) {
  // The handle is cleared first, so that the one test below covers both a window that is gone and
  // one never made.
  if (*handle != nullptr && !WND_Exists(*handle)) *handle = nullptr;
  if (*handle == nullptr) {
    *on = 0;
    *hidden = 0;
  }
}

WindowPtr create(int dialog, const char* missing) {
  WX_SetCursor(CURSOR_BUSY);
  WindowPtr w = DLOG_New(dialog);
  // Restored before the result is tested, so a failed creation does not leave the busy cursor
  // behind the alert.
  WX_SetCursor(CURSOR_NORMAL);
  if (w == nullptr) {
    ALRT_Alert("%s", missing);
    return nullptr;
  }
  WND_SetI(w, WA_RESIZABLE, 0);
  WND_SetI(w, WA_ICONIZABLE, 0);
  return w;
}

// The existence test must stay ahead of WND_GetI, so that a window already gone is never asked for
// its attributes.
bool shown(WindowPtr w) { return w != nullptr && WND_Exists(w) && WND_GetI(w, WA_VISIBLE) != 0; }

}  // namespace

KitOpen KIT_OpenSearch(const KitFamily& f) {
  // Must come before the flags are read: a window that is gone would otherwise still count as on
  // or hidden.
  forget_stale(f.search, f.search_on, f.search_hidden);
  if (TooManyWindowsOpen(f.family)) return KIT_REFUSED;
  // Neither on nor hidden means there is no window to reuse. The on flag is set only after
  // creation succeeds, so a failure leaves both flags 0 and the next call tries again.
  if (*f.search_on == 0 && *f.search_hidden == 0) {
    *f.search = create(f.search_dialog, f.search_missing);
    if (*f.search == nullptr) return KIT_FAILED;
    *f.search_on = 1;
    return KIT_CREATED;
  }
  if (*f.search_on == 1) {
    ALRT_Alert("%s", f.search_already_on);
    return KIT_ALREADY_ON;
  }
  *f.search_hidden = 0;
  *f.search_on = 1;
  WIN_ShowAgain(*f.search);
  return KIT_SHOWN_AGAIN;
}

void KIT_HideSearch(const KitFamily& f) {
  WindowPtr w = *f.search;
  if (w == nullptr || !WND_Exists(w)) return;
  // The neighbour is looked up while the window is still in place, since WIN_Hide needs it.
  // Clearing the on flag also takes this window out of the count in TooManyWindowsOpen.
  WindowPtr behind = WND_Next(w);
  *f.search_hidden = 1;
  *f.search_on = 0;
  WIN_Hide(w, behind);
}

// Only makes the form ready: neither a new nor a hidden form gets its on flag here. The caller can
// fill the fields first and must then call KIT_ShowForm, which sets the flags and shows the
// window.
KitOpen KIT_OpenForm(const KitFamily& f) {
  forget_stale(f.form, f.form_on, f.form_hidden);
  if (*f.form_on == 1) {
    ALRT_Alert("%s", f.form_already_on);
    return KIT_ALREADY_ON;
  }
  if (*f.form_hidden == 1) return KIT_SHOWN_AGAIN;
  *f.form = create(f.form_dialog, f.form_missing);
  return *f.form == nullptr ? KIT_FAILED : KIT_CREATED;
}

void KIT_ShowForm(const KitFamily& f) {
  if (*f.form == nullptr) return;
  *f.form_hidden = 0;
  *f.form_on = 1;
  WIN_ShowAgain(*f.form);
}

void KIT_HideForm(const KitFamily& f) {
  WindowPtr w = *f.form;
  if (w == nullptr || !WND_Exists(w)) return;
  WindowPtr behind = WND_Next(w);
  *f.form_on = 0;
  *f.form_hidden = 1;
  WindowPtr search = *f.search;
  const bool search_in_sight = *f.search_on == 1 && shown(search);
  // The family's own search window is preferred as the one to go to, then the window behind if it
  // is visible; null is passed when neither can be seen.
  WIN_Hide(w, search_in_sight ? search : (shown(behind) ? behind : nullptr));
}

// Forgets the handle together with its flags, so the next open creates a new window. The null
// tests keep a null `window` from matching a handle that is itself null. A window that is neither
// of the two changes nothing, and the result is 1 in every case.
int KIT_CloseProc(const KitFamily& f, WindowPtr window) {
  if (window != nullptr && window == *f.form) {
    *f.form_on = 0;
    *f.form_hidden = 0;
    *f.form = nullptr;
  } else if (window != nullptr && window == *f.search) {
    *f.search_on = 0;
    *f.search_hidden = 0;
    *f.search = nullptr;
  }
  return 1;
}

// ---- Field tables ------------------------------------------------------------

void KIT_SetUpFields(WindowPtr w, std::span<const KitField> fields) {
  for (const KitField& f : fields) {
    if (f.attrs & KF_SINGLE_LINE) DLG_SetIItem(w, f.item, IA_SINGLE_LINE, 1);
    if (f.attrs & KF_FOLLOW_H) DLG_SetIItem(w, f.item, IA_FOLLOW_CARET_H, 1);
    if (f.attrs & KF_FOLLOW_V) DLG_SetIItem(w, f.item, IA_FOLLOW_CARET_V, 1);
    FLD_Limit(w, f.item, f.max_length);
  }
}

void KIT_FillFields(WindowPtr w, std::span<const KitField> fields, const void* record) {
  const char* base = static_cast<const char*>(record);
  for (const KitField& f : fields) {
    // Entries without a place in the record are skipped here and in KIT_CopyFields, but
    // KIT_SetUpFields and KIT_BlankFields still handle their items.
    if (f.offset == KIT_NO_FIELD) continue;
    char text[KIT_KEY_MAX * 2];
    // The width includes the field's last byte, so a width of 36 shows at most 35 characters. The
    // bound also means the stored field needs no terminator.
    const std::size_t n = strnlen(base + f.offset, f.width - 1);
    std::memcpy(text, base + f.offset, n);
    text[n] = '\0';
    FLD_Set(w, f.item, text);
  }
}

void KIT_CopyFields(WindowPtr w, std::span<const KitField> fields, void* record) {
  char* base = static_cast<char*>(record);
  for (const KitField& f : fields) {
    if (f.offset == KIT_NO_FIELD) continue;
    const char* text = FLD_Text(w, f.item);
    const std::size_t n = strnlen(text, f.width - 1);
    // Writes neither padding nor terminator: after a shorter text the rest of the field keeps its
    // old bytes, so the record must be blanked beforehand if they are not wanted.
    std::memcpy(base + f.offset, text, n);
  }
}

void KIT_BlankFields(WindowPtr w, std::span<const KitField> fields) {
  for (const KitField& f : fields) FLD_Set(w, f.item, "");
}

// ---- Opened-record guard --------------------------------------------------------

void KIT_Remember(KitOpened* opened, int action, int key, const char* image, int length) {
  opened->action = action;
  opened->key = key;
  // A negative length would become a huge size in the copy below. The upper limit leaves at least
  // one zero byte within KIT_KEY_MAX.
  if (length < 0) length = 0;
  if (length >= KIT_KEY_MAX) length = KIT_KEY_MAX - 1;
  opened->length = length;
  std::memset(opened->image, 0, sizeof opened->image);
  if (image != nullptr) std::memcpy(opened->image, image, static_cast<std::size_t>(length));
}

bool KIT_Reread(const KitOpened& opened, void* record0, std::size_t size) {
  // Other actions have no opened record to check, so they pass without a read.
  if (opened.action != 2 && opened.action != 3) return true;
  // The read puts the stored record into buffer 0: keep the form's.
  char saved[512];
  if (size > sizeof saved) size = sizeof saved;
  std::memcpy(saved, record0, size);
  const int status = DT_EQREC(opened.key, opened.image);
  // Put back before the status is looked at, so the form's data is in the buffer again whether the
  // record was found or not.
  std::memcpy(record0, saved, size);
  if (status == 0) return true;
  error = status;
  KIT_AlertChange(opened.action, status, isam_fil);
  return false;
}

void KIT_AlertChange(int action, int status, int file) { CHG_Alert(action, status, file); }
