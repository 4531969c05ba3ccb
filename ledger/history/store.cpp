#include "ledger/history/store.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "ledger/history/bytes_digest.h"
#include "ledger/history/history_direct_reader.h"
#include "ledger/task_ids.h"

namespace lumbrel {

namespace {

// A clash of 32-bit random names is already rare; a hundred in a row means something else is
// wrong, and the error of the last attempt says what.
constexpr int maxTemporaryNameAttempts = 100;

// A replacement that another program blocks for a moment (a scanner or sync client looking at the
// file just written) is tried again after each of these waits, about a second in all; a lock that
// lasts longer fails the save as before. The window waits meanwhile, so the sum stays near a second.
using std::chrono_literals::operator""ms;
constexpr std::chrono::milliseconds briefLockWaits[] = {10ms, 20ms, 40ms, 80ms, 160ms, 320ms, 370ms};

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The length of the volume at the start of a backslashed path: "C:" or "\\server\share".
std::size_t volumeLength(std::string_view path) {
    if (path.size() >= 2 && isLetter(path[0]) && path[1] == ':') {
        return 2;
    }
    if (!path.starts_with("\\\\")) {
        return 0;
    }
    const std::size_t serverEnd = path.find('\\', 2);
    if (serverEnd == std::string_view::npos || serverEnd == 2) {
        return 0;
    }
    const std::size_t shareEnd = std::min(path.find('\\', serverEnd + 1), path.size());
    return shareEnd == serverEnd + 1 ? 0 : shareEnd;
}

// Cleans a path the way Windows paths are cleaned: backslashes only, no doubled separator, "."
// dropped, each ".." removing the element before it (at the root it has nothing to remove).
std::string cleanWindowsPath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    const std::size_t volume = volumeLength(path);
    const std::string_view rest = std::string_view(path).substr(volume);
    const bool rooted = rest.starts_with('\\');

    std::vector<std::string_view> elements;
    std::size_t at = 0;
    while (at <= rest.size()) {
        const std::size_t end = std::min(rest.find('\\', at), rest.size());
        const std::string_view element = rest.substr(at, end - at);
        at = end + 1;
        if (element.empty() || element == ".") {
            continue;
        }
        if (element == "..") {
            if (!elements.empty() && elements.back() != "..") {
                elements.pop_back();
            } else if (!rooted) {
                elements.push_back(element);
            }
            continue;
        }
        elements.push_back(element);
    }

    std::string clean = path.substr(0, volume);
    if (rooted) {
        clean += '\\';
    }
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i != 0) {
            clean += '\\';
        }
        clean += elements[i];
    }
    return clean;
}

// Removes the temporary file's name on every way out of a save. Declared before the file, so
// the file is closed first: Windows cannot delete a file that is still open.
class temporaryName {
public:
    temporaryName(fileOps& files, std::string path) : files_(files), path_(std::move(path)) {}
    temporaryName(const temporaryName&) = delete;
    temporaryName& operator=(const temporaryName&) = delete;
    ~temporaryName() { files_.remove(path_); }
    const std::string& path() const { return path_; }

private:
    fileOps& files_;
    std::string path_;
};

constexpr std::string_view temporaryPrefix = ".history-";
constexpr std::string_view temporarySuffix = ".tmp";
// A save lasts seconds; a file this old belongs to no save that is still running.
constexpr duration leftoverAge = std::chrono::hours(1);

// The temporary file's full name: beside the history file, with its separator.
std::string temporaryPath(const std::string& historyFile) {
    return besideFile(historyFile, std::string(temporaryPrefix) + std::to_string(randomName()) + std::string(temporarySuffix));
}

// Tries `attempt` until it succeeds, fails other than by a brief lock, or the waits run out.
template <class Attempt>
auto retryingBriefLocks(fileOps& files, Attempt attempt) {
    for (const std::chrono::milliseconds wait : briefLockWaits) {
        auto outcome = attempt();
        if (outcome || !files.isBriefLock(outcome.err())) {
            return outcome;
        }
        files.pause(wait);
    }
    return attempt();
}

// A history that is not there yet, as opposed to one that cannot be reached: its folder is there,
// or the first save has yet to make the history's two folders ("Mirt", "Orvane Lumbrel") in a base
// folder that is there. A folder missing above that (a roaming profile or network drive not there
// yet, an unplugged disk) must not pass for an empty history: the first save would replace it.
status notMadeYet(const std::string& path, const error& missing, fileOps& files) {
    const std::string folder = folderOf(path);
    const std::string base = folderOf(folderOf(folder));
    const auto reachable = [&](const std::string& f) { return f.empty() || files.isFolder(f); };
    if (reachable(folder) || reachable(base)) {
        return {};
    }
    return missing.wrap("the folder " + base + " cannot be reached: ");
}

}  // namespace

std::optional<std::string> historyPath(std::string_view localAppData, std::string_view appData) {
    const std::string_view base = localAppData.empty() ? appData : localAppData;
    if (base.empty()) {
        return std::nullopt;
    }
    return cleanWindowsPath(std::string(base) + "\\Mirt\\Orvane Lumbrel\\history.json");
}

std::string folderOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

std::string besideFile(const std::string& path, std::string_view name) {
    const std::size_t separator = path.find_last_of("\\/");
    return (separator == std::string::npos ? std::string() : path.substr(0, separator + 1)) + std::string(name);
}

namespace {

// What the file holds, as the ledger it gives once read.
result<ledger> settleLoaded(ledger l) {
    if (l.Version != 1) {
        return error{"unrecognized history file version"};
    }
    settleTaskIds(l);
    // A session is never resumed from the file: its open span ends at the last sample saved.
    if (l.Current) {
        l.finish();
    }
    return l;
}

struct loadedInBlocks {
    ledger l;
    fileIdentity identity;
    bytesDigest bytes;
};

// The opened file read block by block by the direct reader, so that a sound file is never held
// whole beside its spans. None whenever that does not simply succeed: the reader gives up, a read
// fails, or the file changed while it was read (its identity at the end differs from the one it
// was opened with). The whole file is then read at once, which gives the same ledger or describes
// the problem in the same words.
std::optional<loadedInBlocks> loadInBlocks(readingFile& file, const fileIdentity& opened) {
    loadedInBlocks loaded{.l = {}, .identity = opened, .bytes = {}};
    loaded.l.Version = 0;
    digestingReader digesting(file);
    if (!readHistoryDirect(digesting, loaded.identity.size, loaded.l)) {
        return std::nullopt;
    }
    loaded.bytes = digesting.digest();
    const auto after = file.identify();
    if (!after || after.value() != loaded.identity) {
        return std::nullopt;
    }
    return loaded;
}

// A missing history: an empty ledger on a first run, an error when its folder cannot be reached.
result<ledger> noHistoryYet(const std::string& path, const error& missing, fileOps& files,
                            std::optional<fileIdentity>* identity) {
    if (auto unreachable = notMadeYet(path, missing, files); !unreachable.ok()) {
        return unreachable.error();
    }
    if (identity) {
        identity->reset();
    }
    return ledger{};
}

// Reads the whole file into memory and decodes it.
template <class missingAnswer>
result<ledger> loadWhole(const std::string& path, fileOps& files, std::optional<fileIdentity>* identity,
                         bytesDigest* bytes, missingAnswer&& answerMissing) {
    auto read = retryingBriefLocks(files, [&] { return files.readAll(path); });
    if (!read) {
        return read.err();
    }
    if (const std::optional<error>& missing = read.value().missing) {
        return answerMissing(*missing);
    }
    auto loaded = loadText(read.value().bytes);
    if (loaded && identity) {
        *identity = read.value().identity;
    }
    if (loaded && bytes) {
        *bytes = digestOf(read.value().bytes);
    }
    return loaded;
}

// The file read block by block, or whole when that does not simply succeed; `answerMissing`
// says what a missing file is.
template <class missingAnswer>
result<ledger> loadFile(const std::string& path, fileOps& files, std::optional<fileIdentity>* identity,
                        bytesDigest* bytes, missingAnswer&& answerMissing) {
    // Opened once: a missing file or one that cannot be opened is answered here, not tried twice
    // (on an unreachable network folder each try can take long). A program that holds the file a
    // moment (a backup tool or scanner at logon) is waited out as a save waits it out.
    auto opened = retryingBriefLocks(files, [&] { return files.openToRead(path); });
    if (!opened) {
        return opened.err();
    }
    if (const std::optional<error>& missing = opened.value().missing) {
        return answerMissing(*missing);
    }
    std::optional<loadedInBlocks> inBlocks;
    if (opened.value().file) {
        inBlocks = loadInBlocks(*opened.value().file, opened.value().identity);
    }
    opened.value().file.reset();  // closed before any whole read
    if (!inBlocks) {
        return loadWhole(path, files, identity, bytes, answerMissing);
    }
    auto loaded = settleLoaded(std::move(inBlocks->l));
    if (loaded && identity) {
        *identity = inBlocks->identity;
    }
    if (loaded && bytes) {
        *bytes = inBlocks->bytes;
    }
    return loaded;
}

}  // namespace

result<ledger> load(const std::string& path, fileOps& files, std::optional<fileIdentity>* identity,
                    bytesDigest* bytes) {
    return loadFile(path, files, identity, bytes,
                    [&](const error& missing) { return noHistoryYet(path, missing, files, identity); });
}

result<ledger> loadExisting(const std::string& path, fileOps& files) {
    return loadFile(path, files, nullptr, nullptr, [&](const error&) -> result<ledger> { return error{"no file at " + path}; });
}

result<ledger> loadText(std::string_view bytes) {
    ledger l;
    l.Version = 0;
    if (auto failed = decodeHistory(bytes, l); !failed.ok()) {
        return failed.error().wrap("reading history: ");
    }
    return settleLoaded(std::move(l));
}

namespace {

// Writes the text that `writeText` gives to a new temporary file beside `path`, flushes and
// closes it, and hands its name to `replace`; the temporary name is removed on every way out.
template <class WriteText, class Replace>
result<saveOutcome> writeThenReplace(const std::string& path, WriteText writeText, fileOps& files,
                                     Replace replace) {
    // A bare file name lies in the working folder, which exists: there is nothing to create. A
    // folder made here is on the disk before the file that goes in it.
    if (const std::string folder = folderOf(path); !folder.empty()) {
        if (auto failed = files.makeFoldersDurably(folder); !failed.ok()) {
            return failed.error();
        }
    }

    std::unique_ptr<openFile> file;
    std::string tempPath;
    for (int attempt = 0; !file; ++attempt) {
        tempPath = temporaryPath(path);
        bool exists = false;
        auto created = files.createNew(tempPath, exists);
        if (created) {
            file = std::move(created.value());
        } else if (!exists || attempt + 1 == maxTemporaryNameAttempts) {
            return created.err();
        }
    }
    const temporaryName cleanup(files, tempPath);
    const auto openTemp = std::move(file);

    status failed = writeText(*openTemp);
    if (failed.ok()) {
        failed = openTemp->flush();
    }
    const status closed = openTemp->close();
    if (!failed.ok()) {
        return failed.error();
    }
    if (!closed.ok()) {
        return closed.error();
    }
    return replace(cleanup.path());
}

}  // namespace

status save(const ledger& l, const std::string& path, fileOps& files) {
    historyEncoder encoder;
    return save(l, path, encoder, files);
}

status save(const ledger& l, const std::string& path, historyEncoder& encoder, fileOps& files) {
    return replaceWholeFile(path, encoder.encode(l), files);
}

status replaceWholeFile(const std::string& path, std::string_view bytes, fileOps& files) {
    const auto writeBytes = [bytes](openFile& file) { return file.write(bytes); };
    const auto saved = writeThenReplace(path, writeBytes, files, [&](const std::string& temp) {
        return retryingBriefLocks(files, [&]() -> result<saveOutcome> {
            if (auto failed = files.replaceFile(temp, path); !failed.ok()) {
                return failed.error();
            }
            return saveOutcome::written;
        });
    });
    return saved ? status() : saved.err();
}

namespace {

// The history file as this run last wrote it, while it is still that file: the closed spans it
// holds are copied from it instead of being kept in memory or encoded again. The file's identity
// is checked first, and the bytes must begin with a span's opening brace and be followed by the
// list's closing bracket (or the comma before the first span not copied); a copy that fails makes the save write the whole text afresh, and the
// identity is checked again before the replacement, so a file changed meanwhile is never replaced.
class historyAsWritten final : public historyEncoder::writtenFile {
public:
    historyAsWritten(fileOps& files, const std::string& path, const fileIdentity& known)
        : files_(files), path_(path), known_(known) {}

    status copy(std::uint64_t from, std::uint64_t size, char next, byteSink& out, std::span<char> block) override {
        const auto onDisk = files_.identify(path_);
        if (!onDisk) {
            return onDisk.err();
        }
        if (onDisk.value() != known_ || from + size >= known_.size) {
            return error{path_ + " is not the file last written"};
        }
        checkedCopy checked(out, size, next);
        if (status failed = files_.readPart(path_, from, size + 1, checked, block); !failed.ok()) {
            return failed;
        }
        if (!checked.sound()) {
            return error{path_ + " does not hold the spans where they were written"};
        }
        return {};
    }

private:
    // Passes on the first `size` bytes and keeps the bytes that tell whether they are the spans.
    class checkedCopy final : public byteSink {
    public:
        checkedCopy(byteSink& out, std::uint64_t size, char next) : out_(out), left_(size), next_(next) {}
        status write(std::string_view bytes) override {
            if (!bytes.empty() && !started_) {
                started_ = true;
                first_ = bytes.front();
            }
            const auto passed = static_cast<std::size_t>(std::min<std::uint64_t>(left_, bytes.size()));
            left_ -= passed;
            if (passed < bytes.size()) {
                after_ = bytes[passed];
                afterSeen_ = true;
            }
            return passed == 0 ? status() : out_.write(bytes.substr(0, passed));
        }
        bool sound() const { return left_ == 0 && first_ == '{' && afterSeen_ && after_ == next_; }

    private:
        byteSink& out_;
        std::uint64_t left_;
        char next_;
        bool started_ = false;
        bool afterSeen_ = false;
        char first_ = 0;
        char after_ = 0;
    };

    fileOps& files_;
    const std::string& path_;
    fileIdentity known_;
};

// The replacement of the tracker's save, made only while the file at `path` is `known`.
// Whether the file at `path`, which is no longer `known` by its identity, still holds the bytes
// this run last loaded or wrote there (`knownBytes`); its identity is then taken as the known one.
// Only asked when the identity differs: reading a large history costs more than a look at it.
result<bool> sameBytesAsKnown(const std::string& path, fileOps& files, const fileIdentity& onDisk,
                              std::optional<fileIdentity>& known, const bytesDigest* knownBytes) {
    if (!known || !knownBytes || onDisk.size != knownBytes->size) {
        return false;
    }
    const auto now = digestOfFile(files, path, knownBytes->cuts);
    if (!now) {
        return now.err();
    }
    if (!now.value() || *now.value() != *knownBytes) {
        return false;
    }
    known = onDisk;
    return true;
}

template <class WriteText>
result<saveOutcome> writeThenReplaceChecked(const std::string& path, WriteText writeText, fileOps& files,
                                            std::optional<fileIdentity>& known, const bytesDigest* knownBytes) {
    return writeThenReplace(path, writeText, files, [&](const std::string& temp) -> result<saveOutcome> {
        // The temporary file's identity stands in should the replaced file not answer afterwards;
        // a rename keeps it on the file systems that give files a lasting index.
        const auto written = files.identify(temp);
        if (!written) {
            return written.err();
        }
        // Checked right before each try, to leave the smallest gap for another writer.
        const auto replaced = retryingBriefLocks(files, [&]() -> result<saveOutcome> {
            const auto onDisk = files.identify(path);
            if (!onDisk) {
                return onDisk.err();
            }
            if (onDisk.value() && onDisk.value() != known) {
                const auto same = sameBytesAsKnown(path, files, *onDisk.value(), known, knownBytes);
                if (!same) {
                    return same.err();
                }
                if (!same.value()) {
                    return saveOutcome::leftAlone;
                }
            }
            if (auto failed = files.replaceFile(temp, path); !failed.ok()) {
                return failed.error();
            }
            return saveOutcome::written;
        });
        if (replaced && replaced.value() == saveOutcome::written) {
            const auto now = files.identify(path);
            known = now && now.value() ? now.value() : written.value();
        }
        return replaced;
    });
}

}  // namespace

result<saveOutcome> saveIfUnchanged(const ledger& l, const std::string& path, historyEncoder& encoder,
                                    fileOps& files, std::optional<fileIdentity>& known, bytesDigest* knownBytes) {
    std::optional<historyAsWritten> previous;
    if (known && encoder.wrote(path, *known)) {
        previous.emplace(files, path, *known);
    }
    bool copyFailed = false;
    bytesDigest written;
    const auto writeText = [&](openFile& file) {
        const status wrote = encoder.write(l, file, previous ? &*previous : nullptr, copyFailed);
        written = encoder.writtenDigest();
        return wrote;
    };
    auto saved = writeThenReplaceChecked(path, writeText, files, known, knownBytes);
    if (!saved && copyFailed) {
        previous.reset();
        saved = writeThenReplaceChecked(path, writeText, files, known, knownBytes);
    }
    if (saved && saved.value() == saveOutcome::written) {
        if (known) {
            encoder.keepWritten(path, *known);
        }
        if (knownBytes) {
            *knownBytes = written;
        }
    }
    return saved;
}

std::vector<std::string> removeLeftoverTemporaries(const std::string& historyFile, const instant& now, fileOps& files) {
    std::vector<std::string> removed;
    const auto listed = files.filesWithTimes(folderOf(historyFile));
    if (!listed) {
        return removed;
    }
    for (const folderFile& f : listed.value()) {
        const std::string_view name = f.name;
        if (name.size() < temporaryPrefix.size() + temporarySuffix.size() || !name.starts_with(temporaryPrefix) ||
            !name.ends_with(temporarySuffix)) {
            continue;
        }
        // By the wall clock alone: the file's time has no monotonic reading. A clock set back makes
        // a leftover look young, and it waits for a later start.
        instant wall = now;
        wall.hasMono = false;
        if (wall - f.lastWrite <= leftoverAge) {
            continue;
        }
        files.remove(besideFile(historyFile, name));
        removed.push_back(f.name);
    }
    return removed;
}

}  // namespace lumbrel
