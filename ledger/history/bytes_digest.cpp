/*
 * Sums bytes in three consecutive parts, head, spans and rest, split at the sizes in `cuts`, in
 * one pass and whatever the size of the pieces they arrive in. digestingReader feeds the digester
 * with what passes through its reads, and digestOfFile() reads a whole file that way, block by
 * block.
 */
#include "ledger/history/bytes_digest.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace lumbrel {

bytesDigester::bytesDigester(digestCuts cuts) : cuts_(cuts) {
    closeFinishedParts();
}

bytesDigester::~bytesDigester() = default;

std::uint64_t bytesDigester::partEnd() const {
    switch (part_) {
        case 0: return cuts_.headSize;
        case 1: return cuts_.headSize + cuts_.spansSize;
        default: return std::numeric_limits<std::uint64_t>::max();
    }
}

// Empty parts close at once, so that every part's sum is that of its own bytes.
void bytesDigester::closeFinishedParts() {
    // A loop, since two parts can end at the same byte: with a head of 10 and spans of 0, both
    // close at size 10.
    while (part_ < 2 && size_ == partEnd()) {
        sums_[part_++] = sum_.value();
        sum_.reset();
    }
}

void bytesDigester::add(std::string_view bytes) {
    while (!bytes.empty()) {
        // Never 0, as finished parts are already closed, so the loop always advances. With a head
        // of 10, a first piece of 15 bytes is taken as 10 and then 5.
        const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), partEnd() - size_));
        sum_.add(bytes.substr(0, take));
        size_ += take;
        bytes.remove_prefix(take);
        closeFinishedParts();
    }
}

bytesDigest bytesDigester::digest() const {
    bytesDigest d{.size = size_, .cuts = cuts_, .head = sums_[0], .spans = sums_[1], .rest = sums_[2]};
    // The part still open has no stored sum yet; it is filled in on the copy, so adding can
    // continue afterwards.
    const std::uint64_t open = sum_.value();
    (part_ == 0 ? d.head : part_ == 1 ? d.spans : d.rest) = open;
    return d;
}

result<std::size_t> digestingReader::read(std::span<char> room) {
    auto got = file_.read(room);
    if (got) {
        digester_.add(std::string_view(room.data(), got.value()));
    }
    return got;
}

bytesDigest digestOf(std::string_view bytes, digestCuts cuts) {
    bytesDigester digester(cuts);
    digester.add(bytes);
    return digester.digest();
}

result<std::optional<bytesDigest>> digestOfFile(fileOps& files, const std::string& path, digestCuts cuts) {
    auto opened = files.openToRead(path);
    if (!opened) {
        return opened.err();
    }
    if (opened.value().missing || !opened.value().file) {
        // No file gives an empty optional, distinct from a failed read.
        return std::optional<bytesDigest>();
    }
    digestingReader reader(*opened.value().file, cuts);
    std::vector<char> block(partBlockSize);
    for (;;) {
        const auto got = reader.read(block);
        if (!got) {
            return got.err();
        }
        if (got.value() == 0) {
            return std::optional<bytesDigest>(reader.digest());
        }
    }
}

}  // namespace lumbrel
