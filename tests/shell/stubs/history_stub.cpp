// Temporary stand-in for the history store, so the shell's tests link until it lands; built only
// while ledger/store.cpp does not exist. Not byte-exact: the tests look only for a few members.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "ledger/store.h"

namespace lumbrel {

namespace {

// Reads errno twice, for the text and for the code, so call it straight after the system call that
// failed, before anything else can change errno.
error systemError(const std::string& what) {
    return error{what + ": " + std::strerror(errno), errno};
}

// Owns one descriptor. It is closed either by close(), which reports a failure, or by the
// destructor, which drops it.
class posixFile final : public openFile {
public:
    explicit posixFile(int fd) : fd_(fd) {}
    ~posixFile() override {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    status write(std::string_view bytes) override {
        // A short count is a failure as well as -1: there is no loop to write the rest.
        if (::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            return systemError("write");
        }
        return std::nullopt;
    }
    status flush() override { return std::nullopt; }
    status close() override {
        const int fd = fd_;
        // Cleared before the descriptor is closed, whatever the outcome, so the destructor does
        // not close the same number again, which may by then belong to another file.
        fd_ = -1;
        return ::close(fd) == 0 ? status{} : status{systemError("close")};
    }

private:
    int fd_;
};

class posixFiles final : public fileOps {
public:
    result<readOutcome> readAll(const std::string& path) override {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            readOutcome missing;
            missing.missing = true;
            return missing;
        }
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // An empty file comes back as empty bytes with missing false, so load() fails to parse it
        // instead of starting a new ledger.
        return readOutcome{bytes.str(), false};
    }
    status makeFolders(const std::string& folder) override {
        std::error_code e;
        std::filesystem::create_directories(folder, e);
        return e ? status{error{e.message()}} : status{};
    }
    result<std::unique_ptr<openFile>> createNew(const std::string& path, bool& exists) override {
        // O_EXCL makes open fail when the name is taken, so an existing file is never opened or
        // truncated; 0600 leaves access to the owner alone.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        // Set on both outcomes, and true only for a name clash, so the caller can tell that from
        // other failures.
        exists = fd < 0 && errno == EEXIST;
        if (fd < 0) {
            return systemError(path);
        }
        return std::unique_ptr<openFile>(std::make_unique<posixFile>(fd));
    }
    void remove(const std::string& path) override { ::unlink(path.c_str()); }
    status replaceFile(const std::string& from, const std::string& to) override {
        return std::rename(from.c_str(), to.c_str()) == 0 ? status{} : status{systemError(to)};
    }
};

nlohmann::ordered_json entryJson(const entry& e) {
    return {{"Start", formatRfc3339(e.Start)}, {"End", formatRfc3339(e.End)}, {"TaskID", e.TaskID},
            {"TaskName", e.TaskName},          {"App", e.App},                {"Kind", e.Kind}};
}

}  // namespace

fileOps& systemFiles() {
    static posixFiles files;
    return files;
}

std::uint32_t randomName() {
    static std::mt19937 generator{std::random_device{}()};
    return static_cast<std::uint32_t>(generator());
}

// The local folder wins and the other is used only when it is empty; with both empty there is no
// path at all.
std::optional<std::string> historyPath(std::string_view localAppData, std::string_view appData) {
    std::string base(localAppData.empty() ? appData : localAppData);
    if (base.empty()) {
        return std::nullopt;
    }
    return base + "\\Mirt\\Orvane Lumbrel\\history.json";
}

std::string folderOf(const std::string& path) {
    // Takes whichever separator comes last: in "C:\a\b" it is at index 4, which gives "C:\a". A
    // name without one gives an empty string.
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

std::string encodeHistory(const ledger& l) {
    nlohmann::ordered_json j;
    j["Version"] = l.Version;
    // Made an array before the loop, so that an empty list is written as [] and not as null.
    j["Tasks"] = nlohmann::ordered_json::array();
    for (const task& t : l.Tasks) {
        j["Tasks"].push_back(nlohmann::ordered_json{{"ID", t.ID}, {"Name", t.Name}, {"Weekly", t.Weekly}});
    }
    j["History"] = nlohmann::ordered_json::array();
    for (const entry& e : l.History) {
        j["History"].push_back(entryJson(e));
    }
    // With no current entry the key is still written, with the value null.
    j["Current"] = l.Current ? entryJson(*l.Current) : nlohmann::ordered_json();
    j["SessionStart"] = formatRfc3339(l.SessionStart);
    j["NextTaskID"] = l.NextTaskID;
    return j.dump() + "\n";
}

const std::string& historyEncoder::encode(const ledger& l) {
    // The text stays in the encoder, so the returned reference shows the new text after the next
    // call.
    out_ = encodeHistory(l);
    return out_;
}

result<ledger> load(const std::string& path, fileOps& files) {
    auto read = files.readAll(path);
    if (!read) {
        return read.err();
    }
    if (read.value().missing) {
        return ledger{};
    }
    ledger l;
    try {
        const auto j = nlohmann::json::parse(read.value().bytes);
        // A missing Version reads as 0 and is refused below. A top level that is not an object, or
        // a Version that is not a number, throws and becomes the error in the catch.
        l.Version = j.value("Version", std::int64_t{0});
    } catch (const std::exception& e) {
        return error{std::string("reading history: ") + e.what()};
    }
    if (l.Version != 1) {
        return error{"unrecognized history file version"};
    }
    return l;
}

// Writes the whole text to a new file beside the old one, then renames it over the old one, so a
// failure before the rename leaves the previous history as it was. A status that holds an error
// counts as true in the tests here.
status save(const ledger& l, const std::string& path, historyEncoder& encoder, fileOps& files) {
    if (auto failed = files.makeFolders(folderOf(path))) {
        return failed;
    }
    // The character at the folder's length is the path's own separator: for "C:\a\h.json" the
    // folder has 4 characters and path[4] is the backslash. Staying in the same folder keeps the
    // rename within one file system.
    const std::string temp = folderOf(path) + path[folderOf(path).size()] + ".history-" + std::to_string(randomName()) + ".tmp";
    bool exists = false;
    auto created = files.createNew(temp, exists);
    if (!created) {
        return created.err();
    }
    status failed = created.value()->write(encoder.encode(l));
    if (!failed) {
        failed = created.value()->flush();
    }
    // Closed even after a failed write or flush, and before the rename.
    const status closed = created.value()->close();
    // The first failure is the one reported, and the rename runs only when there was none.
    status outcome = failed ? failed : closed ? closed : files.replaceFile(temp, path);
    // Clears up after a failure; after a successful rename the temporary name is already gone and
    // this does nothing.
    files.remove(temp);
    return outcome;
}

}  // namespace lumbrel
