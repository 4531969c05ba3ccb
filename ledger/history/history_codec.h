#pragma once
// The history file's text: one compact JSON object and a line feed, byte for byte as defined,
// and the reader that streams a file's bytes into a ledger.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/base/byte_sink.h"
#include "ledger/history/bytes_digest.h"
#include "ledger/history/file_ops.h"
#include "ledger/ledger.h"
#include "ledger/base/result.h"

namespace lumbrel {

// The whole text of `l`. Cannot fail.
std::string encodeHistory(const ledger& l);

// Encodes like encodeHistory, keeping the text between calls: closed spans are appended, so each
// save serialises only the spans closed since the previous one and rewrites the short tail after
// them in place. One buffer holds the whole text, so a save hands it to the file as it is: no
// second copy of the text, and no allocation unless the text outgrows its room. A shorter History
// than last time, or a corrected one, starts the text afresh.
//
// The tracker's saves use write() instead, which keeps no text: closed spans already in the file
// that the last kept write produced are copied from that file, so the history is not held twice
// in memory and a save does not encode years of spans again. After a correction only the spans
// before the first one it changed are copied (from the nearest point where the written text's
// offset was noted), never bytes of a span that is no longer as it was written.
class historyEncoder {
public:
    const std::string& encode(const ledger& l);  // valid until the next call

    // Bytes of the file that the last kept write produced, as it produced them.
    class writtenFile {
    public:
        virtual ~writtenFile() = default;
        // Hands bytes [from, from + size) of that file to `out`, read through `block`; an error when
        // the file cannot give them as they were written. `next` is the byte written right after
        // them: ']' after the last span, ',' before another.
        virtual status copy(std::uint64_t from, std::uint64_t size, char next, byteSink& out,
                            std::span<char> block) = 0;
    };
    // Writes the whole text of `l` (as encodeHistory gives it) to `out` in blocks. With `previous`,
    // the closed spans of the last kept write are copied from it and checked against the checksum
    // taken when they were written; `copyFailed` then tells a failure of that copy, a mismatch
    // included (the caller writes afresh without `previous`), from one of `out`.
    status write(const ledger& l, byteSink& out, writtenFile* previous, bool& copyFailed);
    // The text just written is now the file at `path` with `identity`.
    void keepWritten(const std::string& path, const fileIdentity& identity) {
        kept_ = pending_;
        keptPath_ = path;
        keptIdentity_ = identity;
    }
    // The digest of what the last successful write() gave, made from the checksums it took on the
    // way: its closed spans are not read again for it.
    bytesDigest writtenDigest() const;
    // Whether the last kept write is the file at `path` with `identity`, which write() may copy from.
    bool wrote(const std::string& path, const fileIdentity& identity) const {
        return kept_.valid && keptPath_ == path && keptIdentity_ == identity;
    }

private:
    // Where the closed spans lie in a written text.
    struct layout {
        bool valid = false;
        bool historyOpen = false;
        std::uint64_t headSize = 0;
        std::uint64_t closedSize = 0;
        std::size_t closedCount = 0;
        std::uint64_t edits = 0;  // History's splices when it was written
        // Where the text of every checkpointEvery-th span begins, after the head.
        std::vector<std::uint64_t> checkpoints;
        // XXH3 of the closed spans' text, and of the text before each checkpoint: a copy must give
        // these bytes back exactly. The identity and the bytes at either end miss a disk error
        // inside the part, or an edit that put the file's times back, which every later save would
        // otherwise carry on.
        std::uint64_t closedChecksum = 0;
        std::vector<std::uint64_t> checkpointChecksums;
        // The parts of the text around the closed spans, for the digest of the whole text.
        std::uint64_t headChecksum = 0;
        std::uint64_t tailSize = 0;
        std::uint64_t tailChecksum = 0;
    };
    layout kept_;
    layout pending_;
    std::string keptPath_;
    fileIdentity keptIdentity_;
    std::string block_;            // text waiting to be written, reused between saves
    std::unique_ptr<char[]> copyBlock_;  // what a copy reads through, made once: partBlockSize

    std::string text_;             // the last text given: head, closed spans, tail
    std::size_t headSize_ = 0;     // through History's opening bracket, or its null or []
    std::size_t closedSize_ = 0;   // the text of History[0, closedCount_) after the head
    std::size_t closedCount_ = 0;
    std::uint64_t edits_ = 0;      // History's splices when the text was made
    bool historyOpen_ = false;     // History is written as an array with elements
    std::string head_;             // the head as it should be now, kept for its capacity
};

// Decodes a history file's bytes into `into` (which the caller sets up empty: Version 0). The
// error's text is the JSON reader's own description; the caller adds its prefix.
status decodeHistory(std::string_view bytes, ledger& into);
// The general JSON reader alone, which decodeHistory uses for the files that its direct reader
// gives up on. It refuses numbers beyond a double's range even under unknown keys.
status decodeHistoryGeneral(std::string_view bytes, ledger& into);

// Appends the JSON string form of `text` (with quotes) as the history file writes strings.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace lumbrel
