/*
 * Gathers small writes in pending_ and passes them on in blocks of capacity_ bytes, keeping the
 * first failure.
 */
#include "ledger/buffered_sink.h"

namespace lumbrel {

bufferedSink::bufferedSink(byteSink& out, std::size_t capacity) : out_(out), capacity_(capacity) {
    pending_.reserve(capacity_);
}

status bufferedSink::write(std::string_view bytes) {
    while (!failure_ && pending_.size() + bytes.size() > capacity_) {
        if (pending_.empty()) {
            // Nothing gathered and more than a block to write: copying it first gains nothing.
            failure_ = out_.write(bytes);
            return failure_;
        }
        // With a capacity of 4096 and 4000 bytes pending, a write of 200 fills the block with 96,
        // flushes it and leaves 104 gathered.
        const std::size_t room = capacity_ - pending_.size();
        pending_ += bytes.substr(0, room);
        bytes.remove_prefix(room);
        flush();
    }
    if (failure_) {
        return failure_;
    }
    pending_ += bytes;
    return std::nullopt;
}

status bufferedSink::flush() {
    if (!failure_ && !pending_.empty()) {
        failure_ = out_.write(pending_);
        // Cleared even when the write failed, so those bytes are not tried again.
        pending_.clear();
    }
    return failure_;
}

}  // namespace lumbrel
