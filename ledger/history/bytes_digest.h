#pragma once
// What a file held, told apart from any other content without keeping it: its length and a
// 128-bit XXH3 of its bytes. A file's identity (time, index) can change while its bytes do not: a
// FAT32 or exFAT volume moves last-write times by an hour at a daylight-saving change, and an SMB
// rename whose reply was lost looks like a new file.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ledger/base/byte_sink.h"
#include "ledger/history/file_ops.h"

namespace lumbrel {

struct bytesDigest {
    std::uint64_t size = 0;
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    bool operator==(const bytesDigest&) const = default;
};

// Takes the digest of everything that passes through.
class bytesDigester {
public:
    bytesDigester();
    ~bytesDigester();
    bytesDigester(const bytesDigester&) = delete;
    bytesDigester& operator=(const bytesDigester&) = delete;
    void add(std::string_view bytes);
    bytesDigest digest() const;

private:
    struct state;
    std::unique_ptr<state> state_;
    std::uint64_t size_ = 0;
};

// Hands every byte on to `out` and takes their digest.
class digestingSink final : public byteSink {
public:
    explicit digestingSink(byteSink& out) : out_(out) {}
    status write(std::string_view bytes) override;
    bytesDigest digest() const { return digester_.digest(); }

private:
    byteSink& out_;
    bytesDigester digester_;
};

// Reads `file` on and takes the digest of what it gave.
class digestingReader final : public readingFile {
public:
    explicit digestingReader(readingFile& file) : file_(file) {}
    result<std::size_t> read(std::span<char> room) override;
    result<fileIdentity> identify() override { return file_.identify(); }
    bytesDigest digest() const { return digester_.digest(); }

private:
    readingFile& file_;
    bytesDigester digester_;
};

bytesDigest digestOf(std::string_view bytes);

// The digest of the file at `path` as it is now; none when there is no file there.
result<std::optional<bytesDigest>> digestOfFile(fileOps& files, const std::string& path);

}  // namespace lumbrel
