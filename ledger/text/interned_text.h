#pragma once
// Texts that many spans share, such as task and application names, held once for the whole
// process: a span carries a pointer instead of a copy of its own, so a history of years costs a
// few bytes per name rather than a string each. Texts are never released; a history holds few
// distinct names, and each one stays in use while the spans that name it do.

#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "ledger/text/text_slot.h"

namespace lumbrel {

class internedText {
public:
    internedText() : text_(&emptyText()) {}
    internedText(std::string_view text);
    internedText(const std::string& text) : internedText(std::string_view(text)) {}
    internedText(const char* text) : internedText(std::string_view(text)) {}

    const std::string& str() const { return *text_; }
    operator std::string_view() const { return *text_; }
    bool empty() const { return text_->empty(); }
    std::size_t size() const { return text_->size(); }
    const char* data() const { return text_->data(); }

    // The same text is always the same pointer.
    friend bool operator==(const internedText& a, const internedText& b) { return a.text_ == b.text_; }
    friend bool operator==(const internedText& a, std::string_view b) { return *a.text_ == b; }
    friend bool operator==(const internedText& a, const std::string& b) { return *a.text_ == b; }
    friend bool operator==(const internedText& a, const char* b) { return *a.text_ == b; }
    friend std::string operator+(const internedText& a, std::string_view b) { return *a.text_ + std::string(b); }
    friend std::string operator+(std::string_view a, const internedText& b) { return std::string(a) + *b.text_; }
    friend std::ostream& operator<<(std::ostream& out, const internedText& t) { return out << *t.text_; }

private:
    // Held outside the table and reached inline: spans are built empty by the hundred thousand,
    // and the empty text is one pointer for them all.
    static const std::string& emptyText() {
        static const std::string empty;
        return empty;
    }
    const std::string* text_;
};

// The texts last interned through it, each in the slot of its textSlot, looked at before the
// shared table with its lock and full hash: a reader of a long history meets the same few dozen
// names hundreds of thousands of times.
class internCache {
public:
    internedText operator()(std::string_view text) {
        internedText& slot = slots_[textSlot<slotBits>(text)];
        if (slot != text) {
            slot = internedText(text);
        }
        return slot;
    }

private:
    static constexpr int slotBits = 6;
    std::array<internedText, std::size_t{1} << slotBits> slots_{};
};

}  // namespace lumbrel
