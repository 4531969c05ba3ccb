// Any bytes into the history reader. The direct reader and the general one must agree on every
// input (except that only the direct one reads numbers beyond a double's range under unknown
// keys), and the direct reader must read the bytes in small blocks of any size, handed on in
// pieces of any size, exactly as it reads them in one buffer. Whatever decodes must be written in a form that reads back to the same ledger: encode,
// decode, encode again gives the same bytes, and the caching encoder agrees with a fresh encoding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/history/history_codec.h"
#include "ledger/history/history_direct_reader.h"
#include "tests/ledger/pieces_source.h"

namespace {

// Block and piece sizes drawn from the bytes themselves (FNV-1a), so that every input is read
// through its own sizes, the same on every run, and the corpus keeps meaning the same texts.
struct blocks {
    std::size_t blockSize;
    std::vector<std::size_t> pieces;
};

blocks blocksFor(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    blocks drawn{.blockSize = 1 + hash % 67, .pieces = {}};
    for (int i = 0; i < 4; ++i) {
        hash >>= 8;
        drawn.pieces.push_back(1 + hash % 29);
    }
    return drawn;
}

[[noreturn]] void mismatch(const char* what, std::string_view detail) {
    std::fprintf(stderr, "%s\n%.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumbrel;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ledger direct;
    direct.Version = 0;
    const bool directRead = readHistoryDirect(bytes, direct);
    ledger general;
    general.Version = 0;
    const status generalFailed = decodeHistoryGeneral(bytes, general);
    if (directRead && generalFailed.ok() && encodeHistory(direct) != encodeHistory(general)) {
        mismatch("the two readers read different ledgers", bytes);
    }
    if (directRead && !generalFailed.ok() && !generalFailed.error().text.starts_with("number overflow")) {
        mismatch("the direct reader read what the general reader refuses", generalFailed.error().text + "\n" + std::string(bytes));
    }
    if (!directRead && generalFailed.ok()) {
        mismatch("the direct reader refused what the general reader reads", bytes);
    }
    const blocks drawn = blocksFor(bytes);
    testing::piecesSource source(std::string(bytes), drawn.pieces);
    ledger inBlocks;
    inBlocks.Version = 0;
    const bool readInBlocks = readHistoryDirect(source, bytes.size(), inBlocks, drawn.blockSize);
    if (readInBlocks != directRead) {
        mismatch(readInBlocks ? "the block reader read what one buffer refuses" : "the block reader refused what one buffer reads",
                 bytes);
    }
    if (readInBlocks && encodeHistory(inBlocks) != encodeHistory(direct)) {
        mismatch("the block reader read another ledger than one buffer", bytes);
    }

    ledger first;
    first.Version = 0;
    if (!decodeHistory(bytes, first).ok()) {
        return 0;
    }
    const std::string text = encodeHistory(first);
    ledger second;
    second.Version = 0;
    if (const auto failed = decodeHistory(text, second); !failed.ok()) {
        mismatch("the written text does not decode", failed.error().text + "\n" + text);
    }
    const std::string again = encodeHistory(second);
    if (again != text) {
        mismatch("writing what was read changes the text", text + "\n" + again);
    }
    historyEncoder encoder;
    if (encoder.encode(first) != text) {
        mismatch("the caching encoder differs from a fresh encoding", text);
    }
    return 0;
}
