#pragma once
// Reading the process environment as UTF-8 (environment_posix.cpp, environment_windows.cpp).

#include <string>

namespace lumbrel {

// The variable's value as UTF-8; empty when it is unset or empty.
std::string environmentVariable(const char* name);

}  // namespace lumbrel
