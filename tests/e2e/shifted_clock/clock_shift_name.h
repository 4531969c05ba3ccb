#pragma once
// How the test names the shared value that moves the clock of the tracker it starts: the name of
// a file mapping, in this variable of the tracker's environment. The mapping holds one signed
// 64-bit count of seconds.

namespace lumbrel::e2e {

inline constexpr const wchar_t* clockShiftVariable = L"LUMBREL_E2E_CLOCK_SHIFT";

}  // namespace lumbrel::e2e
