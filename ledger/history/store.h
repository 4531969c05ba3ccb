#pragma once
// Where the history file lives, loading it once at start-up, and saving it so that the file
// always holds the previous or the new complete ledger, never a partial one.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/history/bytes_digest.h"
#include "ledger/history/file_ops.h"
#include "ledger/history/history_codec.h"
#include "ledger/ledger.h"
#include "ledger/base/result.h"

namespace lumbrel {

// LOCALAPPDATA (or AppData when that is empty or unset) joined with Mirt\Orvane Lumbrel\history.json
// and cleaned like a Windows path. None when both variables are empty.
std::optional<std::string> historyPath(std::string_view localAppData, std::string_view appData);
// The folder part of a history path (everything before the last backslash or slash).
std::string folderOf(const std::string& path);
// A file named `name` in the same folder as `path`, joined with that path's own separator.
std::string besideFile(const std::string& path, std::string_view name);

// A fresh ledger for a file not made yet: missing in a folder that is there, or with the history's
// own two folders missing under a base folder that is there (the first run). Any other way of not
// finding it is an error that names the folder that cannot be reached; so is the read error
// unchanged (after about a second of retries when another program holds the file a moment, as a
// save waits); "reading history: " + the decode error; "unrecognized history file version". An open
// span in the file is closed at its End. `identity`, when given, receives the file's identity as it
// was read (none for a fresh ledger), and `bytes` the digest of what it held.
result<ledger> load(const std::string& path, fileOps& files = systemFiles(),
                    std::optional<fileIdentity>* identity = nullptr, bytesDigest* bytes = nullptr);
// The same for a history that must be there, as its readers other than the tracker want it: a
// missing file is the error "no file at <path>".
result<ledger> loadExisting(const std::string& path, fileOps& files = systemFiles());
// The same for a file's bytes already read (no missing-file case).
result<ledger> loadText(std::string_view bytes);

// Writes through a new ".history-<random>.tmp" beside `path`: one write, flush, close, atomic
// replacement; the temporary name is removed on every way out.
status save(const ledger& l, const std::string& path, fileOps& files = systemFiles());
// The same with an encoder that keeps the text of closed spans between saves.
status save(const ledger& l, const std::string& path, historyEncoder& encoder, fileOps& files = systemFiles());
// The atomic replacement that save uses, for bytes that are already a history's text.
status replaceWholeFile(const std::string& path, std::string_view bytes, fileOps& files = systemFiles());

// Removes what saves to `historyFile` left behind when they were cut off (a crash, a kill, a power
// loss in the middle): files named ".history-*.tmp" in its folder, last written more than an hour
// before `now`. Nothing else is touched, and a file that cannot be listed or removed stays for the
// next start. Only while no save can run: once the single-instance lock is held, before the first.
// The names it removed (a removal that failed is not told).
std::vector<std::string> removeLeftoverTemporaries(const std::string& historyFile, const instant& now,
                                                   fileOps& files = systemFiles());

// How a save that checks the file first ended, when nothing failed.
enum class saveOutcome {
    written,    // the file holds the ledger now
    leftAlone,  // the file was not as this run last saw it: nothing was written to it
};

// The tracker's save. It replaces `path` only while the file there is what this run last loaded
// or wrote (`known`; none: no file), or is gone; afterwards `known` is the file just written. A
// file that changed or appeared behind this run's back is left byte for byte as it is. With
// `knownBytes` (the digest of what `known` held), a file whose identity differs but whose bytes
// are exactly those is no change (a volume that moved its times, a rename answered twice); it is
// then kept up to date with what was written.
result<saveOutcome> saveIfUnchanged(const ledger& l, const std::string& path, historyEncoder& encoder,
                                    fileOps& files, std::optional<fileIdentity>& known,
                                    bytesDigest* knownBytes = nullptr);

}  // namespace lumbrel
