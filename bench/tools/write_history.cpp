// Writes a generated history to a file, so that reference programs (a JSON parser, cat, dd) can
// be timed on the very bytes the benchmarks load and save.
//   lumbrel_write_history SPANS PATH

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/generated_history.h"
#include "ledger/history/store.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SPANS PATH\n", argv[0]);
        return 2;
    }
    const auto spans = static_cast<std::size_t>(std::strtoull(argv[1], nullptr, 10));
    const lumbrel::ledger history = lumbrel::bench::generatedHistory(spans, lumbrel::bench::benchNow());
    if (const lumbrel::status failed = lumbrel::save(history, argv[2]); !failed.ok()) {
        std::fprintf(stderr, "%s\n", failed.error().text.c_str());
        return 1;
    }
    return 0;
}
