#pragma once
// What the history file's ledger must look like after the user's steps.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace lumbrel::e2e {

// No span open and no session start: what Stop and Quit leave behind.
::testing::AssertionResult hasNoOpenSpan(const nlohmann::json& ledger);

// Every closed span ends after it starts, and each one starts where the one before it ended:
// true of the spans of one session.
::testing::AssertionResult spansFollowEachOther(const nlohmann::json& ledger);

// The Kind of each closed span, in order.
std::vector<std::string> kindsOf(const nlohmann::json& ledger);

// The open span's Kind, or empty text when none is open.
std::string openKind(const nlohmann::json& ledger);

}  // namespace lumbrel::e2e
