#pragma once
// A fresh folder on the real disk for one test, removed with everything in it afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>

#include "ledger/history/file_ops.h"

namespace lumbrel::testing {

inline std::filesystem::path fsPath(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string utf8(const std::filesystem::path& p) {
    const auto text = p.u8string();
    return std::string(text.begin(), text.end());
}

class tempFolder {
public:
    tempFolder() {
        const auto base = std::filesystem::temp_directory_path();
        do {
            root_ = base / ("lumbrel-test-" + std::to_string(randomName()));
        } while (!std::filesystem::create_directory(root_));
    }
    tempFolder(const tempFolder&) = delete;
    tempFolder& operator=(const tempFolder&) = delete;
    ~tempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    const std::filesystem::path& root() const { return root_; }
    // With the system's own separators, as the program builds paths ("Backups/x" is Backups\x on
    // Windows), so a test may compare them as texts.
    std::string path(const std::string& relative) const {
        return utf8((root_ / fsPath(relative)).make_preferred());
    }

private:
    std::filesystem::path root_;
};

inline void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(fsPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(fsPath(path), std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Reproducible noise, eight bytes at a time.
inline std::string noise(std::size_t size, std::uint64_t seed) {
    std::string bytes(size, '\0');
    std::mt19937_64 source(seed);
    for (std::size_t i = 0; i < size; i += 8) {
        const std::uint64_t word = source();
        std::memcpy(bytes.data() + i, &word, std::min<std::size_t>(8, size - i));
    }
    return bytes;
}

// The names in a folder, sorted; empty when the folder does not exist.
inline std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code missing;
    for (const auto& item : std::filesystem::directory_iterator(fsPath(folder), missing)) {
        names.insert(utf8(item.path().filename()));
    }
    return names;
}

}  // namespace lumbrel::testing
