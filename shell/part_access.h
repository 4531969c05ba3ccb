#pragma once
// The parts of the tracker keep their state private; the test fixture alone may put a part into a
// state that only a long sequence of events would otherwise reach.

namespace lumbrel::testing {
struct partAccess;
}  // namespace lumbrel::testing
