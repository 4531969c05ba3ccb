#include "companion/same_file.h"

#include <filesystem>
#include <system_error>

namespace lumbrel {

namespace {

std::filesystem::path fsPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

// Asks the file system rather than comparing texts: only it knows every spelling of a file.
bool namesSameFile(const std::string& input, const std::string& out) {
    const auto equivalent = [&](const std::filesystem::path& p) {
        std::error_code failed;
        return std::filesystem::equivalent(fsPath(input), p, failed) && !failed;
    };
    std::error_code failed;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(fsPath(out), failed);
    return equivalent(fsPath(out)) || (!failed && equivalent(resolved)) ||
           equivalent(fsPath(out).lexically_normal());
}

}  // namespace lumbrel
