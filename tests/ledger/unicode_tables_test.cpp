// The committed, generated tables against the Unicode Character Database on this machine, code
// point by code point. Skips where the data files are not installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ledger/text/unicode_tables.h"

namespace lumbrel {
namespace {

// Tables indexed by code point need lastCodePoint + 1 slots, because this value is itself a valid
// index.
constexpr char32_t lastCodePoint = 0x10FFFF;
// Ends with a slash because file names are appended directly.
const std::string dataFolder = "/usr/share/unicode/";

// A file that cannot be opened gives nullopt, while an empty one gives an empty list. The caller
// skips the comparison only for the first.
std::optional<std::vector<std::string>> readLines(const std::string& name) {
    std::ifstream in(dataFolder + name, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Binary mode leaves the CR of a CRLF line ending in place; left there, it would become
        // part of the last field.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// Strips spaces and tabs only. The early return is needed because substr throws when it starts at
// npos.
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The semicolon-separated fields of a data line without its comment; empty for comment lines.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    // Without a '#', find gives npos and substr takes the whole line.
    const std::string data = line.substr(0, line.find('#'));
    if (trimmed(data).empty()) {
        return out;
    }
    std::istringstream in(data);
    // getline yields no field after a final semicolon, so "a;b;" gives two fields, not three. The
    // size checks in loadDatabase have to allow for this.
    for (std::string field; std::getline(in, field, ';');) {
        out.push_back(trimmed(field));
    }
    return out;
}

// Reads up to the first character that is not a hex digit and throws when there is none, so
// callers pass only fields that hold a number.
char32_t hex(const std::string& s) {
    return static_cast<char32_t>(std::stoul(s, nullptr, 16));
}

// "# PropList-15.0.0.txt" gives "15.0.0".
std::string versionOf(const std::vector<std::string>& lines) {
    if (lines.empty()) {
        return {};
    }
    const std::string& first = lines.front();
    const auto dash = first.find('-');
    const auto suffix = first.rfind(".txt");
    // Each of these would make the substr below meaningless; with suffix before dash, the unsigned
    // length would wrap around. The empty result then shows up as a version mismatch.
    if (dash == std::string::npos || suffix == std::string::npos || suffix < dash) {
        return {};
    }
    // In the example the dash is at 10 and ".txt" at 17, so this takes 6 characters from position
    // 11.
    return first.substr(dash + 1, suffix - dash - 1);
}

// One slot per code point; a code point without a mapping maps to itself.
struct database {
    std::string propListVersion;
    std::string caseFoldingVersion;
    // Starts out all false; only the ranges listed in the data are set.
    std::vector<bool> whiteSpace = std::vector<bool>(lastCodePoint + 1);
    std::vector<char32_t> fold = identity();
    std::vector<char32_t> lower = identity();

    // Fills the tables before the data is read, because the data files list only code points whose
    // mapping differs.
    static std::vector<char32_t> identity() {
        std::vector<char32_t> v(lastCodePoint + 1);
        for (char32_t c = 0; c <= lastCodePoint; ++c) {
            v[c] = c;
        }
        return v;
    }
};

// All three files are needed: with one absent, its table would keep the defaults and every real
// mapping would look like a mismatch.
std::optional<database> loadDatabase() {
    const auto propList = readLines("PropList.txt");
    const auto caseFolding = readLines("CaseFolding.txt");
    const auto unicodeData = readLines("UnicodeData.txt");
    if (!propList || !caseFolding || !unicodeData) {
        return std::nullopt;
    }
    database db;
    db.propListVersion = versionOf(*propList);
    db.caseFoldingVersion = versionOf(*caseFolding);
    for (const std::string& line : *propList) {
        const auto f = fields(line);
        if (f.size() >= 2 && f[1] == "White_Space") {
            // A line names a range or a single code point. "0009..000D" has its dots at 4 and
            // gives 9 to 0xD inclusive; "0020" has none, so first and last are both 0x20.
            const auto dots = f[0].find("..");
            const char32_t first = hex(f[0].substr(0, dots));
            const char32_t last = dots == std::string::npos ? first : hex(f[0].substr(dots + 2));
            for (char32_t c = first; c <= last; ++c) {
                db.whiteSpace[c] = true;
            }
        }
    }
    for (const std::string& line : *caseFolding) {
        const auto f = fields(line);
        // C and S rows together make up simple folding, one code point to one. F rows may list
        // several code points, of which hex would read only the first, and T rows are for Turkic
        // languages.
        if (f.size() >= 3 && (f[1] == "C" || f[1] == "S")) {
            db.fold[hex(f[0])] = hex(f[2]);
        }
    }
    for (const std::string& line : *unicodeData) {
        const auto f = fields(line);
        // Field 13, counted from 0, is the simple lowercase mapping. Lines often end in an empty
        // fifteenth field that the splitter drops, so 14 fields are enough. An empty field 13
        // means the code point keeps itself.
        if (f.size() >= 14 && !f[13].empty()) {
            db.lower[hex(f[0])] = hex(f[13]);
        }
    }
    return db;
}

TEST(UnicodeTables, MatchTheInstalledUnicodeCharacterDatabase) {
    const auto db = loadDatabase();
    if (!db) {
        GTEST_SKIP() << "no Unicode Character Database in " << dataFolder;
    }
    // Not fatal, so with differing versions the run goes on and shows which code points changed.
    EXPECT_EQ(db->propListVersion, unicodeTables::version);
    EXPECT_EQ(db->caseFoldingVersion, unicodeTables::version);
    // Guards against a parse that silently found nothing.
    ASSERT_TRUE(db->whiteSpace[0x3000]);
    // Both expected values differ from the identity default, so they can come only from parsed
    // rows.
    ASSERT_EQ(db->fold[0x212A], U'k');
    ASSERT_EQ(db->lower[0x0130], U'i');

    std::size_t mismatches = 0;
    // Stops after 20 reported code points, since a table of another version could differ in very
    // many places.
    for (char32_t c = 0; c <= lastCodePoint && mismatches < 20; ++c) {
        const bool whiteSpace = db->whiteSpace[c];
        const char32_t fold = db->fold[c];
        const char32_t lower = db->lower[c];
        if (unicodeTables::isWhiteSpace(c) != whiteSpace || unicodeTables::simpleFold(c) != fold ||
            unicodeTables::simpleLower(c) != lower) {
            ++mismatches;
            // The casts make the values print as hexadecimal numbers instead of characters.
            ADD_FAILURE() << std::hex << "U+" << static_cast<std::uint32_t>(c) << ": White_Space "
                          << unicodeTables::isWhiteSpace(c) << " (data " << whiteSpace << "), fold "
                          << static_cast<std::uint32_t>(unicodeTables::simpleFold(c)) << " (data "
                          << static_cast<std::uint32_t>(fold) << "), lower "
                          << static_cast<std::uint32_t>(unicodeTables::simpleLower(c)) << " (data "
                          << static_cast<std::uint32_t>(lower) << ")";
        }
    }
}

// Past the last code point nothing is white space and nothing maps, whatever the data says.
TEST(UnicodeTables, ValuesBeyondTheCodeSpaceAreLeftAlone) {
    // The first value past the code space and the largest that 32 bits can hold.
    for (const char32_t c : {char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
        EXPECT_FALSE(unicodeTables::isWhiteSpace(c));
        EXPECT_EQ(unicodeTables::simpleFold(c), c);
        EXPECT_EQ(unicodeTables::simpleLower(c), c);
    }
}

}  // namespace
}  // namespace lumbrel
