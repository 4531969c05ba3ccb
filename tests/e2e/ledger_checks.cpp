/*
 * Reads the ledger's JSON leniently, so that an absent field leads to a failed check or an empty
 * result instead of an exception. The checks return AssertionResult, which lets a failing test
 * print the offending span.
 */
#include "tests/e2e/ledger_checks.h"

#include "tests/e2e/calendar.h"
#include "tests/e2e/tracker.h"

namespace lumbrel::e2e {
namespace {

// A missing or unreadable time becomes -1, so a span lacking both fails the check that it ends
// after it starts.
std::int64_t instantOf(const nlohmann::json& span, const char* key) {
    return utcNanoseconds(span.value(key, "")).value_or(-1);
}

// Returns a reference, so the ledger must outlive it; `none` is static for the same reason. A null
// "History" counts as empty.
const nlohmann::json& spansOf(const nlohmann::json& ledger) {
    static const nlohmann::json none = nlohmann::json::array();
    const auto found = ledger.find("History");
    return found != ledger.end() && found->is_array() ? *found : none;
}

}  // namespace

::testing::AssertionResult hasNoOpenSpan(const nlohmann::json& ledger) {
    // `contains` comes first because operator[] on a const object requires the key to exist.
    if (!ledger.contains("Current") || !ledger["Current"].is_null()) {
        return ::testing::AssertionFailure() << "a span is open: " << ledger.value("Current", nlohmann::json{}).dump();
    }
    if (ledger.value("SessionStart", "") != noSessionStart) {
        return ::testing::AssertionFailure() << "SessionStart is " << ledger.value("SessionStart", "");
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult spansFollowEachOther(const nlohmann::json& ledger) {
    const nlohmann::json& spans = spansOf(ledger);
    for (size_t i = 0; i < spans.size(); ++i) {
        if (instantOf(spans[i], "End") <= instantOf(spans[i], "Start")) {
            return ::testing::AssertionFailure() << "span " << i << " does not end after it starts: " << spans[i].dump();
        }
        // Spans 10:00–10:05 and 10:05–10:15 pass; a second start at 10:06 fails at span 1. An
        // empty history passes.
        if (i > 0 && instantOf(spans[i], "Start") != instantOf(spans[i - 1], "End")) {
            return ::testing::AssertionFailure() << "span " << i << " does not start where span " << i - 1
                                                 << " ended: " << spans[i - 1].dump() << " then " << spans[i].dump();
        }
    }
    return ::testing::AssertionSuccess();
}

std::vector<std::string> kindsOf(const nlohmann::json& ledger) {
    std::vector<std::string> kinds;
    for (const nlohmann::json& span : spansOf(ledger)) {
        // A span without a Kind adds empty text, keeping positions in step with the spans.
        kinds.push_back(span.value("Kind", ""));
    }
    return kinds;
}

std::string openKind(const nlohmann::json& ledger) {
    const auto current = ledger.find("Current");
    return current != ledger.end() && current->is_object() ? current->value("Kind", "") : "";
}

}  // namespace lumbrel::e2e
