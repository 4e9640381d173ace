// Change notices (data/watch.h).
#include "data/watch.h"

#include <vector>

namespace {

// One registration. The same hook and data may be added twice; each gets its own handle and its
// own call.
struct Watcher {
  int handle;
  DT_ChangeHook hook;
  void* data;
};

std::vector<Watcher>& Watchers() {
  // Never deleted, so the list is still there for code that runs during static destruction.
  static std::vector<Watcher>* w = new std::vector<Watcher>();
  return *w;
}
int g_next_handle = 1;

}  // namespace

int DT_Watch(DT_ChangeHook hook, void* data) {
  if (!hook) return 0;
  // Handles count up from 1 and are not reused on removal; 0 stays free to mean refusal.
  int handle = g_next_handle++;
  Watchers().push_back({handle, hook, data});
  return handle;
}

void DT_Unwatch(int handle) {
  auto& w = Watchers();
  for (auto it = w.begin(); it != w.end(); ++it)
    if (it->handle == handle) {
      w.erase(it);
      return;
    }
}

void DT_NotifyChange(int file, const void* before, const void* after) {
  // A copy: a hook may remove itself or add another.
  std::vector<Watcher> now = Watchers();
  // A hook removed during this round is still called from the copy, so its data must outlive the
  // round; one added waits for the next change.
  for (const Watcher& w : now) w.hook(w.data, file, before, after);
}
