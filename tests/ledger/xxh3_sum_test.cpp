// The checksum's kernels give the library's own sums, whatever the length and however the bytes
// are handed in pieces. The reference is the library's plain C code, compiled here without any
// vector unit. Also run under Wine, where the AVX2 kernel meets the Windows x64 stack.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ledger/base/xxh3_sum.h"

#define XXH_INLINE_ALL
#define XXH_VECTOR XXH_SCALAR
#include <xxhash.h>

namespace lumbrel {
namespace {

std::string noise(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint64_t x = 0x9E3779B97F4A7C15u ^ size;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x);
    }
    return bytes;
}

struct kernelCase {
    const char* name;
    xxh3::kernels kernel;
};

std::vector<kernelCase> kernelsHere() {
    std::vector<kernelCase> found{{"SSE2", xxh3::sse2Kernels()}};
    if (processorHasAvx2()) {
        found.push_back({"AVX2", xxh3::avx2Kernels()});
    }
    return found;
}

TEST(xxh3Sum, everyKernelGivesTheLibrarysSumsForEveryLengthAndEveryWayOfCutting) {
    // Around the library's own seams: 16, 128 and 240 bytes (short inputs), 64-byte stripes, the
    // 1,024-byte block, its 256-byte internal buffer, and a file's worth.
    const std::size_t sizes[] = {0, 1, 3, 4, 8, 9, 16, 17, 128, 129, 240, 241, 255, 256, 257,
                                 1023, 1024, 1025, 4096 + 7, (1u << 20) + 13};
    const std::size_t pieces[] = {1, 7, 64, 333, 4097};
    for (const kernelCase& k : kernelsHere()) {
        for (const std::size_t size : sizes) {
            const std::string bytes = noise(size);
            const std::uint64_t expected = XXH3_64bits(bytes.data(), bytes.size());
            EXPECT_EQ(k.kernel.whole(bytes.data(), bytes.size()), expected) << k.name << ", " << size << " bytes at once";
            for (const std::size_t piece : pieces) {
                if (piece == 1 && size > 4096) {
                    continue;
                }
                xxh3Sum sum(k.kernel);
                for (std::size_t at = 0; at < size; at += piece) {
                    sum.add(std::string_view(bytes).substr(at, piece));
                }
                EXPECT_EQ(sum.value(), expected) << k.name << ", " << size << " bytes in pieces of " << piece;
            }
        }
    }
}

TEST(xxh3Sum, aResetSumStartsAfreshAndAValueDoesNotEndTheSum) {
    const std::string first = noise(3000);
    const std::string second = noise(500);
    xxh3Sum sum;
    sum.add(first);
    EXPECT_EQ(sum.value(), xxh3Of(first));
    sum.add(second);
    EXPECT_EQ(sum.value(), xxh3Of(first + second));
    sum.reset();
    EXPECT_EQ(sum.value(), 0x2D06800538D394C2u) << "the library's sum of no bytes";
    sum.add(second);
    EXPECT_EQ(sum.value(), xxh3Of(second));
}

}  // namespace
}  // namespace lumbrel
