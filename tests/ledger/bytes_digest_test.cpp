/*
 * Checks that a digest depends on the bytes and on where they are cut into head, spans and rest,
 * but not on the pieces they arrive in. The reference value comes from digestOf over the whole
 * text; digestInPieces feeds the same bytes through a digester block by block and must reach the
 * same result. Changed, longer and shorter texts must give a different one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledger/history/bytes_digest.h"

namespace lumbrel {
namespace {

// Bytes handed over in pieces of `piece` bytes, as a file read block by block gives them.
bytesDigest digestInPieces(const std::string& bytes, digestCuts cuts, std::size_t piece) {
    bytesDigester digester(cuts);
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        digester.add(std::string_view(bytes).substr(at, piece));
    }
    return digester.digest();
}

TEST(BytesDigest, ThePiecesBytesArriveInDoNotMatterAndEveryByteOfEveryPartDoes) {
    const std::string text = R"({"Version":1,"Tasks":null,"History":[{"a":1},{"b":2}],"Current":null})";
    struct cutCase {
        const char* label;
        digestCuts cuts;
    };
    // The text is 69 bytes long: 37 up to and including the opening bracket of History, 15 for the
    // two spans, and 17 for the rest.
    const std::vector<cutCase> cases = {
        {"all rest", {}},
        {"empty head", {.headSize = 0, .spansSize = 10}},
        {"head, spans and rest", {.headSize = 37, .spansSize = 15}},
        {"empty spans", {.headSize = 37, .spansSize = 0}},
        {"spans to the end", {.headSize = 37, .spansSize = text.size() - 37}},
        {"cuts beyond the bytes", {.headSize = 200, .spansSize = 50}},
    };
    for (const cutCase& c : cases) {
        const bytesDigest whole = digestOf(text, c.cuts);
        EXPECT_EQ(whole.size, text.size()) << c.label;
        // With pieces of 36 bytes the second piece starts on the last byte of a 37-byte head and
        // runs through the spans into the rest, so one add call crosses both cuts.
        for (const std::size_t piece : {1u, 7u, 36u, 4096u}) {
            EXPECT_EQ(digestInPieces(text, c.cuts, piece), whole) << c.label << ", pieces of " << piece;
        }
        for (std::size_t at = 0; at < text.size(); ++at) {
            std::string changed = text;
            // Flipping one bit guarantees a changed byte, whatever the byte was.
            changed[at] ^= 0x20;
            ASSERT_NE(digestOf(changed, c.cuts), whole) << c.label << ", byte " << at;
        }
        EXPECT_NE(digestOf(text + " ", c.cuts), whole) << c.label << ": one byte more";
        EXPECT_NE(digestOf(text.substr(1), c.cuts), whole) << c.label << ": one byte less";
    }
}

TEST(BytesDigest, EqualBytesCutDifferentlyAreNotTakenForEqual) {
    const std::string text = "0123456789abcdef";
    EXPECT_NE(digestOf(text, {.headSize = 4, .spansSize = 4}), digestOf(text, {.headSize = 4, .spansSize = 5}));
    EXPECT_NE(digestOf(text, {.headSize = 4, .spansSize = 4}), digestOf(text));
}

}  // namespace
}  // namespace lumbrel
