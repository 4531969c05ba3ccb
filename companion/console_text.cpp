#include "companion/console_text.h"

#include "ledger/text/unicode.h"

namespace lumbrel {

namespace {

// How many bytes a character that starts with `lead` has; 1 for a byte that starts none.
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

// The length of the longest prefix that does not end inside a character.
std::size_t wholePrefix(std::string_view bytes) {
    const std::size_t size = bytes.size();
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) != 0x80) {  // the last lead byte (or plain byte) before the end
            return sequenceLength(byte) > back ? size - back : size;
        }
    }
    return size;
}

}  // namespace

std::u16string consoleText::take(std::string_view utf8) {
    pending_ += utf8;
    const std::size_t whole = wholePrefix(pending_);
    std::u16string text = utf8ToUtf16(std::string_view(pending_).substr(0, whole));
    pending_.erase(0, whole);
    return text;
}

std::u16string consoleText::finish() {
    std::u16string text = utf8ToUtf16(pending_);
    pending_.clear();
    return text;
}

}  // namespace lumbrel
