#pragma once
// One copy per distinct value for the whole process, handed out by address: spans point at what
// many of them share instead of holding it.

#include <mutex>
#include <unordered_set>

namespace lumbrel {

template <class Value, class Hash, class Equal>
class internTable {
public:
    // The table of this kind of value. Left alive at exit: spans in static storage may still
    // point into it.
    static internTable& process() {
        static internTable* const table = new internTable;
        return *table;
    }

    // The one copy equal to `key`, made on first sight. `Key` may be any type the hash and the
    // equality take (a view of the value).
    template <class Key>
    const Value* intern(const Key& key) {
        const std::lock_guard lock(guard_);
        auto found = values_.find(key);
        if (found == values_.end()) {
            found = values_.emplace(key).first;
        }
        return &*found;
    }

private:
    std::mutex guard_;
    // Nodes never move, so a pointer to an element stays valid for the life of the process.
    std::unordered_set<Value, Hash, Equal> values_;
};

}  // namespace lumbrel
