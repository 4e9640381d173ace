// sync.conf, the password sources and the state file.
#include <gtest/gtest.h>

#include "tests/sync/fixture.h"
#include "tools/sync/config.h"
#include "tools/sync/state.h"

namespace sync_test {
namespace {

}  // namespace
}  // namespace sync_test
