#pragma once
// Text meant for a terminal. Names in a history (tasks, applications, kinds) and paths come from
// anywhere: an ESC or a BEL printed as it is would recolour, retitle or rewrite the terminal, so
// every control character is shown as a visible escape instead.

#include <string>
#include <string_view>

#include "ledger/base/byte_sink.h"

namespace lumbrel {

enum class lineBreaks { kept, escaped };

// Each C0 control character, DEL and each C1 control character (U+0080 to U+009F) as "\u001B"
// and the like, except a tab and, where kept, a line feed; bytes that are not UTF-8 as U+FFFD.
// Everything else is copied unchanged.
std::string terminalText(std::string_view utf8, lineBreaks breaks);

// A sink that passes everything written through terminalText, keeping line breaks.
class terminalSink final : public byteSink {
public:
    explicit terminalSink(byteSink& to) : to_(to) {}
    status write(std::string_view bytes) override { return to_.write(terminalText(bytes, lineBreaks::kept)); }

private:
    byteSink& to_;
};

}  // namespace lumbrel
