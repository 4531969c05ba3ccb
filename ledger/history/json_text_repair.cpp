/*
 * Streams JSON text with invalid UTF-8 bytes and unpaired surrogate escapes replaced by U+FFFD,
 * without building a repaired copy. needsRepair scans the text to tell whether the iterator could
 * change anything. In the iterator, settle looks at the next input and sets up either a run of
 * passThrough_ input bytes or a replacement in pending_; operator++ uses that up and then calls
 * settle again. Whether a backslash starts an escape depends on inString_, so the text has to be
 * walked from its beginning.
 */
#include "ledger/history/json_text_repair.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "ledger/text/unicode.h"

namespace lumbrel {

namespace {

bool validUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        // Most of a history is ASCII: eight bytes at a time.
        if (s.size() - i >= 8) {
            // Copied out with memcpy because the position need not be aligned. The mask tests the
            // top bit of all eight bytes, which is clear only in ASCII.
            std::uint64_t word = 0;
            std::memcpy(&word, s.data() + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t at = i;
        nextCodePoint(s, i);
        // nextCodePoint advances by one on an invalid byte, while a valid sequence starting at
        // 0x80 or above takes at least two.
        if (i - at == 1) {
            return false;
        }
    }
    return true;
}

// The value of the four hexadecimal digits at `s[at]`, if there are four.
std::optional<unsigned> hex4(std::string_view s, std::size_t at) {
    if (at + 4 > s.size()) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const char c = s[i];
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        value = value * 16 + digit;
    }
    return value;
}

bool isHighSurrogate(unsigned u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

bool needsRepair(std::string_view json) {
    if (!validUtf8(json)) {
        return true;
    }
    // Only a \u escape starting with d or D can be a surrogate; the writer never emits one.
    for (std::size_t i = json.find('\\'); i != std::string_view::npos; i = json.find('\\', i + 1)) {
        if (i + 2 < json.size() && json[i + 1] == 'u' && (json[i + 2] == 'd' || json[i + 2] == 'D')) {
            return true;
        }
    }
    return false;
}

repairingIterator repairingIterator::begin(std::string_view json) {
    repairingIterator it(json.data(), json.data() + json.size());
    it.settle();
    return it;
}

repairingIterator repairingIterator::end(std::string_view json) {
    return repairingIterator(json.data() + json.size(), json.data() + json.size());
}

repairingIterator& repairingIterator::operator++() {
    if (pendingAt_ < pendingSize_) {
        ++pendingAt_;
    } else {
        ++at_;
        --passThrough_;
    }
    // Decides the next step only when both sources are used up, so the bytes of a sequence or
    // escape are never examined on their own.
    if (pendingAt_ == pendingSize_ && passThrough_ == 0) {
        settle();
    }
    return *this;
}

void repairingIterator::replace(std::string_view with, std::size_t consumed) {
    std::memcpy(pending_, with.data(), with.size());
    pendingSize_ = static_cast<std::uint8_t>(with.size());
    pendingAt_ = 0;
    // The input is skipped at once, before the replacement has been handed out.
    at_ += consumed;
}

void repairingIterator::settle() {
    pendingSize_ = pendingAt_ = 0;
    if (at_ == end_) {
        return;
    }
    const std::string_view rest(at_, static_cast<std::size_t>(end_ - at_));
    const auto b = static_cast<unsigned char>(rest[0]);
    passThrough_ = 1;
    if (b >= 0x80) {
        std::size_t next = 0;
        nextCodePoint(rest, next);
        if (next == 1) {
            replace("\xEF\xBF\xBD", 1);
            passThrough_ = 0;
        } else {
            passThrough_ = static_cast<std::uint8_t>(next);
        }
    } else if (b == '"') {
        inString_ = !inString_;
    } else if (b == '\\' && inString_) {
        // The escaped character goes through with its backslash, so \" does not end the string.
        passThrough_ = static_cast<std::uint8_t>(std::min<std::size_t>(2, rest.size()));
        if (rest.size() < 2 || rest[1] != 'u') {
            return;
        }
        const auto unit = hex4(rest, 2);
        if (!unit) {
            return;  // the reader reports the malformed escape itself
        }
        passThrough_ = 6;
        if (isHighSurrogate(*unit)) {
            if (rest.size() >= 12 && rest[6] == '\\' && rest[7] == 'u') {
                const auto low = hex4(rest, 8);
                if (low && isLowSurrogate(*low)) {
                    passThrough_ = 12;
                    return;
                }
            }
        } else if (!isLowSurrogate(*unit)) {
            return;
        }
        replace("\\ufffd", 6);
        passThrough_ = 0;
    }
}

}  // namespace lumbrel
