/*
 * Resolves a text to its shared copy; looking it up by view builds no string for a known text.
 */
#include "ledger/text/interned_text.h"

#include <functional>
#include <string>

#include "ledger/text/intern_table.h"

namespace lumbrel {

namespace {

struct textHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

const std::string* intern(std::string_view text) {
    return internTable<std::string, textHash, std::equal_to<>>::process().intern(text);
}

}  // namespace

// Were empty text interned, it would compare unequal to a default-constructed one, whose pointer
// differs.
internedText::internedText(std::string_view text) : text_(text.empty() ? &emptyText() : intern(text)) {}

}  // namespace lumbrel
