#pragma once
// The options that choose a report's stretch of time, for any command that takes one:
//   addRangeOptions(command, options); ... resolveRange(options, clock.now())
#include <CLI/CLI.hpp>

#include "companion/report_range.h"

namespace lumbrel {

inline void addRangeOptions(CLI::App& command, rangeOptions& options) {
    command.add_option("--period", options.period, "day, week (from Monday) or month; day when no range is given")
        ->check(CLI::IsMember({"day", "week", "month"}));
    command.add_option("--offset", options.offset, "whole periods back from the current one: -1 is the one before");
    command.add_option("--at", options.at, "the instant that stands for now, e.g. 2025-03-05T14:00:00+01:00, or a date alone for the end of that day");
    command.add_option("--from", options.from, "first local date of a range, YYYY-MM-DD (instead of --period)");
    command.add_option("--to", options.to, "last local date of a range, YYYY-MM-DD, included; today when left out");
}

}  // namespace lumbrel
