// SHA-256 against the NIST example messages and the padding boundaries.
#include <gtest/gtest.h>

#include <string>

#include "ledger/text/sha256.h"
#include "tests/ledger/labelled_cases.h"

namespace lumbrel {
namespace {

// The bytes 0x00 to 0xFF in order: four full 64-byte blocks that start with a zero byte and whose
// upper half is negative wherever char is signed.
std::string allByteValues() {
    std::string bytes;
    // The counter is an int because an unsigned char wraps from 255 to 0 and the loop would never
    // end.
    for (int b = 0; b < 256; ++b) {
        bytes += static_cast<char>(b);
    }
    return bytes;
}

TEST(Sha256, NistExampleMessages) {
    // Each row holds a label, the message and its digest in lowercase hex. The last message is
    // 1,000,000 / 64 = 15,625 whole blocks, so its padding takes a block of its own.
    const labelledCase<std::string, std::string> cases[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"896 bits",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstn"
         "opqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {"one million a", std::string(1'000'000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    expectEach(cases, sha256Hex);
}

// 55 bytes still fit the length into the last block, 56 need another; 64 fill a block exactly.
TEST(Sha256, PaddingBoundariesAndHighBytes) {
    // 119 and 120 bytes repeat the boundary one block later: 119 = 64 + 55 leaves nine bytes, just
    // enough for the 0x80 byte and the eight length bytes, while 120 leaves eight and needs a
    // third block.
    const labelledCase<std::string, std::string> cases[] = {
        {"55 bytes", std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {"56 bytes", std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {"63 bytes", std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {"64 bytes", std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {"65 bytes", std::string(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
        {"119 bytes", std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {"120 bytes", std::string(120, 'a'), "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
        {"every byte value", allByteValues(), "40aff2e9d2d8922e47afd4648e6967497158785fbd1da870e7110266bf944880"},
    };
    expectEach(cases, sha256Hex);
}

}  // namespace
}  // namespace lumbrel
