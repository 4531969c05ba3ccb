#include "ledger/base/buffered_sink.h"

namespace lumbrel {

bufferedSink::bufferedSink(byteSink& out, std::size_t capacity) : out_(out), capacity_(capacity) {
    pending_.reserve(capacity_);
}

status bufferedSink::write(std::string_view bytes) {
    while (failure_.ok() && pending_.size() + bytes.size() > capacity_) {
        if (pending_.empty()) {
            // Nothing gathered and more than a block to write: copying it first gains nothing.
            failure_ = out_.write(bytes);
            return failure_;
        }
        const std::size_t room = capacity_ - pending_.size();
        pending_ += bytes.substr(0, room);
        bytes.remove_prefix(room);
        (void)flush();  // a failure stays in failure_, which the loop checks
    }
    if (!failure_.ok()) {
        return failure_;
    }
    pending_ += bytes;
    return {};
}

status bufferedSink::flush() {
    if (failure_.ok() && !pending_.empty()) {
        failure_ = out_.write(pending_);
        pending_.clear();
    }
    return failure_;
}

}  // namespace lumbrel
