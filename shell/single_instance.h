#pragma once
#include <string>
#include <string_view>

namespace lumbrel {

// "Global\Mirt.Lumbrel." and the SHA-256 of the lowercased path: two spellings of one history
// path that differ only in letter case name the same mutex, since Windows paths ignore case.
std::string mutexName(std::string_view historyPath);

}  // namespace lumbrel
