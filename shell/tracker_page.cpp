// "Open as page": the report page of the period the reports show, the same page `lumbrel html`
// prints for it, written beside the history file and opened in the default browser.

#include <chrono>
#include <optional>
#include <string>

#include "ledger/history/store.h"
#include "ledger/periods.h"
#include "ledger/report_page/html_report.h"
#include "ledger/time/date_text.h"
#include "shell/helpers.h"
#include "shell/tracker.h"
#include "shell/win32_values.h"

namespace lumbrel {

namespace {

// "Working time 2025-03-04.html" for a day, "Working time 2025-03-03 to 2025-03-09.html" for a
// week or a month: one file per period, so opening the same period again brings its page up to
// date rather than leaving one more file each time.
std::string pageFileName(const periodBounds& period) {
    const std::string first = isoDateText(civilOf(toLocal(period.start)));
    const std::string last = isoDateText(civilOf(toLocal(period.end - std::chrono::nanoseconds(1))));
    return "Working time " + first + (first == last ? "" : " to " + last) + ".html";
}

}  // namespace

void tracker::openPage(const instant& now) {
    const windowHandle owner = windows_.hwnd();
    const periodBounds period = bounds(report_.periodKind, now, report_.offset);
    const std::string path = besideFile(tracking_.saves().historyPath(), pageFileName(period));
    // Writing and opening the page are work of the tracker's own, until a box opens.
    std::optional<ownWork::piece> working(std::in_place, tracking_.busy());
    // Written whole under another name and moved into place: a failure leaves an earlier page of
    // the period as it was, and no part of a page.
    if (const status failed = replaceWholeFile(path, htmlReport(tracking_.ledger(), period, now), files_); !failed.ok()) {
        working.reset();
        alert(os_, owner, "Could not write the report page " + path + ".\n" + failed.error().text, win::mbIconError);
        return;
    }
    const bool opened = shellOpen(os_, path);
    working.reset();
    if (!opened) {
        alert(os_, owner, "The report page is saved as " + path + ", but Windows could not open it. Open it in a web browser.",
              win::mbIconInformation);
    }
}

}  // namespace lumbrel
