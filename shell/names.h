#pragma once
// Names the tracker shows or registers, used by more than one part of the shell.

#include <string_view>

namespace lumbrel {

// Caption of every message box, title of the main window and of control 1, the tray tip.
inline constexpr std::string_view productName = "Orvane Lumbrel by Mirt";
// Shared by the main window and the mini timer; a second instance finds the first by it.
inline constexpr std::string_view windowClassName = "Mirt.OrvaneLumbrel.2";

}  // namespace lumbrel
