#pragma once
// The application record: exactly one exists for the whole run. It owns the ledger and every
// handle, and carries out everything the tracker does, talking to the desktop only through the
// `desktop` seam and reading time only from the clock it is given.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ledger/clock.h"
#include "ledger/file_ops.h"
#include "ledger/history_codec.h"
#include "ledger/ledger.h"
#include "ledger/periods.h"
#include "ledger/reports.h"
#include "ledger/result.h"
#include "ledger/running_totals.h"
#include "shell/desktop.h"

namespace lumbrel {

// NUL-terminated UTF-16 for the API: NUL characters removed, invalid UTF-8 as U+FFFD. The
// terminator is the std::u16string's own.
std::u16string wide(std::string_view text);

struct control {
    handle HWND = 0;
    std::string Last;  // the last text given to the control
};

// Receives every message of the class's windows (the platform's window procedure forwards here).
class messageHandler {
public:
    virtual ~messageHandler() = default;
    virtual lresult windowProc(handle window, std::uint32_t message, wparam w, lparam l) = 0;
};

struct settings {
    // The maker's web page, opened by the "Need better marketing? Ask Mirt" button; set at build
    // time (the LUMBREL_MAKER_PAGE cache variable), since the tracker reads no configuration.
    std::string makerPage = LUMBREL_MAKER_PAGE;
};

class window final : public messageHandler {
public:
    window(desktop& d, clockSource& c, fileOps& files, settings s = {});

    // Fields, in the record's order.
    handle hwnd = 0;
    handle mini = 0;
    handle instance = 0;
    handle icon = 0;
    handle brush = 0;
    handle font = 0;
    handle titleFont = 0;
    int dpi = 96;
    std::map<int, control> controls;
    std::vector<int> taskControls;
    std::vector<int> reportControls;
    lumbrel::ledger ledger;
    std::string historyPath;
    std::string lastApp;
    status saveErr;
    bool dirty = false;
    bool trayAdded = false;
    bool suspended = false;
    bool locked = false;
    instant lastSave = instant::zero();
    std::uint32_t taskbarCreatedMsg = 0;
    reportView view = reportView::tasks;
    period periodKind = period::day;
    std::int64_t offset = 0;
    // Set once a fault has stopped the program: every message then gets the default handling.
    bool halted = false;

    // Platform helpers.
    int alert(handle owner, std::string_view text, std::uint32_t flags);
    bool shellOpen(std::string_view target);
    std::uint32_t registerMessage(std::string_view name);
    bool user32Visible(handle w);

    // Start-up pieces.
    int px(int v) const;
    handle makeFont(int size, int weight);

    // Session control.
    std::string app();
    void begin(const task& t);
    void pause();
    void stop();
    // Turns the open span Away and raises `awayFlag` (`suspended` or `locked`) before saving.
    void markAway(bool& awayFlag);
    void sample(const instant& now);
    void checkpoint();

    // Autosave.
    bool persist(bool force);

    // Reports and export.
    void renderReport();
    void exportCSV();  // the Export CSV command

    // Window procedure.
    lresult windowProc(handle window, std::uint32_t message, wparam w, lparam l) override;

    // After an exception escaped a handler: saves what was tracked, takes the tray icon away and
    // tells the user why the program ends. Gives the exit code.
    int endAfterFault(std::string_view what);

    // Mini timer.
    bool showMini();
    bool collapse();
    void open();

    // Tray icon, tray menu and quitting.
    void installTray();
    void trayMenu();
    void quit();
    void removeTrayIcon();  // when it was added

    // Main window layout and controls.
    void element(handle parent, int id, std::string_view className, std::string_view initialText, int x, int y,
                 int width, int height, std::uint32_t style);
    void text(int id, std::string_view newText);
    void setup();

    // Rendering.
    void renderTimer();
    void renderView();
    void renderTasks();

    // Commands.
    void command(int id);
    std::pair<task, bool> selected();

    desktop& os;
    clockSource& clock;
    fileOps& files;
    settings config;
    historyEncoder encoder;  // keeps the text of closed spans between saves
    // Where saves go: empty for `historyPath`; a file beside it once the history file changed
    // behind this run's back, which is then kept as it is.
    std::string savePath;
    // The file saves go to, as this run last loaded or wrote it; none while there was none.
    std::optional<fileIdentity> savedIdentity;
    // False from the moment saves move beside the history until the user has been told where.
    bool savePathTold = true;
    // Today's and the session's totals between ticks, so a tick visits only what changed.
    runningTotals todayTotals;
    runningTotals sessionTotals;
};

// The program: start-up, the message loop, and the clean-up after it. Returns the exit code: 0,
// or non-zero when a fault ended it.
int runTracker(desktop& d, clockSource& c, fileOps& files, settings s = {});

}  // namespace lumbrel
