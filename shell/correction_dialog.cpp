// The Correct window's controls and what its fields say.

#include "shell/correction_dialog.h"

#include <chrono>

#include "ledger/text/unicode.h"
#include "ledger/time/local_moment.h"
#include "shell/helpers.h"
#include "shell/ids.h"
#include "shell/names.h"
#include "shell/win32_values.h"

namespace lumbrel {

namespace {

// Room for "YYYY-MM-DD HH:MM:SS+hh:mm" and whatever else the user types by mistake.
constexpr int fieldUnits = 64;

constexpr std::uint32_t fieldStyle = win::wsBorder | win::wsTabStop | win::esAutoHScroll;
constexpr std::uint32_t listStyle = win::wsVScroll | win::wsTabStop | win::cbsDropDownList;

constexpr fixedFrame frame{392, 208, win::dialogWindowStyle, 0};

// Between the tasks and the kinds in the Count as list; it cannot be chosen.
constexpr std::string_view kindsLine = "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500";

// Keys further apart than this begin a new type-ahead search.
constexpr std::uint32_t typeAheadPause = 1000;

}  // namespace

bool correctionDialog::create() {
    windowSpec shape;
    shape.ClassName = wide(windowClassName);
    shape.Title = u"Correct your time";
    // Over the middle of the main window, so that it opens on the main window's monitor, drawn at
    // its DPI; where Windows would put it, it could open on another monitor. A minimised window's
    // rectangle lies off screen: then Windows chooses.
    const windowHandle main = windows_.hwnd();
    const int dpi = windows_.dpi();
    const extent size = windows_.outerSize(frame, dpi);
    rect over;
    if (os_.placementShowCommand(main) != win::swShowMinimized && os_.windowRect(main, over)) {
        shape.X = over.Left + (over.Right - over.Left - size.Width) / 2;
        shape.Y = over.Top + (over.Bottom - over.Top - size.Height) / 2;
    } else {
        shape.X = win::cwUseDefault;
        shape.Y = win::cwUseDefault;
    }
    // Owned by the main window: it stays in front of it and goes with it.
    shape.Parent = main;
    hwnd_ = windows_.createFixed(shape, frame, dpi);
    if (!hwnd_) {
        return false;
    }
    // No mnemonics on the labels: the dialog manager moves the focus from a label to its field
    // only in a dialog box class, and this window is of the program's own class.
    windows_.element(hwnd_, ids::correctFromLabel, "STATIC", "From:", 16, 18, 84, 22, win::ssLeft);
    windows_.element(hwnd_, ids::correctFrom, "EDIT", "", 104, 14, 168, 28, fieldStyle);
    windows_.element(hwnd_, ids::correctToLabel, "STATIC", "To:", 16, 54, 84, 22, win::ssLeft);
    windows_.element(hwnd_, ids::correctTo, "EDIT", "", 104, 50, 168, 28, fieldStyle);
    windows_.element(hwnd_, ids::correctAsLabel, "STATIC", "Count as:", 16, 90, 84, 22, win::ssLeft);
    windows_.element(hwnd_, ids::correctAsList, "COMBOBOX", "", 104, 86, 272, 200, listStyle);
    windows_.element(hwnd_, ids::correctSummary, "STATIC", "", 16, 122, 360, 38, win::ssLeft);
    windows_.element(hwnd_, ids::correctApply, "BUTTON", "&Apply", 208, 166, 80, 30, win::wsTabStop);
    windows_.element(hwnd_, ids::correctCancel, "BUTTON", "Cancel", 296, 166, 80, 30, win::wsTabStop);
    windows_.element(hwnd_, ids::correctUndo, "BUTTON", "&Undo correction", 16, 166, 144, 30, win::wsTabStop);
    // The main window may lie across two monitors, and its middle on the other one.
    windows_.matchMonitorDpi(hwnd_);
    return true;
}

bool correctionDialog::open(const ledger& l, const instant& now) {
    if (!hwnd_ && !create()) {
        return false;
    }
    // The last hour, to the minute.
    const civil c = civilOf(toLocal(now));
    const instant to = now - std::chrono::seconds(c.second) - std::chrono::nanoseconds(c.nanos);
    const instant from = to - std::chrono::hours(1);
    // Directly, not through `text`: what the user typed last time is not what `text` remembers.
    os_.setWindowText(windows_.controlHandle(ids::correctFrom), wide(localMomentText(from)));
    os_.setWindowText(windows_.controlHandle(ids::correctTo), wide(localMomentText(to)));

    // Tasks may have come and gone since it was last open.
    choices_ = correctionChoices(l);
    taskRows_ = l.Tasks.size();
    const windowHandle list = windows_.controlHandle(ids::correctAsList);
    os_.sendMessage(list, win::cbResetContent, 0, 0);
    for (std::size_t i = 0; i < choices_.size(); ++i) {
        if (i == taskRows_ && taskRows_ > 0) {
            os_.sendTextMessage(list, win::cbAddString, 0, wide(kindsLine));
        }
        os_.sendTextMessage(list, win::cbAddString, 0, wide(choices_[i].label));
    }
    os_.sendMessage(list, win::cbSetCurSel, 0, 0);
    lastRow_ = 0;
    typed_.clear();

    describe(l, now);
    os_.showWindow(hwnd_, win::swShow);
    os_.setForegroundWindow(hwnd_);
    return true;
}

void correctionDialog::hide() {
    if (hwnd_) {
        os_.showWindow(hwnd_, win::swHide);
    }
}

bool correctionDialog::isOpen() const {
    return hwnd_ && os_.isWindowVisible(hwnd_);
}

result<correctionRequest> correctionDialog::read(const instant& now) {
    const auto field = [this](int id) {
        return utf16ToUtf8(os_.windowText(windows_.controlHandle(id), fieldUnits));
    };
    const std::string fromText = field(ids::correctFrom);
    const std::string toText = field(ids::correctTo);
    const auto from = readLocalMoment(trimWhiteSpace(fromText), dateAlone::dayStart, now);
    if (!from) {
        return error{"From: " + from.err().text + "."};
    }
    const auto to = readLocalMoment(trimWhiteSpace(toText), dateAlone::dayEnd, now);
    if (!to) {
        return error{"To: " + to.err().text + "."};
    }
    const auto row =
        static_cast<std::size_t>(os_.sendMessage(windows_.controlHandle(ids::correctAsList), win::cbGetCurSel, 0, 0));
    // CB_ERR (-1) read as unsigned falls out here too.
    const std::optional<std::size_t> choice = choiceOfRow(row);
    if (!choice) {
        return error{"Choose what the time should count as."};
    }
    // A task deleted while the window was open is refused by the correction itself.
    return correctionRequest{from.value(), to.value(), choices_[*choice].target};
}

std::optional<std::size_t> correctionDialog::choiceOfRow(std::size_t row) const {
    const bool hasLine = taskRows_ > 0;
    if (hasLine && row == taskRows_) {
        return std::nullopt;
    }
    const std::size_t choice = hasLine && row > taskRows_ ? row - 1 : row;
    if (choice >= choices_.size()) {
        return std::nullopt;
    }
    return choice;
}

void correctionDialog::chooseRow(std::size_t row) {
    if (taskRows_ > 0 && row == taskRows_) {
        // Coming down from the tasks the kinds follow; coming up from the kinds, the last task.
        row = lastRow_ > row ? row - 1 : row + 1;
    }
    os_.sendMessage(countAsList(), win::cbSetCurSel, row, 0);
    lastRow_ = row;
}

windowHandle correctionDialog::countAsList() const {
    return windows_.controlHandle(ids::correctAsList);
}

bool correctionDialog::typeAhead(char16_t c, std::uint32_t time) {
    if (c < u' ') {
        return false;
    }
    if (typed_.empty() || time - typedAt_ > typeAheadPause) {
        typed_.clear();
    }
    typedAt_ = time;
    typed_ += caseFold(utf16ToUtf8(std::u16string(1, c)));
    for (std::size_t i = 0; i < choices_.size(); ++i) {
        if (caseFold(choices_[i].label).starts_with(typed_)) {
            chooseRow(taskRows_ > 0 && i >= taskRows_ ? i + 1 : i);
            return true;
        }
    }
    // Nothing begins so: the choice stays, and the key is not handed to the list's own search.
    return true;
}

void correctionDialog::giveFocusBack(windowHandle focus) {
    // Undo may be disabled by now: then it has handed the keyboard on already.
    if (!focus || os_.rootWindow(focus) != hwnd_ || focus == windows_.controlHandle(ids::correctUndo)) {
        return;
    }
    os_.setFocus(focus);
}

void correctionDialog::describe(const ledger& l, const instant& now) {
    const auto row = static_cast<std::size_t>(os_.sendMessage(countAsList(), win::cbGetCurSel, 0, 0));
    if (row != lastRow_ && row != static_cast<std::size_t>(-1)) {
        chooseRow(row);
    }
    const auto request = read(now);
    if (!request) {
        say(request.err().text);
        return;
    }
    const auto line = describeCorrection(l, request.value().from, request.value().to, request.value().target, now);
    say(line ? line.value() : line.err().text);
}

void correctionDialog::say(std::string_view line) {
    windows_.text(ids::correctSummary, line);
}

void correctionDialog::allowUndo(bool allowed) {
    // The keyboard goes on at the first field.
    enableKeepingFocus(os_, windows_.controlHandle(ids::correctUndo), allowed, windows_.controlHandle(ids::correctFrom));
}

}  // namespace lumbrel
