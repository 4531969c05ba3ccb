/*
 * Gives fileOps its defaults for reading and listing, and the loops that read an open file. The
 * default openToRead is built on readAll, while readToEnd serves a readAll built on openToRead. An
 * implementation that takes the second way must override openToRead, or the two call each other
 * without end.
 */
#include "ledger/history/file_ops.h"

#include "ledger/base/large_memory.h"

#include <algorithm>
#include <cstring>

namespace lumbrel {

status fileOps::readPart(const std::string& path, std::uint64_t, std::uint64_t, byteSink&, std::span<char>) {
    return error{"reading part of " + path + " is not available"};
}

result<std::vector<folderFile>> fileOps::filesWithTimes(const std::string&) {
    return std::vector<folderFile>{};
}

result<std::vector<std::string>> fileOps::listFiles(const std::string& folder) {
    auto listed = filesWithTimes(folder);
    if (!listed) {
        return listed.err();
    }
    std::vector<std::string> names;
    names.reserve(listed.value().size());
    for (folderFile& f : listed.value()) {
        names.push_back(std::move(f.name));
    }
    return names;
}

// A missing file is a success with `missing` set and no reader; other failures come back as the
// error.
result<openedToRead> fileOps::openToRead(const std::string& path) {
    auto read = readAll(path);
    if (!read) {
        return read.err();
    }
    openedToRead opened{.file = nullptr, .missing = std::move(read.value().missing), .identity = read.value().identity};
    if (!opened.missing) {
        opened.file = std::make_unique<bytesInMemory>(std::move(read.value().bytes), opened.identity);
    }
    return opened;
}

result<readOutcome> readToEnd(openedToRead opened) {
    readOutcome outcome{.bytes = {}, .missing = std::move(opened.missing), .identity = opened.identity};
    if (!opened.file) {
        return outcome;
    }
    // The size is only a hint that spares regrowing the text; when it is 0 the loop still reads
    // what is there.
    if (outcome.identity.size > 0) {
        outcome.bytes.reserve(static_cast<std::size_t>(outcome.identity.size));
        adviseLargeBuffer(outcome.bytes.data(), outcome.bytes.capacity());
    }
    // Up to the end the reads find, whatever the size said a moment before.
    std::string block(std::size_t{1} << 16, '\0');
    for (;;) {
        const auto got = opened.file->read(block);
        if (!got) {
            return got.err();
        }
        if (got.value() == 0) {
            return outcome;
        }
        outcome.bytes.append(block, 0, got.value());
    }
}

// Ten bytes read into room for 4 come as 4, 4, 2, then 0, which readToEnd takes as the end.
result<std::size_t> bytesInMemory::read(std::span<char> room) {
    const std::size_t given = std::min(room.size(), bytes_.size() - at_);
    if (given > 0) {
        std::memcpy(room.data(), bytes_.data() + at_, given);
    }
    at_ += given;
    return given;
}

}  // namespace lumbrel
