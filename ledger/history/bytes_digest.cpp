#include "ledger/history/bytes_digest.h"

#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace lumbrel {

struct bytesDigester::state {
    XXH3_state_t sum;
};

bytesDigester::bytesDigester() : state_(std::make_unique<state>()) {
    XXH3_INITSTATE(&state_->sum);
    XXH3_128bits_reset(&state_->sum);
}

bytesDigester::~bytesDigester() = default;

void bytesDigester::add(std::string_view bytes) {
    XXH3_128bits_update(&state_->sum, bytes.data(), bytes.size());
    size_ += bytes.size();
}

bytesDigest bytesDigester::digest() const {
    const XXH128_hash_t sum = XXH3_128bits_digest(&state_->sum);
    return bytesDigest{.size = size_, .low = sum.low64, .high = sum.high64};
}

status digestingSink::write(std::string_view bytes) {
    digester_.add(bytes);
    return out_.write(bytes);
}

result<std::size_t> digestingReader::read(std::span<char> room) {
    auto got = file_.read(room);
    if (got) {
        digester_.add(std::string_view(room.data(), got.value()));
    }
    return got;
}

bytesDigest digestOf(std::string_view bytes) {
    bytesDigester digester;
    digester.add(bytes);
    return digester.digest();
}

result<std::optional<bytesDigest>> digestOfFile(fileOps& files, const std::string& path) {
    auto opened = files.openToRead(path);
    if (!opened) {
        return opened.err();
    }
    if (opened.value().missing || !opened.value().file) {
        return std::optional<bytesDigest>();
    }
    digestingReader reader(*opened.value().file);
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
