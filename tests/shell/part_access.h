#pragma once
// Puts a part of the tracker straight into a state that only a long run of events would reach
// otherwise: a save that failed earlier, the tray icon that Explorer lost, a DPI chosen by the
// test. Tests and benchmarks use these helpers and never the parts' fields.

#include <cstdint>
#include <utility>

#include "shell/tracker.h"

namespace lumbrel::testing {

struct partAccess {
    static void setDirty(tracker& t, bool dirty) { t.tracking_.saves_.dirty_ = dirty; }
    static void setSaveErr(tracker& t, status failure) { t.tracking_.saves_.saveErr_ = std::move(failure); }
    static void setLastSave(tracker& t, const instant& at) { t.tracking_.saves_.lastSave_ = at; }
    static void setAway(tracker& t, awayReason why, bool away) { t.tracking_.flag(why) = away; }
    static void setTrayAdded(tracker& t, bool added) { t.tray_.added_ = added; }
    static void setTaskbarCreated(tracker& t, std::uint32_t message) { t.tray_.taskbarCreated_ = message; }
    // The system DPI the windows are made at from now on.
    static void setDpi(tracker& t, int dpi) { t.windows_.dpi_ = t.windows_.systemDpi_ = dpi; }
    static void choose(tracker& t, const reportChoice& report) { t.report_ = report; }
    static settings& config(tracker& t) { return t.config_; }
};

}  // namespace lumbrel::testing
