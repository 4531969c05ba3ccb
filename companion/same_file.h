#pragma once
// Whether a file the companion is asked to write is one it reads.

#include <string>

namespace lumbrel {

// True when `out` names the existing file `input` by any spelling: relative or absolute, through
// "..", in another letter case where the file system ignores case, or through a link. `out` may
// not exist yet, and its way may pass through folders that do not exist either, which writing it
// would make ("x/../history.json"): its existing part is resolved and the rest taken as written.
bool namesSameFile(const std::string& input, const std::string& out);

}  // namespace lumbrel
