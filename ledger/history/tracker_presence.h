#pragma once
// Whether the tracker is working on a history now. The tracker holds a named mutex for its history
// path while it runs (one instance per history); a program that changes the file must not do so
// behind its back, since the tracker's next save would write its own ledger over the change.

#include <string>
#include <string_view>

namespace lumbrel {

// "Global\Mirt.Lumbrel." and the SHA-256 of the lowercased path: two spellings of one history
// path that differ only in letter case name the same mutex, since Windows paths ignore case.
std::string mutexName(std::string_view historyPath);

// Whether a tracker holds the mutex of `historyPath`, spelled as given or as its full path. Always
// false where the tracker does not run (POSIX).
bool trackerRunsOn(std::string_view historyPath);

}  // namespace lumbrel
