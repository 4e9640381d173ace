// Commands bound to menu items: MENU_BindItemProc enters a procedure under
// its name as an "IPRC" resource; a chosen item or MENU_Call finds the
// procedure by that name and calls it in the form it was bound with.
#include <cstdlib>
#include <cstring>
#include <string>

#include "resources/store.h"
#include "toolkit/internal.h"
#include "toolkit/menu.h"

namespace wx {

namespace {

// The data of an "IPRC" resource entered by MENU_BindItemProc.
struct Binding {
  uint32_t magic;
  int form;  // 0 void(), 1 int(), 2 int(int), 3 WindowPtr(), 4 MenuProc
  void* fn;
};
constexpr uint32_t kBindingMagic = 0x49505243;  // "IPRC"

int Bind(int form, void* fn, const char* name) {
  if (!fn || !name || !*name) return 0;
  Binding b{kBindingMagic, form, fn};
  int number = RSRC_GetIDFromName("IPRC", name);
  if (!number) number = RSRC_UniqueID("IPRC");
  return RSRC_AddCopy(&b, sizeof b, "IPRC", number, name);
}

}  // namespace

int CallBinding(const std::string& ref, int value, int menu) {
  void* data = RSRC_GetAlpha("IPRC", ref.c_str(), 0);
  if (!data) return 0;
  Binding b;
  std::memcpy(&b, data, sizeof b);
  if (b.magic != kBindingMagic || !b.fn) return 0;
  switch (b.form) {
    case 0: reinterpret_cast<void (*)()>(b.fn)(); break;
    case 1: reinterpret_cast<int (*)()>(b.fn)(); break;
    case 2: reinterpret_cast<int (*)(int)>(b.fn)(value); break;
    case 3: reinterpret_cast<WindowPtr (*)()>(b.fn)(); break;
    case 4: reinterpret_cast<MenuProc>(b.fn)(FrontWindow(), menu, value); break;
    default: return 0;
  }
  MarkDirty();
  return 1;
}

std::string BoundName(const MenuInfo& m, const MenuInfo::Item& it, int* value) {
  std::string ref = it.argument;
  size_t slash = ref.find('/');
  if (slash != std::string::npos) {
    if (value) *value = std::atoi(ref.c_str() + slash + 1);
    ref.resize(slash);
  }
  if (!it.has_argument || ref.empty()) ref = m.item_proc;
  return ref;
}

}  // namespace wx

using namespace wx;

int MENU_BindItemProc(void (*proc)(), const char* name, int) {
  return Bind(0, reinterpret_cast<void*>(proc), name);
}
int MENU_BindItemProc(int (*proc)(), const char* name, int) {
  return Bind(1, reinterpret_cast<void*>(proc), name);
}
int MENU_BindItemProc(int (*proc)(int), const char* name, int) {
  return Bind(2, reinterpret_cast<void*>(proc), name);
}
int MENU_BindItemProc(WindowPtr (*proc)(), const char* name, int) {
  return Bind(3, reinterpret_cast<void*>(proc), name);
}
int MENU_BindItemProc(MenuProc proc, const char* name, int) {
  return Bind(4, reinterpret_cast<void*>(proc), name);
}

int MENU_Call(const char* name, int value) {
  if (!name) return 0;
  return CallBinding(name, value, 0);
}
