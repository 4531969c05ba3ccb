#pragma once
// The one table of commands: every id a button of either window or a tray-menu item gives, what it
// does, and whether Enter presses it as a push button. A command is added by one row here and the
// code it runs; an id that reaches the table without a row is a fault of the program.

#include <cstdint>
#include <span>

#include "ledger/time/instant.h"

namespace lumbrel {

class tracker;

struct command {
    int id;
    bool pushButton;  // Enter presses it while it has the focus
    // What it does. The command's instant is read once, by whoever dispatches it; `mark` is the
    // event count at that moment (see tracker::stillNow). False when the timer line is not rendered
    // after it: a refused task name leaves the field with the user's text and changes nothing.
    bool (*run)(tracker& t, int id, const instant& now, std::uint64_t mark);
};

// Every command, one row each (tracker_commands.cpp).
std::span<const command> commandTable();
// The row of `id`; null for an id that is no command.
const command* commandOf(int id);

}  // namespace lumbrel
