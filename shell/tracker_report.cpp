#include "ledger/reports.h"
#include "shell/helpers.h"
#include "shell/ids.h"
#include "shell/tracker.h"

namespace lumbrel {

void tracker::renderReport(const instant& now) {
    // The report area is hidden while the task list is shown; the next report view renders it.
    if (report_.view) {
        // The multi-line edit control needs CR LF between lines.
        windows_.text(ids::reportText, joinLines(reportLines(tracking_.ledger().entries(), report_.periodKind,
                                                             report_.offset, *report_.view, now),
                                                 "\r\n"));
    }
    // Next leads only back towards the current period; Previous is never limited.
    enableKeepingFocus(os_, windows_.controlHandle(ids::next), report_.offset < 0, windows_.controlHandle(ids::previous));
}

}  // namespace lumbrel
