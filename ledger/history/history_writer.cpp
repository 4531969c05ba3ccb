// The history file's text, byte for byte. Written by hand rather than through a JSON library:
// the escaping table, the key order and the null-versus-[] rule are fixed exactly, and no
// library's serializer produces them.
#include <algorithm>
#include <array>
#include <charconv>

#include "ledger/base/xxh3_sum.h"
#include "ledger/history/file_ops.h"
#include "ledger/history/history_codec.h"
#include "ledger/text/unicode.h"

namespace lumbrel {

namespace {

// Bytes that a string cannot carry raw: controls, the quotation mark, the backslash, < > &, and
// every byte of a multi-byte sequence (checked for validity and for U+2028 and U+2029).
constexpr std::array<bool, 256> needsCare = [] {
    std::array<bool, 256> table{};
    for (int b = 0; b < 256; ++b) {
        table[b] = b < 0x20 || b >= 0x80 || b == '"' || b == '\\' || b == '<' || b == '>' || b == '&';
    }
    return table;
}();

void appendHex4(std::string& out, unsigned value) {
    static constexpr char digits[] = "0123456789abcdef";
    const char text[] = {'\\', 'u', digits[(value >> 12) & 0xF], digits[(value >> 8) & 0xF],
                         digits[(value >> 4) & 0xF], digits[value & 0xF]};
    out.append(text, sizeof text);
}

void appendInteger(std::string& out, std::int64_t value) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

void appendTask(std::string& out, const task& t) {
    out += R"({"ID":)";
    appendInteger(out, t.ID);
    out += R"(,"Name":)";
    appendJsonString(out, t.Name);
    out += t.Weekly ? R"(,"Weekly":true})" : R"(,"Weekly":false})";
}

void appendEntry(std::string& out, const entry& e) {
    out += R"({"Start":")";
    appendRfc3339(out, e.Start);
    out += R"(","End":")";
    appendRfc3339(out, e.End);
    out += R"(","TaskID":)";
    appendInteger(out, e.TaskID);
    out += R"(,"TaskName":)";
    appendJsonString(out, e.TaskName);
    out += R"(,"App":)";
    appendJsonString(out, e.App);
    out += R"(,"Kind":)";
    appendJsonString(out, kindText(e.Kind));
    out += '}';
}

void appendCorrection(std::string& out, const correctionRecord& c) {
    out += R"({"From":")";
    appendRfc3339(out, c.From);
    out += R"(","To":")";
    appendRfc3339(out, c.To);
    out += R"(","As":)";
    appendJsonString(out, c.As);
    out += R"(,"TaskID":)";
    appendInteger(out, c.TaskID);
    out += R"(,"TaskName":)";
    appendJsonString(out, c.TaskName);
    out += R"(,"Made":")";
    appendRfc3339(out, c.Made);
    out += R"("})";
}

// Elements [from, to) of History, each preceded by a comma except the very first of the list.
void appendEntries(std::string& out, const closedSpans& spans, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        if (i != 0) {
            out += ',';
        }
        appendEntry(out, spans[i]);
    }
}

// An empty list that never held an element is null; one that was emptied, or read as [], is [].
template <class List>
bool appendEmptyList(std::string& out, const List& list) {
    if (!list.empty()) {
        return false;
    }
    out += list.everHeld ? "[]" : "null";
    return true;
}

// Everything before the History list's elements, through its opening bracket (false when the
// list was written whole as null or []).
bool appendHead(std::string& out, const ledger& l) {
    out += R"({"Version":)";
    appendInteger(out, l.Version);
    out += R"(,"Tasks":)";
    if (!appendEmptyList(out, l.Tasks)) {
        out += '[';
        for (std::size_t i = 0; i < l.Tasks.size(); ++i) {
            if (i != 0) {
                out += ',';
            }
            appendTask(out, l.Tasks[i]);
        }
        out += ']';
    }
    out += R"(,"History":)";
    if (appendEmptyList(out, l.History)) {
        return false;
    }
    out += '[';
    return true;
}

void appendTail(std::string& out, const ledger& l, bool historyOpen) {
    if (historyOpen) {
        out += ']';
    }
    out += R"(,"Current":)";
    if (l.Current) {
        appendEntry(out, *l.Current);
    } else {
        out += "null";
    }
    out += R"(,"SessionStart":")";
    appendRfc3339(out, l.SessionStart);
    out += R"(","NextTaskID":)";
    appendInteger(out, l.NextTaskID);
    if (!l.Corrections.empty()) {
        out += R"(,"Corrections":[)";
        for (std::size_t i = 0; i < l.Corrections.size(); ++i) {
            if (i != 0) {
                out += ',';
            }
            appendCorrection(out, l.Corrections[i]);
        }
        out += ']';
    }
    out += "}\n";
}

// How often write() notes where a span's text begins, so that a save after a correction copies
// the spans before it from the file: at most this many unchanged spans are encoded again, and the
// notes of a heavy year's history take 2 KB.
constexpr std::size_t checkpointEvery = 1024;

// Room left in a block of text for the next span, so that the block's buffer rarely grows.
constexpr std::size_t blockSlack = 16 * 1024;

// A typical span takes about 160 bytes.
std::size_t estimatedHistorySize(const ledger& l) {
    return l.History.size() * 192;
}

// Room for the whole text in one allocation.
std::size_t estimatedSize(const ledger& l, std::size_t historyBytes) {
    return 512 + l.Tasks.size() * 64 + historyBytes;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    std::size_t plain = 0;  // start of the run of bytes not yet copied
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (!needsCare[b]) {
            ++i;
            continue;
        }
        if (b >= 0x80) {
            std::size_t next = i;
            const char32_t c = nextCodePoint(text, next);
            if (next - i > 1 && c != 0x2028 && c != 0x2029) {
                i = next;  // valid UTF-8 stays raw
                continue;
            }
            out.append(text.data() + plain, i - plain);
            // An invalid byte reads as U+FFFD and advances by one: one \ufffd per such byte.
            appendHex4(out, c);
            i = next;
            plain = i;
            continue;
        }
        out.append(text.data() + plain, i - plain);
        switch (b) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: appendHex4(out, b); break;  // other controls and < > &
        }
        ++i;
        plain = i;
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

std::string encodeHistory(const ledger& l) {
    std::string out;
    out.reserve(estimatedSize(l, estimatedHistorySize(l)));
    const bool historyOpen = appendHead(out, l);
    if (historyOpen) {
        appendEntries(out, l.History, 0, l.History.size());
    }
    appendTail(out, l, historyOpen);
    return out;
}

namespace {

// Passes bytes on and adds them to a checksum.
class checksummingSink final : public byteSink {
public:
    checksummingSink(byteSink& out, xxh3Sum& sum) : out_(out), sum_(sum) {}
    status write(std::string_view bytes) override {
        sum_.add(bytes);
        return out_.write(bytes);
    }

private:
    byteSink& out_;
    xxh3Sum& sum_;
};

}  // namespace

status historyEncoder::write(const ledger& l, byteSink& out, writtenFile* previous, bool& copyFailed) {
    copyFailed = false;
    pending_ = {};
    block_.clear();
    block_.reserve(partBlockSize);
    const bool historyOpen = appendHead(block_, l);
    const std::uint64_t headSize = block_.size();
    const std::uint64_t headChecksum = xxh3Of(block_);
    xxh3Sum closedSum;
    std::size_t unsummed = block_.size();  // where the spans' text in block_ not yet summed begins
    const auto sumSpans = [&] {
        closedSum.add(std::string_view(block_).substr(unsummed));
        unsummed = block_.size();
    };
    // Hands the block on when `due`; each block is one write of about partBlockSize bytes.
    const auto flush = [&](bool due) -> status {
        if (!due || block_.empty()) {
            return {};
        }
        status failed = out.write(block_);
        block_.clear();
        unsummed = 0;
        return failed;
    };

    std::size_t from = 0;
    std::uint64_t closedSize = 0;
    const std::size_t count = l.History.size();
    std::vector<std::uint64_t> checkpoints;
    std::vector<std::uint64_t> checkpointChecksums;
    // The spans of the file that are still as written: all of them, or, after a correction, those
    // before the nearest checkpoint at or before the first span it changed.
    std::size_t copyCount = kept_.closedCount;
    std::uint64_t copySize = kept_.closedSize;
    if (const std::size_t edited = l.History.firstEditedSince(kept_.edits); edited < copyCount) {
        const std::size_t checkpoint = std::min(edited / checkpointEvery, kept_.checkpoints.size());
        copyCount = checkpoint < kept_.checkpoints.size() ? checkpoint * checkpointEvery : 0;
        copySize = checkpoint < kept_.checkpoints.size() ? kept_.checkpoints[checkpoint] : 0;
    }
    if (previous && historyOpen && kept_.valid && kept_.historyOpen && copyCount > 0 && copyCount <= count) {
        if (status failed = flush(true); !failed.ok()) {
            return failed;
        }
        // The file holds the text of these spans already.
        if (!copyBlock_) {
            copyBlock_ = std::make_unique_for_overwrite<char[]>(partBlockSize);
        }
        const char next = copyCount == kept_.closedCount ? ']' : ',';
        checksummingSink summed(out, closedSum);
        if (status failed = previous->copy(kept_.headSize, copySize, next, summed, {copyBlock_.get(), partBlockSize});
            !failed.ok()) {
            copyFailed = true;
            return failed;
        }
        const std::uint64_t expected = copyCount == kept_.closedCount
                                           ? kept_.closedChecksum
                                           : kept_.checkpointChecksums[copyCount / checkpointEvery];
        if (closedSum.value() != expected) {
            copyFailed = true;
            return error{"the closed spans in the file last written are not as they were written"};
        }
        from = copyCount;
        closedSize = copySize;
        const std::size_t noted = (copyCount + checkpointEvery - 1) / checkpointEvery;
        checkpoints.assign(kept_.checkpoints.begin(), kept_.checkpoints.begin() + static_cast<std::ptrdiff_t>(noted));
        checkpointChecksums.assign(kept_.checkpointChecksums.begin(),
                                   kept_.checkpointChecksums.begin() + static_cast<std::ptrdiff_t>(noted));
    }
    if (historyOpen) {
        for (std::size_t i = from; i < count; ++i) {
            if (i % checkpointEvery == 0) {
                checkpoints.push_back(closedSize);
                sumSpans();
                checkpointChecksums.push_back(closedSum.value());
            }
            const std::size_t before = block_.size();
            appendEntries(block_, l.History, i, i + 1);
            closedSize += block_.size() - before;
            if (block_.size() + blockSlack >= partBlockSize) {
                sumSpans();
                if (status failed = flush(true); !failed.ok()) {
                    return failed;
                }
            }
        }
        sumSpans();
    }
    const std::uint64_t closedChecksum = closedSum.value();
    const std::size_t tailFrom = block_.size();
    appendTail(block_, l, historyOpen);
    const std::uint64_t tailSize = block_.size() - tailFrom;
    const std::uint64_t tailChecksum = xxh3Of(std::string_view(block_).substr(tailFrom, tailSize));
    if (status failed = flush(true); !failed.ok()) {
        return failed;
    }
    pending_ = {true,
                historyOpen,
                headSize,
                closedSize,
                count,
                l.History.edits(),
                std::move(checkpoints),
                closedChecksum,
                std::move(checkpointChecksums),
                headChecksum,
                tailSize,
                tailChecksum};
    return {};
}

bytesDigest historyEncoder::writtenDigest() const {
    const layout& w = pending_;
    return bytesDigest{.size = w.headSize + w.closedSize + w.tailSize,
                       .cuts = {.headSize = w.headSize, .spansSize = w.closedSize},
                       .head = w.headChecksum,
                       .spans = w.closedChecksum,
                       .rest = w.tailChecksum};
}

const std::string& historyEncoder::encode(const ledger& l) {
    head_.clear();
    const bool historyOpen = appendHead(head_, l);
    if (text_.empty() || l.History.size() < closedCount_ || historyOpen != historyOpen_ ||
        l.History.firstEditedSince(edits_) < closedCount_) {
        text_.clear();
        text_.reserve(estimatedSize(l, estimatedHistorySize(l)));
        text_ = head_;
        headSize_ = head_.size();
        closedSize_ = 0;
        closedCount_ = 0;
        historyOpen_ = historyOpen;
    } else if (std::string_view(text_).substr(0, headSize_) != head_) {
        // A task was added, renamed or removed: the text moves within its own buffer.
        text_.replace(0, headSize_, head_);
        headSize_ = head_.size();
    }
    text_.resize(headSize_ + closedSize_);  // drops the previous tail
    if (historyOpen) {
        appendEntries(text_, l.History, closedCount_, l.History.size());
    }
    closedCount_ = l.History.size();
    edits_ = l.History.edits();
    closedSize_ = text_.size() - headSize_;
    appendTail(text_, l, historyOpen);
    return text_;
}

}  // namespace lumbrel
