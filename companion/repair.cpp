#include "companion/repair.h"

#include <filesystem>
#include <system_error>

#include "companion/load_failure.h"
#include "companion/same_file.h"
#include "ledger/history/damage_text.h"
#include "ledger/history/history_codec.h"
#include "ledger/history/history_rescue.h"
#include "ledger/history/store.h"

namespace lumbrel {

namespace {

std::filesystem::path fsPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

bool exists(const std::string& path) {
    std::error_code failed;
    return std::filesystem::exists(fsPath(path), failed);
}

std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

int writeOut(const std::string& path, std::string_view bytes, byteSink& err, fileOps& files) {
    if (status failed = replaceWholeFile(path, bytes, files); !failed.ok()) {
        (void)err.write("lumbrel repair: could not write " + path + ": " + failed.error().text + "\n");
        return 1;
    }
    return 0;
}

}  // namespace

int repairHistory(const std::string& damaged, const std::string& out, bool overwrite, int currentYear,
                  byteSink& report, byteSink& err, fileOps& files) {
    if (namesSameFile(damaged, out)) {
        (void)err.write("lumbrel repair: OUT names the damaged file itself; choose a new file for the repaired history\n");
        return 2;
    }
    if (!overwrite && exists(out)) {
        (void)err.write("lumbrel repair: " + out + " exists; choose a new file, or add --force to replace it\n");
        return 2;
    }
    auto read = files.readAll(damaged);
    if (!read) {
        (void)err.write(loadFailure("repair", damaged, read.err(), factsOf(damaged)));
        return 1;
    }
    if (read.value().missing) {
        (void)err.write("lumbrel repair: no file at " + damaged + "\n");
        return 1;
    }
    std::string bytes = std::move(read.value().bytes);

    // A history that loads is left exactly as it is: a copy is the safest repair there is.
    const result<ledger> whole = loadText(bytes);
    if (whole) {
        if (const int failed = writeOut(out, bytes, err, files)) {
            return failed;
        }
        (void)report.write("The history loads as it is: copied unchanged to " + out + " (" +
                           counted(whole.value().Tasks.size(), "task", "tasks") + ", " +
                           counted(whole.value().History.size(), "span", "spans") + ").\n");
        return 0;
    }

    const std::size_t readSize = bytes.size();
    rescueOutcome rescued = rescueHistory(bytes);
    // The damaged bytes are done with: what follows holds the recovered history and its text.
    std::string().swap(bytes);
    if (rescued.foreignVersion) {
        (void)err.write("lumbrel repair: the history has Version " + std::to_string(*rescued.foreignVersion) +
                        ", which this program does not know; nothing was written\n");
        return 1;
    }
    std::string text = "The history does not load (" + whole.err().text + ").\n";
    for (const std::string& line : damageInWords(rescued, currentYear)) {
        text += line + "\n";
    }
    for (const rescueLoss& loss : rescued.losses) {
        text += "Lost the " + loss.what + " at byte " + std::to_string(loss.offset) + ": " + loss.reason + "\n";
    }
    if (rescued.lostRecords > rescued.losses.size()) {
        text += "... and " + counted(rescued.lostRecords - rescued.losses.size(), "more damaged record", "more damaged records") +
                ", not listed.\n";
    }
    if (rescued.tasks + rescued.spans == 0) {
        (void)report.write(text);
        (void)err.write("lumbrel repair: no complete task or span could be recovered; nothing was written\n");
        return 1;
    }
    const std::string repaired = encodeHistory(rescued.recovered);
    // What was recovered was all in the damaged file, written as the tracker writes it: never
    // more, but for the frame around the records (Version, the lists' names, the open span, the
    // next id) that a file cut short lacks. A file of tiny records that each come out as a whole
    // span would grow many times over.
    constexpr std::size_t frameBytes = 256;
    if (repaired.size() > readSize + frameBytes) {
        (void)report.write(text);
        (void)err.write("lumbrel repair: the recovered history would take " + std::to_string(repaired.size()) +
                        " bytes, more than the " + std::to_string(readSize) +
                        " bytes of the damaged file, so it is not what the tracker wrote; nothing was written\n");
        return 1;
    }
    if (!loadText(repaired)) {
        // Every record passed the history reader alone; together they must too. Never write a
        // file that the tracker would refuse.
        (void)err.write("lumbrel repair: the recovered history does not load; nothing was written\n");
        return 1;
    }
    if (const int failed = writeOut(out, repaired, err, files)) {
        return failed;
    }
    text += "Recovered " + counted(rescued.tasks, "task", "tasks") + " and " +
            counted(rescued.spans, "span", "spans") + " into " + out + "; lost " +
            counted(rescued.lostRecords, "damaged record", "damaged records") + ".\n";
    (void)report.write(text);
    return 0;
}

}  // namespace lumbrel
