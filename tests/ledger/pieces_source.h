#pragma once
// A source of bytes for reading a text as a file is read, in pieces: for the block reader's tests
// and fuzzing.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ledger/base/byte_source.h"

namespace lumbrel::testing {

// A text handed on in pieces of the given sizes in turn (a file read may give fewer bytes than
// asked), failing once `failAt` bytes have been given when that is set.
class piecesSource final : public byteSource {
public:
    piecesSource(std::string text, std::vector<std::size_t> pieces, std::size_t failAt = std::string::npos)
        : text_(std::move(text)), pieces_(std::move(pieces)), failAt_(failAt) {}

    result<std::size_t> read(std::span<char> room) override {
        if (at_ >= failAt_) {
            return error{"read failed"};
        }
        const std::size_t piece = pieces_[next_++ % pieces_.size()];
        const std::size_t given = std::min({room.size(), piece, text_.size() - at_, failAt_ - at_});
        if (given > 0) {
            std::memcpy(room.data(), text_.data() + at_, given);
        }
        at_ += given;
        return given;
    }

private:
    std::string text_;
    std::vector<std::size_t> pieces_;
    std::size_t failAt_;
    std::size_t at_ = 0;
    std::size_t next_ = 0;
};

}  // namespace lumbrel::testing
