#pragma once
// The application: exactly one exists for the whole run. It is made of parts that each keep their
// own state (what is tracked, what the main window shows, the windows, the tray icon) and turns
// the desktop's messages into their operations. It talks to the desktop only through the
// `desktop` seam and reads the time once per event from the clock it is given.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ledger/time/clock.h"
#include "ledger/time/zone.h"
#include "ledger/history/file_ops.h"
#include "ledger/running_totals.h"
#include "ledger/correction_log.h"
#include "shell/command.h"
#include "shell/correction_dialog.h"
#include "shell/message_handler.h"
#include "shell/part_access.h"
#include "shell/report_choice.h"
#include "shell/return_prompt.h"
#include "shell/system_notices.h"
#include "shell/tracking_state.h"
#include "shell/tray_area.h"
#include "shell/window_set.h"

namespace lumbrel {

struct settings {
    // The maker's web page, opened by the "Need better marketing? Ask Mirt" button; set at build
    // time (the LUMBREL_MAKER_PAGE cache variable), since the tracker reads no configuration.
    std::string makerPage = LUMBREL_MAKER_PAGE;
};

class tracker final : public messageHandler {
public:
    tracker(desktop& d, clockSource& c, fileOps& files, settings s = {});

    // Start-up once the history is loaded, in the order the program needs: the windows' resources,
    // the taskbar notice, the window class and the main window with its controls. False when it
    // ended with a message box.
    bool createWindows();
    // Then the tray icon, the first render, both windows shown and the one-second timer.
    void showWindows(const instant& now);

    lresult windowProc(windowHandle window, std::uint32_t message, wparam w, lparam l) override;
    // Runs the command of `id` (command.h).
    void command(int id, const instant& now);
    // After an exception escaped a handler: saves what was tracked, takes the tray icon away and
    // tells the user why the program ends. Gives the exit code.
    int endAfterFault(std::string_view what);

    bool collapse(const instant& now);
    void open(const instant& now);
    void quit();
    void installTray() { tray_.install(windows_.hwnd(), windows_.icon()); }
    void trayMenu();

    void renderTimer(const instant& now);
    void renderView(const instant& now);
    void renderTasks();
    void renderRunningTask(const instant& now);
    void renderReport(const instant& now);
    void exportCSV(const instant& now);
    // "Open as page": the report page of the chosen period at `now`, written beside the history
    // and opened in the default browser; a failure is told in a box.
    void openPage(const instant& now);
    std::pair<task, bool> selected();

    // The Correct window and the prompt after an absence, which share one list of corrections to
    // undo (tracker_corrections.cpp).
    bool openCorrection(const instant& now);
    // The summary line again, after a field changed.
    void describeCorrection(const instant& now) { correction_.describe(tracking_.ledger(), now); }
    const correctionDialog& correction() const { return correction_; }
    correctionDialog& correction() { return correction_; }
    const returnPrompt& prompt() const { return prompt_; }
    // Whether Tab, Enter, Escape and the mnemonics act in `top`: one of the tracker's windows.
    bool navigatesByKeys(windowHandle top) const;

    trackingState& tracking() { return tracking_; }
    const trackingState& tracking() const { return tracking_; }
    windowSet& windows() { return windows_; }
    const windowSet& windows() const { return windows_; }
    const trayArea& tray() const { return tray_; }
    const reportChoice& report() const { return report_; }
    systemNotices& notices() { return notices_; }
    desktop& os() { return os_; }
    clockSource& clock() { return clock_; }

private:
    desktop& os_;
    clockSource& clock_;
    fileOps& files_;
    settings config_;
    trackingState tracking_;
    reportChoice report_;
    windowSet windows_;
    trayArea tray_;
    correctionDialog correction_{os_, windows_};
    returnPrompt prompt_{os_, windows_};
    correctionLog corrections_;
    // For each correction in corrections_: what undoing it takes back, and where the keyboard was
    // in the Correct window before it was applied.
    struct undoable {
        std::string takenBack;
        windowHandle focus;
    };
    std::vector<undoable> takenBack_;
    std::string lastDone_;                // what the newest correction changed
    systemNotices notices_;
    // Set once a fault has stopped the program: every message then gets the default handling.
    bool halted_ = false;
    // The task list's rows as last given, and the running task's total between ticks.
    std::vector<std::string> taskRows_;
    runningTotals runningTask_;
    // Events that have taken their instant so far. A handler that sees the count change while it
    // waited (in a message box or menu loop) knows its instant is stale: see `stillNow`.
    std::uint64_t events_ = 0;

    // What several commands share (tracker_commands.cpp); each answers true, the timer line to be
    // rendered after.
    bool begin(const task& chosen, const instant& now, std::uint64_t mark);
    // Switches a running session to `chosen`, or begins one.
    bool changeTask(const task& chosen, const instant& now, std::uint64_t mark);
    // After a start or a switch the task list's highlight is on the running task.
    void selectRunningTask();
    bool stop(const instant& now, std::uint64_t mark);
    bool show(shownView view, const instant& now);
    // Corrects [from, to), saves and shows it; a refusal is told in a box. True when it was done.
    bool correctRange(const instant& from, const instant& to, const correctionTarget& target, const instant& now,
                      std::uint64_t mark);
    bool applyCorrection(const instant& now, std::uint64_t mark);
    bool undoCorrection(const instant& now, std::uint64_t mark);
    bool answerPrompt(int id, const instant& now, std::uint64_t mark);
    // After a sample: the prompt for an absence that ended since `closedBefore` closed spans, and
    // no prompt once its session is over.
    void offerReturn(std::size_t closedBefore);
    // A sample, and the prompt for what it found.
    void sampleAndOffer(const instant& now);

    // The instant of a message that needs one: read once, and handed to all the message does.
    // The machine's zone is followed with it, so a change of zone or of the daylight-saving
    // setting counts from the next event on ("Worked today", totals, reports, the offsets written).
    instant eventNow() {
        ++events_;
        followLocalZone();
        return clock_.now();
    }
    // `now` while no other event came in since `mark`; else the clock's reading, since the state
    // then holds what those later events did.
    instant stillNow(const instant& now, std::uint64_t mark) { return events_ == mark ? now : clock_.now(); }

    friend struct testing::partAccess;
    friend std::span<const lumbrel::command> commandTable();
};

// The program: start-up, the message loop, and the clean-up after it. Returns the exit code: 0,
// or non-zero when a fault ended it.
int runTracker(desktop& d, clockSource& c, fileOps& files, settings s = {});

}  // namespace lumbrel
