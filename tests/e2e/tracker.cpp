/*
 * Runs the tracker program on a history folder of its own and drives it from outside, through
 * window handles, control ids, message boxes and the saved file. start() is launch() followed by
 * waitForWindows(), which fills main_ and mini_; clicking, commands and reading text go through
 * those two handles, so they need that wait first. The box methods work from process_.id alone,
 * which lets a test answer a question between the two steps. A wait that runs out comes back as an
 * empty optional or as a failed AssertionResult that says what was seen. The destructor ends
 * whatever process_ still holds.
 */
#include "tests/e2e/tracker.h"

#include <cstdlib>
#include <regex>

#include "shell/ids.h"
#include "tests/e2e/driver/control_io.h"
#include "tests/e2e/driver/text.h"
#include "tests/e2e/driver/tray_menu.h"
#include "tests/e2e/driver/windows_of.h"

namespace lumbrel::e2e {
namespace {

// A fresh Wine start of a static executable takes about a second, more on a busy machine.
constexpr milliseconds startTimeout = 30s;

struct statusParts {
    std::string today;
    std::string session;
    std::string state;
};

// Gives nothing both when there is no text and when the line has another shape, so a caller that
// polls just tries again. "Worked today  00:10:00       Session  00:00:05       Active / General
// tracking" gives the session "00:00:05" and the state "Active / General tracking".
std::optional<statusParts> splitStatus(const std::optional<std::string>& status) {
    // The whole line has to match, so the two spaces after each label and the seven between the
    // fields count. Hours take two or more digits, so 100:00:00 passes too. Static, because polls
    // come here again and again and building a regex is slow.
    static const std::regex format{"Worked today  (\\d{2,}:\\d{2}:\\d{2})       Session  (\\d{2,}:\\d{2}:\\d{2})       (.*)"};
    std::smatch parts;
    if (!status || !std::regex_match(*status, parts, format)) {
        return std::nullopt;
    }
    return statusParts{parts[1], parts[2], parts[3]};
}

}  // namespace

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    // The null test has to come before the look at the first character. The value is copied, since
    // the pointer from getenv may not outlast a change of the environment.
    return value && *value ? std::optional<std::string>{value} : std::nullopt;
}

std::wstring trackerExecutable() {
    if (const std::optional<std::string> exe = environment("LUMBREL_E2E_EXE")) {
        return windowsPath(*exe);
    }
    // A macro fixed when the tests are built, which the variable read above overrides at run time.
    return windowsPath(LUMBREL_E2E_TRACKER);
}

std::wstring companionExecutable() {
    if (const std::optional<std::string> exe = environment("LUMBREL_E2E_COMPANION")) {
        return windowsPath(*exe);
    }
    // The same name as the variable above, but unquoted it is a macro: the quoted one is looked up
    // at run time, this one was expanded by the compiler.
    return windowsPath(LUMBREL_E2E_COMPANION);
}

std::filesystem::path artifactsFolder() {
    return windowsPath(environment("LUMBREL_E2E_ARTIFACTS").value_or("e2e-artifacts"));
}

// Has no override from the environment, unlike the two above.
std::wstring shiftedClockExecutable() {
    return windowsPath(LUMBREL_E2E_SHIFTED_TRACKER);
}

tracker::tracker(std::wstring_view label, const std::filesystem::path& under)
    : tracker(label, trackerExecutable(), {}, under) {}

// history_ is built from folder_.path(), so folder_ has to stay declared before it in the class:
// members are initialised in the order of declaration, whatever the order here. The subfolders are
// those in which the program keeps its history below LOCALAPPDATA.
tracker::tracker(std::wstring_view label, std::wstring executable, std::vector<environmentVariable> variables,
                 const std::filesystem::path& under)
    : folder_(label, under),
      history_(folder_.path() / L"Mirt" / L"Orvane Lumbrel" / L"history.json"),
      executable_(std::move(executable)),
      variables_(std::move(variables)) {}

// Used by launch() and startAnother() alike, so a second instance gets the same history folder and
// the same extra variables. Inside the class this name hides the free environment(name).
std::vector<environmentVariable> tracker::environment() const {
    std::vector<environmentVariable> all{{L"LOCALAPPDATA", localAppData().wstring()}};
    all.insert(all.end(), variables_.begin(), variables_.end());
    return all;
}

tracker::~tracker() {
    // No handle means that no launch succeeded, so there is nothing to end.
    if (!process_.handle) {
        return;
    }
    // A failed save keeps the program open and shows a box; a few rounds let a test that ends
    // in that state still end the program cleanly.
    for (int round = 0; round < 3 && isRunning(process_); ++round) {
        // Boxes go first, then menus, then the quit command, since an open box or menu can keep
        // the program from acting on the command. The wait of 0 ms takes only boxes that are
        // already there.
        while (const std::optional<messageBox> box = waitForMessageBox(process_.id, 0ms)) {
            // A question gets No and a notice gets OK. If the answer fails, the inner loop ends,
            // as it would otherwise find the same box for ever.
            if (!answer(*box, box->hasYesNo ? IDNO : IDOK)) {
                break;
            }
        }
        for (HWND menu : topLevelWindows(process_.id, popupMenuClass, {}, true)) {
            dismissMenu(menu);
        }
        // main_ is still null when the test ended before the windows came; the round then only
        // answers boxes and waits.
        if (main_) {
            command(ids::quit);
        }
        waitForExit();
    }
    // Reached after a clean exit as well as after three rounds without one. It has to happen in
    // the destructor's body, while folder_ still exists, because members are destroyed afterwards.
    terminate(process_);
    closeFolderWindows();
}

std::filesystem::path tracker::historyFolder() const {
    return history_.path().parent_path();
}

std::filesystem::path tracker::historyPath() const {
    return history_.path();
}

::testing::AssertionResult tracker::start() {
    if (::testing::AssertionResult launched = launch(); !launched) {
        return launched;
    }
    return waitForWindows();
}

::testing::AssertionResult tracker::launch() {
    if (executable_.empty()) {
        return ::testing::AssertionFailure() << "no executable: set LUMBREL_E2E_EXE";
    }
    // The qualifier is needed: inside the class, plain launch means this method.
    lumbrel::result<process> started = e2e::launch(executable_, environment());
    if (!started) {
        return ::testing::AssertionFailure() << started.err().text;
    }
    // Set only on success, so after a failed first launch the destructor finds no handle and
    // returns early.
    process_ = std::move(started).value();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult tracker::waitForWindows() {
    // A program that fails to start shows a box or ends; either stops the wait at once.
    pollUntil(
        [&] {
            const auto first = [&](std::wstring_view title) {
                const std::vector<HWND> found = topLevelWindows(process_.id, windowClass, title, true);
                return found.empty() ? nullptr : found.front();
            };
            // Both windows have the same class, so the title alone tells them apart. The handles
            // are looked up anew in each round, and one may be set while the other is still null.
            main_ = first(mainTitle);
            mini_ = first(miniTitle);
            return (main_ && mini_) || !isRunning(process_) || showsMessageBox(process_.id);
        },
        startTimeout);
    // The footer and the mini timer's Open button are the last controls of their windows, and
    // the footer gets its text from the first status render, which follows the mini timer.
    const bool ready = main_ && mini_ && waitForControl(main_, ids::footer) && waitForControl(mini_, ids::miniOpen) &&
                       pollUntil([&] { return !text(ids::footer).value_or("").empty(); });
    // The poll above also ends when the program has died or shows a box, so its result is not used
    // and the handles decide. The text of a box already open goes into the failure, as it usually
    // tells why no window came.
    if (!ready) {
        const std::optional<messageBox> box = waitForMessageBox(process_.id, 0ms);
        return ::testing::AssertionFailure() << "the windows did not appear"
                                             << (box ? "; the program shows: " + box->text : std::string{});
    }
    return ::testing::AssertionSuccess();
}

// The caller has to see to the process returned: process_ still means the first one, and the
// destructor ends only that.
lumbrel::result<process> tracker::startAnother() const {
    return e2e::launch(executable_, environment());
}

// The main window is searched first, so an id present in both windows means the one there. Null
// when neither has it.
HWND tracker::control(int id) const {
    HWND found = GetDlgItem(main_, id);
    return found ? found : GetDlgItem(mini_, id);
}

std::optional<std::string> tracker::text(int id) const {
    return textOf(control(id));
}

// The control is looked up once, before the wait starts.
std::optional<std::string> tracker::waitForText(int id, std::string_view expected) const {
    return e2e::waitForText(control(id), expected);
}

void tracker::click(int id) const {
    e2e::click(control(id));
}

void tracker::command(int id) const {
    postCommand(main_, id);
}

std::optional<messageBox> tracker::waitForBox() const {
    return waitForMessageBox(process_.id);
}

::testing::AssertionResult tracker::expectBox(std::string_view message, int button) const {
    const std::optional<messageBox> box = waitForBox();
    if (!box) {
        return ::testing::AssertionFailure() << "no message box appeared; expected \"" << message << "\"";
    }
    const bool matches = box->caption == boxCaption && box->text == message;
    // An OK box is a notice; Yes and No come only with the one question the program asks.
    const bool rightButtons = button == IDOK ? box->hasOk && !box->hasYesNo : box->hasYesNo;
    // The box is answered before any failure is returned, so that a wrong box does not stay open
    // and block the rest of the test. Both checks were worked out beforehand from the copy in box.
    answer(*box, button);
    if (!matches) {
        return ::testing::AssertionFailure() << "the box reads \"" << box->caption << "\": \"" << box->text
                                             << "\"; expected \"" << message << "\"";
    }
    if (!rightButtons) {
        return ::testing::AssertionFailure() << "the box \"" << message << "\" has the wrong buttons";
    }
    return ::testing::AssertionSuccess();
}

std::optional<DWORD> tracker::waitForExit() const {
    return e2e::waitForExit(process_);
}

::testing::AssertionResult tracker::startGeneralSession() {
    // Checked before the click, so that stale input is reported as such and not as a wrong state
    // later on.
    if (::testing::AssertionResult fresh = inputIsFresh(); !fresh) {
        return fresh;
    }
    click(ids::startGeneral);
    // First the file has to show the open span, then the status line a running time. contains()
    // guards the lookup, because operator[] on a const json must not be given a missing key.
    const bool opened = history_.waitFor([](const nlohmann::json& ledger) {
        return ledger.contains("Current") && ledger["Current"].is_object();
    }).has_value();
    if (!opened) {
        return ::testing::AssertionFailure() << "Start General saved no open span";
    }
    return waitForSessionSecond();
}

::testing::AssertionResult tracker::chooseFromTray(int item) const {
    const HWND menu = openTrayMenu(main_, process_.id, messages::trayCallback);
    if (!menu) {
        return ::testing::AssertionFailure() << "the tray menu did not open";
    }
    if (!chooseMenuItem(menu, item)) {
        return ::testing::AssertionFailure() << "the tray menu stayed open";
    }
    return ::testing::AssertionSuccess();
}

std::optional<std::string> tracker::state() const {
    const std::optional<statusParts> parts = splitStatus(text(ids::status));
    return parts ? std::optional<std::string>{parts->state} : std::nullopt;
}

::testing::AssertionResult tracker::waitForSessionSecond() const {
    const bool reached = pollUntil([&] {
        const std::optional<statusParts> parts = splitStatus(text(ids::status));
        // A line that cannot be split counts as not there yet. The time is compared as text, so
        // "00:00:01" is the first to pass.
        return parts && parts->session != "00:00:00";
    });
    if (!reached) {
        return ::testing::AssertionFailure() << "the session time stayed at zero; the status reads \""
                                             << text(ids::status).value_or("") << "\"";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult inputIsFresh() {
    const auto idleMilliseconds = [] {
        LASTINPUTINFO last{};
        last.cbSize = sizeof last;
        GetLastInputInfo(&last);
        // Both values are 32-bit counts of milliseconds since the system started, and the unsigned
        // difference stays right when the count wraps after about 49.7 days: 0x00000100 -
        // 0xFFFFFF00 is 0x200, or 512 ms. cbSize has to be set before the call, or it fails.
        return GetTickCount() - last.dwTime;
    };
    if (!pollUntil([&] { return idleMilliseconds() < 3000; })) {
        return ::testing::AssertionFailure()
               << "no input for " << idleMilliseconds() / 1000
               << " s: the program would count idle time. Run the tests through tests/e2e/run.sh, which moves "
                  "the pointer over the program's windows.";
    }
    return ::testing::AssertionSuccess();
}

void closeFolderWindows() {
    // Wine's file manager has the first class, Windows Explorer the second.
    for (std::wstring_view folderClass : {L"ExplorerWClass", L"CabinetWClass"}) {
        // The process id is 0 because these windows belong to the file manager, not to the
        // tracker. The search therefore also takes folder windows that were open before the test.
        for (HWND window : topLevelWindows(0, folderClass, {}, true)) {
            PostMessageW(window, WM_CLOSE, 0, 0);
            // Waits for each window to go, so that a later search for a folder window does not
            // find this one.
            waitUntilGone(window);
        }
    }
}

}  // namespace lumbrel::e2e
