/*
 * Notices saves by comparing the file's stamp with seen_, the last one taken, and reads the file
 * only after they differ. nextSave and bytesNow both move seen_ on, so a save picked up by one is
 * not reported again by the other; changed only compares.
 */
#include "tests/e2e/driver/history_file.h"

namespace lumbrel::e2e {

historyFile::historyFile(std::filesystem::path path) : path_(std::move(path)), seen_(stampOf(path_)) {}

std::optional<std::string> historyFile::nextSave(milliseconds timeout) {
    const std::optional<fileStamp> stamp = pollUntil(
        [&]() -> std::optional<fileStamp> {
            std::optional<fileStamp> now = stampOf(path_);
            // A file that is missing for a moment gives an empty stamp, which keeps the poll
            // going.
            return now != seen_ ? now : std::nullopt;
        },
        timeout);
    if (!stamp) {
        return std::nullopt;
    }
    // This stamp was taken before the read, so a save landing in between still looks new to the
    // next call.
    seen_ = stamp;
    lumbrel::result<std::string> bytes = readBytes(path_);
    return bytes ? std::optional<std::string>{std::move(bytes).value()} : std::nullopt;
}

std::optional<nlohmann::json> historyFile::waitFor(const std::function<bool(const nlohmann::json&)>& wanted,
                                                   milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Each round gets only the time left, so unwanted saves cannot stretch the deadline.
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= 0ms) {
            return std::nullopt;
        }
        const std::optional<std::string> text = nextSave(left);
        if (!text) {
            return std::nullopt;
        }
        std::optional<nlohmann::json> ledger = parseLedger(*text);
        if (ledger && wanted(*ledger)) {
            return ledger;
        }
    }
}

std::optional<std::string> historyFile::bytesNow() {
    seen_ = stampOf(path_);
    lumbrel::result<std::string> bytes = readBytes(path_);
    return bytes ? std::optional<std::string>{std::move(bytes).value()} : std::nullopt;
}

bool historyFile::changed() const {
    return stampOf(path_) != seen_;
}

std::optional<nlohmann::json> parseLedger(const std::string& text) {
    // The false makes bad JSON come back as a discarded value instead of an exception.
    nlohmann::json ledger = nlohmann::json::parse(text, nullptr, false);
    if (ledger.is_discarded() || !ledger.is_object()) {
        return std::nullopt;
    }
    return ledger;
}

}  // namespace lumbrel::e2e
