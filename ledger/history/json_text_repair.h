#pragma once
// History files in the wild may hold bytes that are not UTF-8, and escapes of lone surrogates
// (\ud800 without its partner); the JSON reader refuses both. They are read as U+FFFD instead,
// just as the writer writes such bytes. Files without them pay only a scan, never a copy.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace lumbrel {

// True when `json` holds a byte that is not valid UTF-8 or may hold a surrogate escape.
bool needsRepair(std::string_view json);

// The bytes of a JSON text as the reader should see them: each byte that is not part of valid
// UTF-8 becomes EF BF BD, and each lone surrogate escape inside a string becomes \ufffd. Works
// as it goes, so a damaged file of any size costs no second copy in memory.
class repairingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    static repairingIterator begin(std::string_view json);
    static repairingIterator end(std::string_view json);

    char operator*() const { return pendingAt_ < pendingSize_ ? pending_[pendingAt_] : *at_; }
    repairingIterator& operator++();
    repairingIterator operator++(int) {
        repairingIterator copy = *this;
        ++*this;
        return copy;
    }
    bool operator==(const repairingIterator& other) const {
        return at_ == other.at_ && pendingSize_ - pendingAt_ == other.pendingSize_ - other.pendingAt_;
    }

private:
    repairingIterator(const char* at, const char* end) : at_(at), end_(end) {}
    // Decides how the bytes at `at_` are to be seen: passed through, or replaced via pending_.
    void settle();
    void replace(std::string_view with, std::size_t consumed);

    const char* at_;
    const char* end_;
    char pending_[6] = {};
    std::uint8_t pendingSize_ = 0;
    std::uint8_t pendingAt_ = 0;
    std::uint8_t passThrough_ = 0;  // bytes at at_ already judged to go through unchanged
    bool inString_ = false;
};

}  // namespace lumbrel
