#pragma once
// Known file bytes for the platforms' read tests, and the checks of fileOps::readPart they share.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ledger/history/file_ops.h"
#include "tests/ledger/recording_sink.h"

namespace lumbrel::testing {

// `count` bytes running through every value, NUL, CR, LF and 0x1A among them.
inline std::string patternedBytes(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        bytes += static_cast<char>(i * 7 % 256);
    }
    return bytes;
}

inline constexpr int partReadSize = 100'000;

// A part arrives whole through whatever block the caller lends, never in larger pieces; a part
// beyond the file's end is an error, not a short copy. `path` holds patternedBytes(partReadSize).
inline void expectPartsReadThroughTheBlock(fileOps& files, const std::string& path) {
    const std::string bytes = patternedBytes(partReadSize);
    const struct {
        std::uint64_t from;
        std::uint64_t size;
        std::size_t block;
    } cases[] = {{0, 100'000, 4096}, {1, 99'998, 4096}, {12'345, 7, 3}, {50'000, 50'000, 65536}, {99'999, 1, 1}};
    for (const auto& c : cases) {
        std::string block(c.block, '\0');
        recordingSink out;
        const status read = files.readPart(path, c.from, c.size, out, block);
        ASSERT_TRUE(read.ok()) << read.error().text;
        EXPECT_TRUE(out.text() == bytes.substr(c.from, c.size)) << c.from << "+" << c.size;
        for (const std::string& piece : out.writes) {
            EXPECT_LE(piece.size(), c.block);
        }
    }
    std::string block(4096, '\0');
    recordingSink out;
    EXPECT_FALSE(files.readPart(path, 99'000, 1'001, out, block).ok());
}

}  // namespace lumbrel::testing
