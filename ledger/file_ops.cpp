/*
 * Fallbacks for file operations that offer only whole-file reads: openToRead() loads everything
 * through readAll() and serves it from memory, while readPart() refuses.
 */
#include "ledger/file_ops.h"

#include <algorithm>
#include <cstring>

namespace lumbrel {

status fileOps::readPart(const std::string& path, std::uint64_t, std::uint64_t, byteSink&) {
    return error{"reading part of " + path + " is not available"};
}

result<openedToRead> fileOps::openToRead(const std::string& path) {
    auto read = readAll(path);
    if (!read) {
        return read.err();
    }
    openedToRead opened{.file = nullptr, .missing = std::move(read.value().missing), .identity = read.value().identity};
    // A missing file is a success with a null `file`, so callers must check before reading.
    if (!opened.missing) {
        opened.file = std::make_unique<bytesInMemory>(std::move(read.value().bytes), opened.identity);
    }
    return opened;
}

result<std::size_t> bytesInMemory::read(std::span<char> room) {
    // Capped at what is left; once all is handed out, each read gives 0.
    const std::size_t given = std::min(room.size(), bytes_.size() - at_);
    if (given > 0) {
        std::memcpy(room.data(), bytes_.data() + at_, given);
    }
    at_ += given;
    return given;
}

}  // namespace lumbrel
