#pragma once
// When the ledger is written, where, and how a failed save is told: saves of the user's changes
// are forced, the once-a-second samples are written at most every five seconds.

#include <optional>
#include <string>

#include "ledger/time/clock.h"
#include "ledger/history/bytes_digest.h"
#include "ledger/history/file_ops.h"
#include "ledger/history/history_codec.h"
#include "ledger/ledger.h"
#include "ledger/base/result.h"
#include "shell/desktop.h"
#include "shell/own_work.h"
#include "shell/part_access.h"

namespace lumbrel {

// How a failed save is told: in a box (and the footer), or in the footer only. At the end of the
// Windows session nobody is there to answer a box, and Windows waits for none.
enum class failureTold { inBox, inFooterOnly };

class autosave {
public:
    // Saves and backups are work of the tracker's own, noted in `busy`.
    autosave(desktop& os, clockSource& clock, fileOps& files, ownWork& busy)
        : os_(os), clock_(clock), files_(files), busy_(busy) {}

    // Reads the history file at `path`, where saves go from now on.
    result<ledger> load(std::string path);

    // Writes `l` when forced, or when samples are pending and the last attempt ended at least five
    // seconds before `now`. False when this call saved and the save failed; the failure is told
    // in a box owned by `owner`, unless `told` says otherwise.
    bool persist(const ledger& l, const instant& now, bool force, windowHandle owner,
                 failureTold told = failureTold::inBox);

    // Samples were applied that may not be in the file yet.
    void markDirty() { dirty_ = true; }

    bool dirty() const { return dirty_; }
    const status& saveErr() const { return saveErr_; }
    const instant& lastSave() const { return lastSave_; }
    const std::string& historyPath() const { return historyPath_; }
    // Empty while saves go to the history file itself.
    const std::string& savePath() const { return savePath_; }

private:
    status saveKeepingOthersFiles(const ledger& l, const instant& now);
    void keepTodaysBackup(const instant& now, windowHandle owner, failureTold told);

    desktop& os_;
    clockSource& clock_;
    fileOps& files_;
    ownWork& busy_;
    std::string historyPath_;
    historyEncoder encoder_;  // keeps the text of closed spans between saves
    // Where saves go: empty for `historyPath_`; a file beside it once the history file changed
    // behind this run's back, which is then kept as it is.
    std::string savePath_;
    // The file saves go to, as this run last loaded or wrote it; none while there was none.
    std::optional<fileIdentity> savedIdentity_;
    bytesDigest savedBytes_;  // what that file held then
    // False from the moment saves move beside the history until the user has been told where.
    bool savePathTold_ = true;
    bool dirty_ = false;
    status saveErr_;
    instant lastSave_ = instant::zero();
    // The next local midnight after the last look for today's backup: one look a day.
    instant nextBackup_ = instant::zero();
    bool backupTold_ = false;  // a backup that could not be made is told once a run

    friend struct testing::partAccess;
};

}  // namespace lumbrel
