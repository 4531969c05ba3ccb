// Written by hand rather than with a fast JSON library: simdjson, packaged in Debian, ships only
// a Linux shared library (no build for the static Windows executable), and a reader that knows
// the file's shape skips every tree, tape and event in between the bytes and the ledger. It stays
// as safe as the general reader because it decides nothing the general reader would decide
// differently: every problem, however small, hands the file back to the general reader.
#include "ledger/history/history_direct_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "ledger/history/history_fields.h"
#include "ledger/base/large_memory.h"
#include "ledger/time/local_offsets.h"
#include "ledger/text/unicode.h"

namespace lumbrel {

namespace {

// The same bound as the general reader's: the ledger needs three levels.
constexpr int maxDepth = 64;

// A key as the writer spells it, `"Name"` with its quotation marks, as two little-endian words
// and the mask of the bytes it takes: matched against the 16 bytes at hand with two loads rather
// than a call to memcmp for every member of every span.
struct writtenKey {
    std::array<std::uint64_t, 2> bytes{};
    std::array<std::uint64_t, 2> mask{};
    std::size_t size = 0;

    constexpr writtenKey() = default;
    constexpr explicit writtenKey(std::string_view name) : size(name.size() + 2) {
        if (size > 16) {
            throw "a key of the history file takes more than 16 bytes";  // fails the build
        }
        for (std::size_t i = 0; i < size; ++i) {
            const char c = i == 0 || i + 1 == size ? '"' : name[i - 1];
            bytes[i / 8] |= std::uint64_t{static_cast<unsigned char>(c)} << (8 * (i % 8));
            mask[i / 8] |= std::uint64_t{0xFF} << (8 * (i % 8));
        }
    }
};
static_assert(std::endian::native == std::endian::little, "writtenKey's words are little-endian");

// The member names of one kind of object, with their written keys.
template <std::size_t N>
struct objectKeys {
    std::span<const std::string_view> names;
    std::array<writtenKey, N> written{};
};

template <std::size_t N>
constexpr objectKeys<N> keysOf(const std::array<std::string_view, N>& names) {
    objectKeys<N> keys{names};
    for (std::size_t i = 0; i < N; ++i) {
        keys.written[i] = writtenKey(names[i]);
    }
    return keys;
}

constexpr auto rootKeys = keysOf(historyFields::root);
constexpr auto taskKeys = keysOf(historyFields::task);
constexpr auto entryKeys = keysOf(historyFields::entry);
constexpr auto correctionKeys = keysOf(historyFields::correction);
constexpr objectKeys<0> anyKeys{};

// {"Start":"0001-01-01T00:00:00Z","End":"0001-01-01T00:00:00Z","TaskID":0,"TaskName":"",...
constexpr std::size_t smallestSpanBytes = 100;

// Bytes that end a run of plain string bytes: the closing quotation mark, an escape, a control
// character (refused) and the start of a multi-byte sequence (checked for validity).
constexpr std::array<bool, 256> endsPlainRun = [] {
    std::array<bool, 256> table{};
    for (int b = 0; b < 256; ++b) {
        table[b] = b < 0x20 || b >= 0x80 || b == '"' || b == '\\';
    }
    return table;
}();

// Room beside a block for the start of a token that crosses its end, so that the bytes at hand
// need not grow for any but an unusually long string.
constexpr std::size_t tokenRoom = 4096;

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool isHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

template <class List>
void restartList(List& list, bool everHeld) {
    list.clear();
    list.everHeld = everHeld;
}

// The bytes between `at_` and `end_` are the part of the text at hand: the whole text, or the
// window of a source's bytes that refill() moves on. Every step asks for the bytes it looks at
// (have, ensure), so a token that crosses the end of a block reads as one in one piece.
class directReader {
public:
    directReader(std::string_view bytes, ledger& into)
        : at_(bytes.data()), end_(bytes.data() + bytes.size()), base_(at_), size_(bytes.size()), l_(into) {}

    directReader(byteSource& source, std::uint64_t size, std::size_t blockSize, ledger& into)
        : source_(&source),
          blockSize_(std::max<std::size_t>(blockSize, 1)),
          capacity_(blockSize_ + tokenRoom),
          buffer_(new char[capacity_]),
          at_(buffer_.get()),
          end_(at_),
          base_(at_),
          size_(size),
          l_(into) {}

    bool read() {
        skipSpace();
        if (!peek('{') || !enter()) {
            return false;
        }
        if (!readObject([this](int field) { return readRootMember(field); }, rootKeys)) {
            return false;
        }
        skipSpace();
        // The general reader takes a NUL byte for the end of the text, and so reads files that a
        // lost write padded with zeros after their end.
        if (have() && *at_ != '\0') {
            return false;
        }
        // A source is read to its end: what it gave must be the whole file, neither less nor more.
        for (at_ = end_; refill(); at_ = end_) {
        }
        return source_ == nullptr || (!sourceFailed_ && received_ == size_);
    }

private:
    // Whether there is a byte at `at_`, after moving on to the next block when needed.
    bool have() { return at_ != end_ || refill(); }

    // Whether there are `count` bytes from `at_` on, moving on as far as needed.
    bool ensure(std::size_t count) {
        while (static_cast<std::size_t>(end_ - at_) < count) {
            if (!refill()) {
                return false;
            }
        }
        return true;
    }

    // Adds the source's next block after the bytes still needed, those from `keep_` (a string
    // being read) or else from `at_`; pointers into the bytes before them are no longer valid.
    // False at the end of the text, and when the source fails.
    [[gnu::noinline]] bool refill() {
        if (source_ == nullptr || sourceEnded_) {
            return false;
        }
        const char* from = keep_ != nullptr ? keep_ : at_;
        const auto kept = static_cast<std::size_t>(end_ - from);
        const auto atInKept = static_cast<std::size_t>(at_ - from);
        offset_ += static_cast<std::uint64_t>(from - base_);
        if (kept + blockSize_ > capacity_) {
            // A token longer than a block (a long string): the window grows to hold it.
            capacity_ = std::max(kept + blockSize_, capacity_ * 2);
            std::unique_ptr<char[]> larger(new char[capacity_]);
            std::memcpy(larger.get(), from, kept);
            buffer_ = std::move(larger);
        } else if (kept > 0) {
            std::memmove(buffer_.get(), from, kept);
        }
        char* const start = buffer_.get();
        base_ = start;
        at_ = start + atInKept;
        end_ = start + kept;
        if (keep_ != nullptr) {
            keep_ = start;
        }
        const auto got = source_->read(std::span<char>(start + kept, blockSize_));
        if (!got || got.value() == 0) {
            sourceEnded_ = true;
            sourceFailed_ = !got;
            return false;
        }
        end_ += got.value();
        received_ += got.value();
        return true;
    }

    // The bytes of the text after `at_`, by its size.
    std::uint64_t remaining() const {
        const std::uint64_t offset = offset_ + static_cast<std::uint64_t>(at_ - base_);
        return size_ > offset ? size_ - offset : 0;
    }

    void skipSpace() {
        while (have() && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) {
            ++at_;
        }
    }

    bool peek(char c) { return have() && *at_ == c; }

    bool take(char c) {
        if (!peek(c)) {
            return false;
        }
        ++at_;
        return true;
    }

    bool takeWord(std::string_view word) {
        if (!ensure(word.size()) || std::memcmp(at_, word.data(), word.size()) != 0) {
            return false;
        }
        at_ += word.size();
        return true;
    }

    // Steps over `"name"` when the bytes at `at_` are exactly that: the key as written, with
    // nothing to decode, so the same as reading the string and comparing it.
    bool takeQuoted(std::string_view name, const writtenKey& key) {
        if (end_ - at_ >= 16) {
            std::uint64_t low;
            std::uint64_t high;
            std::memcpy(&low, at_, 8);
            std::memcpy(&high, at_ + 8, 8);
            if ((((low & key.mask[0]) ^ key.bytes[0]) | ((high & key.mask[1]) ^ key.bytes[1])) != 0) {
                return false;
            }
            at_ += key.size;
            return true;
        }
        if (!ensure(name.size() + 2) || at_[0] != '"' ||
            at_[name.size() + 1] != '"' || std::memcmp(at_ + 1, name.data(), name.size()) != 0) {
            return false;
        }
        at_ += name.size() + 2;
        return true;
    }

    // Counts a level on the way into an object or array at `at_`, and steps over its bracket.
    bool enter() {
        ++at_;
        return ++depth_ <= maxDepth;
    }

    // The members of an object whose brace was entered, through its closing brace; each value is
    // handed to `readMember` with the index of its key among `keys` (-1 for an unknown key).
    template <class memberReader, std::size_t N>
    bool readObject(memberReader&& readMember, const objectKeys<N>& keys) {
        const std::span<const std::string_view> names = keys.names;
        skipSpace();
        if (!take('}')) {
            std::size_t expected = 0;  // files hold the keys in the written order
            for (;;) {
                int field = -1;
                if (expected < names.size() && takeQuoted(names[expected], keys.written[expected])) {
                    field = static_cast<int>(expected);
                } else {
                    std::string_view key;
                    if (!readString(key_, key)) {
                        return false;
                    }
                    if (!names.empty()) {
                        field = historyFields::find(key, names);
                    }
                }
                expected = static_cast<std::size_t>(field + 1);
                skipSpace();
                if (!take(':')) {
                    return false;
                }
                skipSpace();
                if (!readMember(field)) {
                    return false;
                }
                skipSpace();
                if (take(',')) {
                    skipSpace();
                    continue;
                }
                if (!take('}')) {
                    return false;
                }
                break;
            }
        }
        --depth_;
        return true;
    }

    // The elements of an array whose bracket was entered, through its closing bracket.
    template <class elementReader>
    bool readArray(elementReader&& readElement) {
        skipSpace();
        if (!take(']')) {
            for (;;) {
                if (!readElement()) {
                    return false;
                }
                skipSpace();
                if (take(',')) {
                    skipSpace();
                    continue;
                }
                if (!take(']')) {
                    return false;
                }
                break;
            }
        }
        --depth_;
        return true;
    }

    // Moves `at_` to the first byte that ends a run of plain string bytes, or to the end. Eight
    // bytes at a time while none of them is a quotation mark, a backslash, a control character
    // or a byte of a multi-byte sequence.
    void skipPlainRun() {
        constexpr std::uint64_t ones = 0x0101010101010101ull;
        constexpr std::uint64_t highs = 0x8080808080808080ull;
        const auto hasZeroByte = [](std::uint64_t w) { return (w - ones) & ~w & highs; };
        while (end_ - at_ >= 8) {
            std::uint64_t word;
            std::memcpy(&word, at_, 8);
            const std::uint64_t special = hasZeroByte(word ^ (ones * '"')) | hasZeroByte(word ^ (ones * '\\')) |
                                          ((word - ones * 0x20) & ~word & highs) | (word & highs);
            if (special != 0) {
                break;
            }
            at_ += 8;
        }
        while (at_ != end_ && !endsPlainRun[static_cast<unsigned char>(*at_)]) {
            ++at_;
        }
    }

    // A string at `at_`. Without escapes and multi-byte sequences (almost every string of a
    // history) `text` points into the bytes at hand, valid until they move on; otherwise the
    // decoded text is built in `scratch`.
    bool readString(std::string& scratch, std::string_view& text) {
        if (!take('"')) {
            return false;
        }
        keep_ = at_;
        skipPlainRun();
        while (at_ == end_) {
            if (!refill()) {
                keep_ = nullptr;
                return false;
            }
            skipPlainRun();
        }
        const char* start = std::exchange(keep_, nullptr);
        if (*at_ == '"') {
            text = std::string_view(start, static_cast<std::size_t>(at_ - start));
            ++at_;
            return true;
        }
        scratch.assign(start, at_);
        if (!readStringRest(scratch)) {
            return false;
        }
        text = scratch;
        return true;
    }

    // The rest of a string after its first escape or non-ASCII byte, decoded into `out`. Bytes
    // that are not valid UTF-8 and escapes of lone surrogates become U+FFFD, as the general
    // reader reads them.
    bool readStringRest(std::string& out) {
        for (;;) {
            const char* run = at_;
            skipPlainRun();
            out.append(run, at_);
            if (at_ == end_) {
                if (!refill()) {
                    return false;
                }
                continue;
            }
            const auto b = static_cast<unsigned char>(*at_);
            if (b == '"') {
                ++at_;
                return true;
            }
            if (b < 0x20) {
                return false;
            }
            if (b >= 0x80) {
                (void)ensure(4);  // the longest sequence, or what is left of the text
                std::size_t length = 0;
                nextCodePoint(std::string_view(at_, static_cast<std::size_t>(end_ - at_)), length);
                if (length == 1) {
                    out += replacementCharacter;
                } else {
                    out.append(at_, length);
                }
                at_ += length;
                continue;
            }
            if (!readEscape(out)) {
                return false;
            }
        }
    }

    // An escape at `at_` (its backslash), appended to `out` decoded.
    bool readEscape(std::string& out) {
        if (!ensure(2)) {
            return false;
        }
        const char kind = at_[1];
        at_ += 2;
        switch (kind) {
            case '"': out += '"'; return true;
            case '\\': out += '\\'; return true;
            case '/': out += '/'; return true;
            case 'b': out += '\b'; return true;
            case 'f': out += '\f'; return true;
            case 'n': out += '\n'; return true;
            case 'r': out += '\r'; return true;
            case 't': out += '\t'; return true;
            case 'u': break;
            default: return false;
        }
        const int unit = ensure(4) ? readHex4(at_) : -1;
        if (unit < 0) {
            return false;
        }
        at_ += 4;
        char32_t c = static_cast<char32_t>(unit);
        if (isHighSurrogate(c)) {
            (void)ensure(6);  // the escape of a low surrogate, when there is one
            const int low = end_ - at_ >= 6 && at_[0] == '\\' && at_[1] == 'u' ? readHex4(at_ + 2) : -1;
            if (low >= 0 && isLowSurrogate(static_cast<char32_t>(low))) {
                c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
                at_ += 6;
            } else {
                c = 0xFFFD;
            }
        } else if (isLowSurrogate(c)) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
        return true;
    }

    // The four hexadecimal digits at `at`, or -1.
    int readHex4(const char* at) const {
        if (end_ - at < 4) {
            return -1;
        }
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(at[i]);
            if (digit < 0) {
                return -1;
            }
            value = value * 16 + digit;
        }
        return value;
    }

    // A number of any size by the JSON grammar, for a value that is ignored.
    bool skipNumber() {
        take('-');
        if (take('0')) {
        } else if (have() && isDigit(*at_)) {
            skipDigits();
        } else {
            return false;
        }
        if (take('.') && !skipDigits()) {
            return false;
        }
        if (take('e') || take('E')) {
            if (!take('+')) {
                take('-');
            }
            if (!skipDigits()) {
                return false;
            }
        }
        return true;
    }

    // False when there was no digit.
    bool skipDigits() {
        bool any = false;
        while (have() && isDigit(*at_)) {
            ++at_;
            any = true;
        }
        return any;
    }

    // An integer field: null, or an integer without fraction or exponent in 64 bits.
    bool readInteger(std::int64_t& into) {
        if (peek('n')) {
            into = 0;
            return takeWord("null");
        }
        const bool negative = take('-');
        if (!have() || !isDigit(*at_)) {
            return false;
        }
        std::uint64_t magnitude = 0;
        bool overflow = false;
        if (!take('0')) {
            while (have() && isDigit(*at_)) {
                const auto digit = static_cast<std::uint64_t>(*at_ - '0');
                overflow = overflow || magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10;
                magnitude = magnitude * 10 + digit;
                ++at_;
            }
        }
        if (overflow || peek('.') || peek('e') || peek('E')) {
            return false;
        }
        constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (negative) {
            if (magnitude > largest + 1) {
                return false;
            }
            into = static_cast<std::int64_t>(0 - magnitude);  // two's complement, exact at the limit
            return true;
        }
        if (magnitude > largest) {
            return false;
        }
        into = static_cast<std::int64_t>(magnitude);
        return true;
    }

    bool readFlag(bool& into) {
        if (peek('t')) {
            into = true;
            return takeWord("true");
        }
        if (peek('f')) {
            into = false;
            return takeWord("false");
        }
        into = false;
        return takeWord("null");
    }

    bool readText(std::string& into) {
        if (peek('n')) {
            into.clear();
            return takeWord("null");
        }
        std::string_view text;
        if (!readString(text_, text)) {
            return false;
        }
        into.assign(text);
        return true;
    }

    bool readName(internedText& into, internCache& names) {
        if (peek('n')) {
            into = internedText();
            return takeWord("null");
        }
        std::string_view text;
        if (!readString(text_, text)) {
            return false;
        }
        into = names(text);
        return true;
    }

    bool readKind(spanKind& into) {
        if (peek('n')) {
            into = kindOf({});
            return takeWord("null");
        }
        std::string_view text;
        if (!readString(text_, text)) {
            return false;
        }
        into = kindOf(text);
        return true;
    }

    bool readInstant(instant& into) {
        if (peek('n')) {
            into = instant::zero();
            return takeWord("null");
        }
        std::string_view text;
        if (!readString(text_, text)) {
            return false;
        }
        // Spans lie back to back: a span's Start is most often the text of the End before it.
        // The kept text is empty only until an instant is read, and an empty text is no instant.
        if (!lastInstantText_.empty() && text == lastInstantText_) {
            into = lastInstant_;
            return true;
        }
        const auto parsed = parseRfc3339(text, offsets_);
        if (!parsed) {
            return false;
        }
        into = *parsed;
        lastInstantText_.assign(text);
        lastInstant_ = *parsed;
        return true;
    }

    // The value of an unknown key: read by the grammar and dropped.
    bool skipValue() {
        if (!have()) {
            return false;
        }
        switch (*at_) {
            case '{':
                return enter() && readObject([this](int) { return skipValue(); }, anyKeys);
            case '[':
                return enter() && readArray([this] { return skipValue(); });
            case '"': {
                std::string_view ignored;
                return readString(text_, ignored);
            }
            case 't': return takeWord("true");
            case 'f': return takeWord("false");
            case 'n': return takeWord("null");
            default: return skipNumber();
        }
    }

    // Tasks or History: null, or an array whose elements are objects or null.
    // Each record is read whole, then appended: closed spans are stored in a form of their own.
    template <class List, class recordReader>
    bool readList(List& list, recordReader&& readRecord) {
        if (peek('n')) {
            restartList(list, false);
            return takeWord("null");
        }
        if (!peek('[') || !enter()) {
            return false;
        }
        restartList(list, true);
        return readArray([&] {
            typename List::value_type record{};
            if (peek('n')) {
                list.push_back(std::move(record));
                return takeWord("null");
            }
            if (!(peek('{') && enter() && readRecord(record))) {
                return false;
            }
            list.push_back(std::move(record));
            return true;
        });
    }

    bool readTask(task& t) {
        return readObject(
            [&](int field) {
                switch (field) {
                    case 0: return readInteger(t.ID);
                    case 1: return readText(t.Name);
                    case 2: return readFlag(t.Weekly);
                    default: return skipValue();
                }
            },
            taskKeys);
    }

    bool readEntry(entry& e) {
        return readObject(
            [&](int field) {
                switch (field) {
                    case 0: return readInstant(e.Start);
                    case 1: return readInstant(e.End);
                    case 2: return readInteger(e.TaskID);
                    case 3: return readName(e.TaskName, taskNames_);
                    case 4: return readName(e.App, appNames_);
                    case 5: return readKind(e.Kind);
                    default: return skipValue();
                }
            },
            entryKeys);
    }

    bool readCorrection(correctionRecord& c) {
        return readObject(
            [&](int field) {
                switch (field) {
                    case 0: return readInstant(c.From);
                    case 1: return readInstant(c.To);
                    case 2: return readText(c.As);
                    case 3: return readInteger(c.TaskID);
                    case 4: return readText(c.TaskName);
                    case 5: return readInstant(c.Made);
                    default: return skipValue();
                }
            },
            correctionKeys);
    }

    bool readCurrent() {
        if (peek('n')) {
            l_.Current.reset();
            return takeWord("null");
        }
        if (!peek('{') || !enter()) {
            return false;
        }
        return readEntry(l_.Current.emplace());
    }

    bool readRootMember(int field) {
        switch (field) {
            case 0: return readInteger(l_.Version);
            case 1: return readList(l_.Tasks, [this](task& t) { return readTask(t); });
            case 2:
                // A written span takes at least this many bytes: room for every span in one
                // allocation, of which only the part filled is ever touched.
                if (peek('[')) {
                    l_.History.reserve(static_cast<std::size_t>(remaining() / smallestSpanBytes));
                    adviseLargeBuffer(l_.History.storage(), l_.History.storageBytes());
                }
                return readList(l_.History, [this](entry& e) { return readEntry(e); });
            case 3: return readCurrent();
            case 4: return readInstant(l_.SessionStart);
            case 5: return readInteger(l_.NextTaskID);
            case 6: return readList(l_.Corrections, [this](correctionRecord& c) { return readCorrection(c); });
            default: return skipValue();
        }
    }

    // Only with a source: the block size, and the bytes at hand with their room.
    byteSource* source_ = nullptr;
    std::size_t blockSize_ = 0;
    std::size_t capacity_ = 0;
    std::unique_ptr<char[]> buffer_;
    const char* at_;
    const char* end_;
    const char* base_;             // the first byte at hand, at `offset_` in the text
    std::uint64_t offset_ = 0;
    std::uint64_t size_;           // of the whole text
    std::uint64_t received_ = 0;   // from the source so far
    bool sourceEnded_ = false;
    bool sourceFailed_ = false;
    const char* keep_ = nullptr;   // the start of a string being read, kept at hand until its end
    ledger& l_;
    int depth_ = 0;
    std::string key_;   // a key that needed decoding
    std::string text_;  // a value that needed decoding
    std::string lastInstantText_;  // the last instant read, and its text
    instant lastInstant_;
    localOffsets offsets_;
    internCache taskNames_;
    internCache appNames_;
};

}  // namespace

bool readHistoryDirect(std::string_view bytes, ledger& into) {
    return directReader(bytes, into).read();
}

bool readHistoryDirect(byteSource& source, std::uint64_t size, ledger& into, std::size_t blockSize) {
    return directReader(source, size, blockSize, into).read();
}

}  // namespace lumbrel
