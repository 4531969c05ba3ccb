#pragma once
// Gathers small writes into blocks, so a file is written in a few large pieces.

#include <cstddef>
#include <string>
#include <string_view>

#include "ledger/base/byte_sink.h"
#include "ledger/base/result.h"

namespace lumbrel {

// The first error of the sink underneath is kept: every later write does nothing and answers
// with it, and flush() gives it back, so a failing sink costs one failed write and the caller
// learns of it once. Nothing is written on destruction: call flush().
class bufferedSink final : public byteSink {
public:
    explicit bufferedSink(byteSink& out, std::size_t capacity = 4096);
    bufferedSink(const bufferedSink&) = delete;
    bufferedSink& operator=(const bufferedSink&) = delete;

    status write(std::string_view bytes) override;
    // Writes what is gathered; the kept error, if any.
    status flush();

private:
    byteSink& out_;
    std::size_t capacity_;
    std::string pending_;
    status failure_;
};

}  // namespace lumbrel
