#include "ledger/file_ops.h"

namespace lumbrel {

status fileOps::readPart(const std::string& path, std::uint64_t, std::uint64_t, byteSink&) {
    return error{"reading part of " + path + " is not available"};
}

}  // namespace lumbrel
