#pragma once
#include <string>
#include <string_view>

namespace lumbrel {

// "Global\Mirt.Lumbrel." and the SHA-256 of the lowercased path: two spellings of one history
// path that differ only in letter case name the same mutex, since Windows paths ignore case.
std::string mutexName(std::string_view historyPath);

// The start-up error texts when the mutex's name is taken by another account's mutex, or by an
// object that is no mutex; both name the mutex.
std::string squattedByAnotherAccount(std::string_view name);
std::string squattedByAnotherObject(std::string_view name);

}  // namespace lumbrel
