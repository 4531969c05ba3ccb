// Reads a history file's bytes into a ledger through the general JSON reader's event interface,
// for the files that the direct reader gives up on: damaged ones, whose problem this reader
// names, and any sound one that the direct reader should have read but did not.
#include <array>
#include <limits>
#include <nlohmann/json.hpp>
#include <span>
#include <variant>

#include "ledger/history/history_codec.h"
#include "ledger/history/history_direct_reader.h"
#include "ledger/history/history_fields.h"
#include "ledger/history/json_text_repair.h"
#include "ledger/text/unicode.h"

namespace lumbrel {

namespace {

using json = nlohmann::json;

// The ledger needs three levels; the rest is room for unknown values. The reader itself does not
// recurse, but a file nested a hundred thousand levels deep is damage, not a history.
constexpr int maxDepth = 64;

// Long tokens (a string cut off by the end of the file) would otherwise be quoted whole.
constexpr std::size_t maxErrorLength = 240;

// The tables' order matters here: the slot functions below switch on an element's position in
// them, so a name moved or inserted in historyFields needs the matching case moved too.
constexpr auto& rootFields = historyFields::root;
constexpr auto& taskFields = historyFields::task;
constexpr auto& entryFields = historyFields::entry;
constexpr auto& correctionFields = historyFields::correction;

// The reader's message without its "[json.exception.parse_error.101] " tag, cut to a readable
// length at a code point boundary.
std::string describe(std::string_view what) {
    // Only a leading tag is dropped, up to and including the first "] ". A message without that
    // closing mark is kept whole.
    if (what.starts_with("[json.exception.")) {
        if (const auto close = what.find("] "); close != std::string_view::npos) {
            what.remove_prefix(close + 2);
        }
    }
    if (what.size() <= maxErrorLength) {
        return std::string(what);
    }
    // `cut` trails `next` by one code point, so it ends on the last boundary within the limit. If
    // a three-byte character starts at byte 239, `next` goes from 239 to 242, the loop ends, and
    // the text is cut at 239 rather than inside the character.
    std::size_t cut = 0;
    for (std::size_t next = 0; next <= maxErrorLength; nextCodePoint(what, next)) {
        cut = next;
    }
    return std::string(what.substr(0, cut)) + "...";
}

// One scalar event of the reader.
struct scalar {
    enum class type { null, boolean, integer, unsignedInteger, floating, string } kind;
    // The defaults double as the value of null: a null event sets only `kind`, so a bool field
    // given null reads false from here.
    bool boolean = false;
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    // Borrowed from the parser for the length of one event; a handler that wants to keep the text
    // must copy it.
    const std::string* text = nullptr;  // the string, or a floating number's own text
};

// Where the value after a key goes. Containers are named; scalars carry their target.
enum class container { none, tasks, history, current, corrections };
using scalarTarget = std::variant<std::monostate, std::int64_t*, bool*, std::string*, instant*, internedText*, spanKind*>;

// At most one of `list` and `target` is set. `name` is the spelling from the field table, not the
// file's, so a problem under the key "version" is still reported as "Version".
struct slot {
    container list = container::none;
    scalarTarget target;  // monostate with container::none: an unknown key, ignored
    std::string_view name;
};

// A list read again from the start: a later duplicate key replaces an earlier one. [] marks it
// as having held elements, null as never having held any.
template <class List>
void restartList(List& list, bool everHeld) {
    list.clear();
    list.everHeld = everHeld;
}

// Where the reader is in the file.
enum class place { start, root, tasks, task, history, entry, corrections, correction, done, skipping };

// A state machine driven by the parser's events. `place_` says which container is open, key() sets
// `slot_` to the destination of the value that follows, and the value event then fills it or
// refuses it. Each container start goes through enter() and each end through leave(), which keeps
// `depth_` in step with the file. Values are written straight into the ledger, except History
// spans, which wait in `pending_`. An event that returns false ends the parse, with the reason in
// `failure_`.
class historyHandler {
public:
    explicit historyHandler(ledger& into) : l_(into) {}

    // Has a meaning only after the parse has returned false.
    const std::string& failure() const { return failure_; }

    bool null() { return onScalar({scalar::type::null}); }
    bool boolean(bool value) { return onScalar({.kind = scalar::type::boolean, .boolean = value}); }
    bool number_integer(std::int64_t value) { return onScalar({.kind = scalar::type::integer, .integer = value}); }
    bool number_unsigned(std::uint64_t value) {
        return onScalar({.kind = scalar::type::unsignedInteger, .unsignedInteger = value});
    }
    // The double is ignored because no field takes a fraction. The number's own text is kept
    // instead, so that assignInteger can tell an integer too large for 64 bits from a number
    // written with a fraction or exponent.
    bool number_float(double, const std::string& text) {
        return onScalar({.kind = scalar::type::floating, .text = &text});
    }
    bool string(std::string& value) { return onScalar({.kind = scalar::type::string, .text = &value}); }
    // JSON text has no binary values; the parser's event interface requires this member all the
    // same.
    bool binary(json::binary_t&) { return fail("unexpected binary value"); }

    bool start_object(std::size_t) {
        // Counted before the place is looked at, so containers inside skipped values fall under
        // the depth limit too.
        if (!enter()) {
            return false;
        }
        switch (place_) {
            case place::start:
                place_ = place::root;
                return true;
            case place::tasks:
                // The task is appended empty and filled in place; taskSlot finds it as the last
                // element.
                l_.Tasks.items.emplace_back();
                place_ = place::task;
                return true;
            case place::history:
                // Reset for each span, so that fields missing from this one don't keep the values
                // of the span before.
                pending_ = entry{};
                openEntry(&pending_, place::history);
                return true;
            case place::corrections:
                l_.Corrections.push_back({});
                place_ = place::correction;
                return true;
            case place::root:
            case place::task:
            case place::entry:
            case place::correction:
                // Only rootSlot gives container::current, so this holds only directly under the
                // root. emplace() starts from a fresh entry: a second "Current" key replaces the
                // first and does not merge with it.
                if (slot_.list == container::current) {
                    l_.Current.emplace();
                    openEntry(&*l_.Current, place::root);
                    return true;
                }
                return skipOrRefuse();
            // Reached inside a skipped value, where nested objects need only the counting that
            // enter() has done.
            default:
                return true;
        }
    }

    bool end_object() { return leave(); }

    bool start_array(std::size_t) {
        if (!enter()) {
            return false;
        }
        switch (place_) {
            case place::start:
                return fail("the history is not a JSON object");
            case place::tasks:
            case place::history:
            case place::corrections:
                // Null elements don't come this way; onScalar accepts them as empty elements.
                return fail(elementPath() + ": expected an object");
            case place::root:
                if (slot_.list == container::tasks) {
                    // The list is emptied when its array opens, so with two "Tasks" arrays only
                    // the elements of the second remain.
                    restartList(l_.Tasks, true);
                    place_ = place::tasks;
                    return true;
                }
                if (slot_.list == container::history) {
                    restartList(l_.History, true);
                    place_ = place::history;
                    return true;
                }
                if (slot_.list == container::corrections) {
                    restartList(l_.Corrections, true);
                    place_ = place::corrections;
                    return true;
                }
                return skipOrRefuse();
            case place::task:
            case place::entry:
            case place::correction:
                // No field of a task, span or correction takes an array, so it is either under an
                // unknown key and skipped, or refused.
                return skipOrRefuse();
            default:
                return true;
        }
    }

    bool end_array() { return leave(); }

    bool key(std::string& name) {
        switch (place_) {
            case place::root: slot_ = rootSlot(historyFields::find(name, rootFields)); break;
            case place::task: slot_ = taskSlot(historyFields::find(name, taskFields)); break;
            case place::entry: slot_ = entrySlot(historyFields::find(name, entryFields)); break;
            case place::correction: slot_ = correctionSlot(historyFields::find(name, correctionFields)); break;
            // While skipping, `slot_` is left alone: keys inside an unknown value must not be
            // matched to fields, even when they are spelled like one.
            default: break;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        // Called for problems the parser itself finds. When an event returns false the parser
        // stops without calling this, so the text set by fail() is not overwritten.
        failure_ = describe(e.what());
        return false;
    }

private:
    bool fail(std::string text) {
        failure_ = std::move(text);
        return false;
    }

    bool enter() {
        // The outermost object is level 1, so 64 open containers are accepted and the 65th is
        // refused.
        if (++depth_ > maxDepth) {
            return fail("the JSON text is nested deeper than " + std::to_string(maxDepth) + " levels");
        }
        return true;
    }

    // Ends objects and arrays alike; `place_` alone tells which one closes. The parser has already
    // matched the brackets.
    bool leave() {
        if (place_ == place::skipping) {
            // Compared before `depth_` goes down, as `skipDepth_` was taken with the skipped
            // container already counted. For an unknown root key holding [[1]], the outer array is
            // level 2 and the inner one 3: closing the inner finds 3, not 2, and skipping goes on;
            // closing the outer finds 2 and returns to the root.
            if (depth_ == skipDepth_) {
                place_ = skipReturn_;
            }
        } else if (place_ == place::root) {
            place_ = place::done;
        } else if (place_ == place::task || place_ == place::history || place_ == place::tasks ||
                   place_ == place::correction || place_ == place::corrections) {
            place_ = place_ == place::task          ? place::tasks
                     : place_ == place::correction ? place::corrections
                                                   : place::root;
        } else if (place_ == place::entry) {
            // Only a span of History needs appending; Current was filled in place through
            // `entry_`.
            if (entryReturn_ == place::history) {
                l_.History.push_back(pending_);
            }
            place_ = entryReturn_;
        }
        --depth_;
        return true;
    }

    void openEntry(entry* e, place returnTo) {
        entry_ = e;
        entryReturn_ = returnTo;
        place_ = place::entry;
    }

    // A container where the slot expects something else: skipped when the key is unknown.
    bool skipOrRefuse() {
        // Both tests are needed: a known list or Current also has an empty target, and a known
        // scalar field also has container::none. A known key is refused, so "Version": [] gives
        // "Version: expected an integer".
        if (slot_.list == container::none && std::holds_alternative<std::monostate>(slot_.target)) {
            skipReturn_ = place_;
            skipDepth_ = depth_;
            place_ = place::skipping;
            return true;
        }
        return fail(slotPath() + ": " + expectation());
    }

    slot rootSlot(int field) {
        switch (field) {
            case 0: return {container::none, &l_.Version, rootFields[0]};
            case 1: return {container::tasks, {}, rootFields[1]};
            case 2: return {container::history, {}, rootFields[2]};
            case 3: return {container::current, {}, rootFields[3]};
            case 4: return {container::none, &l_.SessionStart, rootFields[4]};
            case 5: return {container::none, &l_.NextTaskID, rootFields[5]};
            case 6: return {container::corrections, {}, rootFields[6]};
            // An unknown key arrives as -1 and gets the empty slot, which makes its value ignored.
            default: return {};
        }
    }

    slot taskSlot(int field) {
        // The slot points into the last element, which may move when the list grows. That does no
        // harm: the list grows only between tasks, and the next task's first key sets the slot
        // anew before it is used.
        task& t = l_.Tasks.items.back();
        switch (field) {
            case 0: return {container::none, &t.ID, taskFields[0]};
            case 1: return {container::none, &t.Name, taskFields[1]};
            case 2: return {container::none, &t.Weekly, taskFields[2]};
            default: return {};
        }
    }

    slot entrySlot(int field) {
        // The same for a span of History and for Current; openEntry chose which one `entry_`
        // points to.
        entry& e = *entry_;
        switch (field) {
            case 0: return {container::none, &e.Start, entryFields[0]};
            case 1: return {container::none, &e.End, entryFields[1]};
            case 2: return {container::none, &e.TaskID, entryFields[2]};
            case 3: return {container::none, &e.TaskName, entryFields[3]};
            case 4: return {container::none, &e.App, entryFields[4]};
            case 5: return {container::none, &e.Kind, entryFields[5]};
            default: return {};
        }
    }

    slot correctionSlot(int field) {
        correctionRecord& c = l_.Corrections.items.back();
        switch (field) {
            case 0: return {container::none, &c.From, correctionFields[0]};
            case 1: return {container::none, &c.To, correctionFields[1]};
            case 2: return {container::none, &c.As, correctionFields[2]};
            case 3: return {container::none, &c.TaskID, correctionFields[3]};
            case 4: return {container::none, &c.TaskName, correctionFields[4]};
            case 5: return {container::none, &c.Made, correctionFields[5]};
            default: return {};
        }
    }

    // "Tasks[2]", "History[0]": the element being read, or about to be.
    std::string elementPath() const {
        // In a list the element at fault is not yet appended, so its index is the size; inside a
        // task or correction it is already the last one, hence size minus one. With two tasks
        // read, a number as the third element and a bad field inside a third task both report
        // "Tasks[2]".
        switch (place_) {
            case place::tasks: return "Tasks[" + std::to_string(l_.Tasks.size()) + "]";
            case place::task: return "Tasks[" + std::to_string(l_.Tasks.size() - 1) + "]";
            case place::history: return "History[" + std::to_string(l_.History.size()) + "]";
            case place::corrections: return "Corrections[" + std::to_string(l_.Corrections.size()) + "]";
            case place::correction: return "Corrections[" + std::to_string(l_.Corrections.size() - 1) + "]";
            default:
                if (entryReturn_ == place::root) {
                    return "Current";
                }
                return "History[" + std::to_string(l_.History.size()) + "]";  // not appended until read whole
        }
    }

    std::string slotPath() const {
        if (place_ == place::root) {
            return std::string(slot_.name);
        }
        return elementPath() + "." + std::string(slot_.name);
    }

    std::string expectation() const {
        switch (slot_.list) {
            case container::tasks:
            case container::history:
            case container::corrections: return "expected an array or null";
            case container::current: return "expected an object or null";
            case container::none: break;
        }
        // The numbers are positions among scalarTarget's alternatives, so reordering that variant
        // changes the messages. 4, the instant, falls to the default; 0, the unknown key, does not
        // get here, since its values are ignored or skipped earlier.
        switch (slot_.target.index()) {
            case 1: return "expected an integer";
            case 2: return "expected true or false";
            case 3:
            case 5:
            case 6: return "expected a string";
            default: return "expected an RFC 3339 instant string";
        }
    }

    bool onScalar(const scalar& v) {
        switch (place_) {
            case place::start:
                return fail("the history is not a JSON object");
            case place::skipping:
                return true;
            case place::tasks:
            case place::history:
            case place::corrections:
                // A null element is an element with every field empty.
                if (v.kind != scalar::type::null) {
                    return fail(elementPath() + ": expected an object");
                }
                // The empty element is still appended, so the indexes in later messages match the
                // positions in the file.
                if (place_ == place::tasks) {
                    l_.Tasks.items.emplace_back();
                } else if (place_ == place::history) {
                    l_.History.push_back(entry{});
                } else {
                    l_.Corrections.push_back({});
                }
                return true;
            case place::root:
            case place::task:
            case place::entry:
            case place::correction:
                return assign(v);
            default:
                return true;
        }
    }

    // Stores a value that is not a container. A `break` out of the switch means the wrong type and
    // leads to the shared message at the end; each accepted value returns before it.
    bool assign(const scalar& v) {
        const bool isNull = v.kind == scalar::type::null;
        switch (slot_.list) {
            case container::tasks:
            case container::history:
            case container::current:
            case container::corrections:
                if (!isNull) {
                    break;
                }
                // Null also undoes an earlier duplicate: a filled "Tasks" array followed by
                // "Tasks": null leaves the list empty and marked as never having held any.
                if (slot_.list == container::tasks) {
                    restartList(l_.Tasks, false);
                } else if (slot_.list == container::history) {
                    restartList(l_.History, false);
                } else if (slot_.list == container::corrections) {
                    restartList(l_.Corrections, false);
                } else {
                    l_.Current.reset();
                }
                return true;
            case container::none:
                // The chain tries the pointer types one by one; only an unknown key, whose target
                // is monostate, falls through all of them.
                if (auto* integer = std::get_if<std::int64_t*>(&slot_.target)) {
                    return assignInteger(**integer, v);
                }
                if (auto* flag = std::get_if<bool*>(&slot_.target)) {
                    if (!isNull && v.kind != scalar::type::boolean) {
                        break;
                    }
                    **flag = v.boolean;
                    return true;
                }
                if (auto* text = std::get_if<std::string*>(&slot_.target)) {
                    if (isNull) {
                        (*text)->clear();
                        return true;
                    }
                    if (v.kind != scalar::type::string) {
                        break;
                    }
                    **text = *v.text;
                    return true;
                }
                if (auto* time = std::get_if<instant*>(&slot_.target)) {
                    return assignInstant(**time, v);
                }
                if (auto* name = std::get_if<internedText*>(&slot_.target)) {
                    if (!isNull && v.kind != scalar::type::string) {
                        break;
                    }
                    **name = isNull ? internedText() : internedText(*v.text);
                    return true;
                }
                if (auto* k = std::get_if<spanKind*>(&slot_.target)) {
                    // Only the JSON type is checked here. kindOf maps the text, with null passed
                    // as an empty one, and no string is refused.
                    if (!isNull && v.kind != scalar::type::string) {
                        break;
                    }
                    **k = kindOf(isNull ? std::string_view() : std::string_view(*v.text));
                    return true;
                }
                return true;  // an unknown key: its value is ignored
        }
        return fail(slotPath() + ": " + expectation());
    }

    bool assignInteger(std::int64_t& into, const scalar& v) {
        switch (v.kind) {
            case scalar::type::null: into = 0; return true;
            case scalar::type::integer: into = v.integer; return true;
            case scalar::type::unsignedInteger:
                // The parser hands non-negative integers over as unsigned, so the upper bound is
                // checked here: 9223372036854775807 is stored, 9223372036854775808 is refused
                // before the cast could turn it negative.
                if (v.unsignedInteger > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                    return fail(slotPath() + ": the number does not fit in 64 bits");
                }
                into = static_cast<std::int64_t>(v.unsignedInteger);
                return true;
            case scalar::type::floating:
                // The reader hands integers beyond 64 bits over as floating-point numbers too.
                if (v.text->find_first_of(".eE") == std::string::npos) {
                    return fail(slotPath() + ": the number does not fit in 64 bits");
                }
                return fail(slotPath() + ": expected an integer without fraction or exponent");
            default:
                return fail(slotPath() + ": " + expectation());
        }
    }

    bool assignInstant(instant& into, const scalar& v) {
        if (v.kind == scalar::type::null) {
            // Null means the zero instant, not an error; an empty string, by contrast, goes to the
            // parser like any other text.
            into = instant::zero();
            return true;
        }
        if (v.kind != scalar::type::string) {
            return fail(slotPath() + ": " + expectation());
        }
        const auto parsed = parseRfc3339(*v.text);
        if (!parsed) {
            return fail(slotPath() + ": not an RFC 3339 instant");
        }
        into = *parsed;
        return true;
    }

    // Not owned: the ledger must outlive the handler, and it keeps whatever was stored before a
    // failure.
    ledger& l_;
    place place_ = place::start;
    slot slot_;
    // Points to `pending_` or to the ledger's Current, and is used only while `place_` is entry.
    entry* entry_ = nullptr;
    entry pending_;  // the span of History being read, appended once read whole
    place entryReturn_ = place::history;
    int depth_ = 0;
    // The depth of the outermost skipped container; with `skipReturn_`, it has a meaning only
    // while `place_` is skipping.
    int skipDepth_ = 0;
    place skipReturn_ = place::root;
    std::string failure_;
};

}  // namespace

status decodeHistory(std::string_view bytes, ledger& into) {
    // Almost every file is sound and read directly; the general reader reads the rest, and
    // describes what is wrong in its own words.
    const ledger setUp = into;
    if (readHistoryDirect(bytes, into)) {
        return {};
    }
    // The direct reader may have stored part of the file before giving up. Without this, members
    // that the general reader doesn't meet would keep those leftovers.
    into = setUp;
    return decodeHistoryGeneral(bytes, into);
}

// Expects `into` already set up, since members absent from the file leave its values as they are.
// On an error it holds what was read up to the problem, so the caller must not take it for a whole
// history.
status decodeHistoryGeneral(std::string_view bytes, ledger& into) {
    // The reader would skip a byte-order mark silently; the file format has none.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return error{"a byte-order mark is not allowed at the start of the history"};
    }
    historyHandler handler(into);
    // Both branches drive the same handler, so the field rules are the same whichever way the
    // bytes are fed. By default sax_parse also refuses anything but white space after the closing
    // brace.
    const bool ok = needsRepair(bytes)
                        ? json::sax_parse(repairingIterator::begin(bytes), repairingIterator::end(bytes), &handler)
                        : json::sax_parse(bytes.data(), bytes.data() + bytes.size(), &handler);
    if (!ok) {
        // The text is set in either case: by parse_error for bad syntax, or by fail() for a value
        // the handler refused.
        return error{handler.failure()};
    }
    return {};
}

}  // namespace lumbrel
