#pragma once
// What a file held, told apart from any other content without keeping it: its length and an XXH3
// of each of its parts. A file's identity (time, index) can change while its bytes do not: a
// FAT32 or exFAT volume moves last-write times by an hour at a daylight-saving change, and an SMB
// rename whose reply was lost looks like a new file.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ledger/base/byte_sink.h"
#include "ledger/base/xxh3_sum.h"
#include "ledger/history/file_ops.h"

namespace lumbrel {

// Where a digest cuts the bytes: the head, the closed spans after it, and the rest. A save takes
// the closed spans' checksum as it writes them (later saves check their copies with it); cut
// there, the file's digest is made of that same checksum and the short parts around it, so the
// spans are read once. A file read whole is all rest.
struct digestCuts {
    std::uint64_t headSize = 0;
    std::uint64_t spansSize = 0;
    bool operator==(const digestCuts&) const = default;
};

// Two digests are equal only for equal bytes cut alike.
struct bytesDigest {
    std::uint64_t size = 0;
    digestCuts cuts;
    std::uint64_t head = 0;  // the XXH3 (64 bits) of each part
    std::uint64_t spans = 0;
    std::uint64_t rest = 0;
    bool operator==(const bytesDigest&) const = default;
};

// Takes the digest of everything that passes through, cut at `cuts`.
class bytesDigester {
public:
    explicit bytesDigester(digestCuts cuts = {});
    ~bytesDigester();
    bytesDigester(const bytesDigester&) = delete;
    bytesDigester& operator=(const bytesDigester&) = delete;
    void add(std::string_view bytes);
    bytesDigest digest() const;

private:
    std::uint64_t partEnd() const;
    void closeFinishedParts();

    xxh3Sum sum_;  // of the part being read
    digestCuts cuts_;
    std::uint64_t size_ = 0;
    std::size_t part_ = 0;                 // 0 head, 1 spans, 2 rest
    std::uint64_t sums_[3] = {0, 0, 0};    // of the parts already closed
};

// Reads `file` on and takes the digest of what it gave, cut at `cuts`.
class digestingReader final : public readingFile {
public:
    explicit digestingReader(readingFile& file, digestCuts cuts = {}) : file_(file), digester_(cuts) {}
    result<std::size_t> read(std::span<char> room) override;
    result<fileIdentity> identify() override { return file_.identify(); }
    bytesDigest digest() const { return digester_.digest(); }

private:
    readingFile& file_;
    bytesDigester digester_;
};

bytesDigest digestOf(std::string_view bytes, digestCuts cuts = {});

// The digest of the file at `path` as it is now, cut at `cuts`; none when there is no file there.
result<std::optional<bytesDigest>> digestOfFile(fileOps& files, const std::string& path, digestCuts cuts);

}  // namespace lumbrel
