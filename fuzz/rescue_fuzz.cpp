// Any bytes into the rescue of a damaged history. Whatever it recovers must load as the tracker
// loads a history, keep NextTaskID above every id, and be found again by a second rescue of its
// own text: nothing that was recovered is lost by writing it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "ledger/history/history_codec.h"
#include "ledger/history/history_rescue.h"
#include "ledger/history/store.h"

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumbrel;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const rescueOutcome rescued = rescueHistory(bytes);
    const ledger& l = rescued.recovered;
    if (rescued.foreignVersion && rescued.tasks + rescued.spans != 0) broken("recovered from another version");
    for (const task& t : l.Tasks) {
        if (t.ID > l.NextTaskID) broken("a task id above NextTaskID");
    }
    for (const entry& e : l.History) {
        if (e.TaskID > l.NextTaskID) broken("a span's task id above NextTaskID");
    }
    const std::string text = encodeHistory(l);
    if (!loadText(text)) broken("the recovered history does not load");
    const rescueOutcome again = rescueHistory(text);
    if (again.tasks != rescued.tasks || again.spans != rescued.spans || encodeHistory(again.recovered) != text) {
        broken("a second rescue differs from the first");
    }
    return 0;
}
