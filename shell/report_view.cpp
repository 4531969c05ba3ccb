#include "ledger/reports.h"
#include "shell/control_lookup.h"
#include "shell/ids.h"
#include "shell/window.h"

namespace lumbrel {

void window::renderReport() {
    const instant now = clock.now();
    // The multi-line edit control needs CR LF between lines.
    text(ids::reportText, joinLines(reportLines(ledger.entries(), periodKind, offset, view, now), "\r\n"));
    // Next leads only back towards the current period; Previous is never limited.
    os.enableWindow(controlHandle(*this, ids::next), offset < 0);
}

}  // namespace lumbrel
