#pragma once
// A span of time as the tracker works with it: the open span, and every closed span as the
// history hands it out.

#include <cstdint>
#include <string_view>

#include "ledger/time/instant.h"
#include "ledger/text/interned_text.h"
#include "ledger/span_kind.h"

namespace lumbrel {

// Names are interned and the kind is a value, so a span owns no memory of its own. Closed spans
// are kept in a smaller form (see closed_spans.h) and turned back into this one when read.
struct entry {
    instant Start;
    instant End;
    std::int64_t TaskID = 0;
    internedText TaskName;
    internedText App;
    spanKind Kind = spanKind::none;
};

// The span's task name, or "General tracking".
std::string_view label(const entry& e);

}  // namespace lumbrel
