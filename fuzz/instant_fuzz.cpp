// Instants as the history file writes them: whatever the reader accepts, writing it and reading
// it back gives the same moment in the same offset, and writing is stable from then on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ledger/time/instant.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<lumbrel::instant> read = lumbrel::parseRfc3339(text);
    if (!read) {
        return 0;
    }
    const std::string written = lumbrel::formatRfc3339(*read);
    const std::optional<lumbrel::instant> again = lumbrel::parseRfc3339(written);
    if (!again || !(*again == *read) || again->offset / 60 != read->offset / 60 ||
        lumbrel::formatRfc3339(*again) != written) {
        std::abort();
    }
    return 0;
}
