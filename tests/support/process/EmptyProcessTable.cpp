// Linked into every test program: the host-running check reads an empty fake
// process table unless a test sets up another, so no test sees a host that
// happens to run on the machine.
#include "tests/support/ProcessTable.h"

namespace {

FakeProcessTable s_Empty;

} // namespace
