#include "ledger/span_kind.h"

#include <array>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "ledger/text/interned_text.h"

namespace lumbrel {

namespace {

constexpr std::array<std::string_view, 5> namedKinds = {"", "Active", "Idle", "Away", "Paused"};

// Texts of kinds other than the named ones, in the order first met; a kind's value is its
// position after the named ones.
struct otherKinds {
    std::mutex guard;
    std::deque<internedText> texts;
    std::unordered_map<std::string_view, std::uint32_t> values;  // views into `texts`
};

otherKinds& others() {
    static otherKinds* const shared = new otherKinds;  // left alive at exit, like interned texts
    return *shared;
}

}  // namespace

std::string_view kindText(spanKind k) {
    const auto value = static_cast<std::uint32_t>(k);
    if (value < namedKinds.size()) {
        return namedKinds[value];
    }
    otherKinds& o = others();
    const std::lock_guard lock(o.guard);
    return o.texts.at(value - namedKinds.size());
}

spanKind kindOf(std::string_view text) {
    for (std::size_t i = 0; i < namedKinds.size(); ++i) {
        if (namedKinds[i] == text) {
            return static_cast<spanKind>(i);
        }
    }
    const internedText interned(text);
    otherKinds& o = others();
    const std::lock_guard lock(o.guard);
    const auto [found, added] = o.values.try_emplace(interned, static_cast<std::uint32_t>(namedKinds.size() + o.texts.size()));
    if (added) {
        o.texts.push_back(interned);
    }
    return static_cast<spanKind>(found->second);
}

}  // namespace lumbrel
