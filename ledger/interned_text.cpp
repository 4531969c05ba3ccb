#include "ledger/interned_text.h"

#include <functional>
#include <mutex>
#include <unordered_set>

namespace lumbrel {

namespace {

struct textHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

struct textTable {
    std::mutex guard;
    // Nodes never move, so a pointer to an element stays valid for the life of the process.
    std::unordered_set<std::string, textHash, std::equal_to<>> texts;
};

textTable& table() {
    // Left alive at exit: spans in static storage may still point into it.
    static textTable* const shared = new textTable;
    return *shared;
}

const std::string* intern(std::string_view text) {
    textTable& t = table();
    const std::lock_guard lock(t.guard);
    auto found = t.texts.find(text);
    if (found == t.texts.end()) {
        found = t.texts.emplace(text).first;
    }
    return &*found;
}

}  // namespace

internedText::internedText() {
    static const std::string* const emptyText = intern({});
    text_ = emptyText;
}

internedText::internedText(std::string_view text) : text_(intern(text)) {}

}  // namespace lumbrel
