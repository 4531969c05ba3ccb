#pragma once
#include <cstdio>
#include <string>

#include "ledger/base/byte_sink.h"

namespace lumbrel {

// Standard output or error as a byte sink; bytes pass unchanged (the caller sets binary mode).
class stdioSink final : public byteSink {
public:
    explicit stdioSink(std::FILE* file) : file_(file) {}
    status write(std::string_view bytes) override {
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::fflush(file_) != 0) {
            return error{"write to standard output failed"};
        }
        return {};
    }

private:
    std::FILE* file_;
};

}  // namespace lumbrel
