// The installer as a user meets it: setup.exe run silently under Wine, the installed tracker
// started from its Start-menu shortcut, upgrades and removal while it runs, and what each step
// leaves on the machine. The history must survive every one of them.

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "shell/ids.h"
#include "tests/e2e/driver/control_io.h"
#include "tests/e2e/driver/files.h"
#include "tests/e2e/driver/history_file.h"
#include "tests/e2e/driver/process.h"
#include "tests/e2e/driver/text.h"
#include "tests/e2e/driver/windows_of.h"
#include "tests/e2e/ledger_checks.h"
#include "tests/install/installed.h"
#include "tests/install/wizard.h"

namespace lumbrel::install {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::widen;

const std::wstring uninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Mirt.OrvaneLumbrel";
constexpr std::wstring_view windowClass = L"Mirt.OrvaneLumbrel.2";
constexpr std::wstring_view mainTitle = L"Orvane Lumbrel by Mirt";
const std::wstring shortcutName = L"Orvane Lumbrel by Mirt.lnk";
// Setup, and above all a first Wine start of it on a busy machine, can take a while.
constexpr milliseconds setupTimeout = 120s;
constexpr milliseconds trackerTimeout = 30s;

std::wstring setupExecutable() {
    const char* setup = std::getenv("LUMBREL_SETUP");
    return setup && *setup ? e2e::windowsPath(setup) : std::wstring{};
}

std::wstring inQuotes(const fs::path& path) {
    return L"\"" + path.wstring() + L"\"";
}

// The places an installation touches, for the user this test runs as.
struct layout {
    knownFolders folders = userFolders();
    fs::path programFolder = folders.localAppData / L"Programs" / L"Orvane Lumbrel";
    fs::path tracker = programFolder / L"Orvane Lumbrel by Mirt.exe";
    fs::path companion = programFolder / L"lumbrel.exe";
    fs::path uninstaller = programFolder / L"Uninstall.exe";
    fs::path startMenuShortcut = folders.startMenuPrograms / shortcutName;
    fs::path startupShortcut = folders.startup / shortcutName;
    fs::path historyFolder = folders.localAppData / L"Mirt" / L"Orvane Lumbrel";
    fs::path history = historyFolder / L"history.json";
};

bool present(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

HWND findTracker() {
    return FindWindowW(std::wstring{windowClass}.c_str(), nullptr);
}

// Asks every running tracker to quit as its Quit button does; gives whether all are gone.
bool quitTrackers() {
    for (int round = 0; round < 3 && findTracker(); ++round) {
        for (HWND window : e2e::topLevelWindows(0, windowClass)) {
            e2e::postCommand(window, ids::quit);
        }
        e2e::pollUntil([] { return findTracker() == nullptr; }, trackerTimeout);
    }
    return findTracker() == nullptr;
}

class installer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(setupExecutable().empty()) << "LUMBREL_SETUP names the installer to test";
        ASSERT_FALSE(paths.folders.localAppData.empty());
        ASSERT_FALSE(paths.folders.startMenuPrograms.empty());
        ASSERT_FALSE(paths.folders.startup.empty());
        removeEverything();
        // A history from before the installation, which the installed tracker goes on with.
        std::error_code failed;
        fs::create_directories(paths.historyFolder, failed);
        ASSERT_FALSE(failed) << failed.message();
        fs::copy_file(e2e::windowsPath(LUMBREL_SAMPLE_HISTORY), paths.history, failed);
        ASSERT_FALSE(failed) << failed.message();
        sampleHistory = historyBytes();
        ASSERT_TRUE(e2e::parseLedger(sampleHistory));
    }

    void TearDown() override {
        EXPECT_TRUE(quitTrackers());
        removeEverything();
    }

    // Leaves the user as before any installation, whatever a failed test left behind.
    void removeEverything() {
        quitTrackers();
        std::error_code ignored;
        fs::remove_all(paths.programFolder, ignored);
        fs::remove(paths.startMenuShortcut, ignored);
        fs::remove(paths.startupShortcut, ignored);
        fs::remove_all(paths.historyFolder, ignored);
        removeRegistryKey(HKEY_CURRENT_USER, uninstallKey);
    }

    static ::testing::AssertionResult runSetup(const std::wstring& switches) {
        const lumbrel::result<DWORD> code = runAndWait(inQuotes(setupExecutable()) + L" " + switches, setupTimeout);
        if (!code) {
            return ::testing::AssertionFailure() << code.err().text;
        }
        if (code.value() != 0) {
            return ::testing::AssertionFailure() << "setup ended with " << code.value();
        }
        return ::testing::AssertionSuccess();
    }

    // The way Windows' Apps settings remove a program quietly: the entry's QuietUninstallString,
    // waited for to its very end.
    static ::testing::AssertionResult uninstallQuietly() {
        const std::optional<std::wstring> command = registryString(HKEY_CURRENT_USER, uninstallKey, L"QuietUninstallString");
        if (!command) {
            return ::testing::AssertionFailure() << "no QuietUninstallString";
        }
        const lumbrel::result<DWORD> code = runToTheEnd(*command, setupTimeout);
        if (!code) {
            return ::testing::AssertionFailure() << code.err().text;
        }
        if (code.value() != 0) {
            return ::testing::AssertionFailure() << "the uninstaller ended with " << code.value();
        }
        return ::testing::AssertionSuccess();
    }

    // The installed tracker, started as the Start-menu shortcut starts it, with its main window up.
    ::testing::AssertionResult startInstalledTracker(e2e::process& started, HWND& main) const {
        const std::optional<fs::path> target = shortcutTarget(paths.startMenuShortcut);
        if (!target) {
            return ::testing::AssertionFailure() << "the Start-menu shortcut cannot be read";
        }
        lumbrel::result<e2e::process> launched = e2e::launch(target->wstring(), {});
        if (!launched) {
            return ::testing::AssertionFailure() << launched.err().text;
        }
        started = std::move(launched.value());
        main = e2e::waitForTopLevel(started.id, windowClass, mainTitle, trackerTimeout);
        if (!main || !e2e::waitForControl(main, ids::startGeneral, trackerTimeout)) {
            return ::testing::AssertionFailure() << "the installed tracker showed no main window";
        }
        return ::testing::AssertionSuccess();
    }

    // Starts general tracking and waits until the history holds the open span.
    ::testing::AssertionResult startTracking(HWND main) const {
        e2e::historyFile watched{paths.history};
        e2e::click(e2e::waitForControl(main, ids::startGeneral));
        const std::optional<nlohmann::json> ledger = watched.waitFor(
            [](const nlohmann::json& saved) { return !e2e::openKind(saved).empty(); }, trackerTimeout);
        if (!ledger) {
            return ::testing::AssertionFailure() << "no save showed the open span";
        }
        return ::testing::AssertionSuccess();
    }

    std::optional<nlohmann::json> historyNow() const {
        const lumbrel::result<std::string> bytes = e2e::readBytes(paths.history);
        return bytes ? e2e::parseLedger(bytes.value()) : std::nullopt;
    }

    // What the uninstaller must leave: the history as it was, and nothing of the program.
    void expectOnlyTheHistoryLeft(const std::string& historyBefore) const {
        EXPECT_FALSE(present(paths.programFolder));
        EXPECT_FALSE(present(paths.startMenuShortcut));
        EXPECT_FALSE(present(paths.startupShortcut));
        EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, uninstallKey));
        EXPECT_EQ(findTracker(), nullptr);
        const lumbrel::result<std::string> history = e2e::readBytes(paths.history);
        ASSERT_TRUE(history) << history.err().text;
        EXPECT_EQ(history.value(), historyBefore);
        EXPECT_EQ(e2e::fileNames(paths.historyFolder), std::vector<std::wstring>{L"history.json"});
    }

    std::string historyBytes() const {
        const lumbrel::result<std::string> bytes = e2e::readBytes(paths.history);
        return bytes ? bytes.value() : std::string{};
    }

    // The spans and tasks from before the installation, unchanged, then the new session's spans
    // (one, or more when the foreground application changed meanwhile), all closed.
    void expectSampleThenNewSpans(const nlohmann::json& ledger) const {
        EXPECT_TRUE(e2e::hasNoOpenSpan(ledger));
        const nlohmann::json sample = *e2e::parseLedger(sampleHistory);
        EXPECT_EQ(ledger.at("Tasks"), sample.at("Tasks"));
        const nlohmann::json& before = sample.at("History");
        const nlohmann::json& after = ledger.at("History");
        ASSERT_GT(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i], before[i]) << "span " << i;
        }
    }

    layout paths;
    std::string sampleHistory;
};

// Wine has one account, so the session's user is lent by a stand-in wtsapi32.dll that names
// another one, to one copy of setup.exe only (Wine's per-program DLL override). Setup then runs
// elevated as an account that is not the one signed in: it must refuse with exit code 5 and leave
// nothing behind.
class lentSessionUser {
public:
    explicit lentSessionUser(const fs::path& setupCopy)
        : appKey_(L"Software\\Wine\\AppDefaults\\" + setupCopy.filename().wstring()) {
        wchar_t system[MAX_PATH] = {};
        if (GetSystemDirectoryW(system, MAX_PATH) == 0) {
            return;
        }
        library_ = fs::path(system) / L"wtsapi32.dll";
        std::error_code failed;
        saved_ = library_;
        saved_ += L".kept";
        fs::copy_file(library_, saved_, fs::copy_options::overwrite_existing, failed);
        if (failed) {
            return;
        }
        fs::copy_file(e2e::windowsPath(LUMBREL_OTHER_SESSION_USER), library_, fs::copy_options::overwrite_existing,
                      failed);
        const std::wstring overrides = appKey_ + L"\\DllOverrides";
        const wchar_t native[] = L"native";
        lent_ = !failed && RegSetKeyValueW(HKEY_CURRENT_USER, overrides.c_str(), L"wtsapi32", REG_SZ, native,
                                           sizeof native) == ERROR_SUCCESS;
    }
    ~lentSessionUser() {
        removeRegistryKey(HKEY_CURRENT_USER, appKey_);
        std::error_code ignored;
        if (!saved_.empty() && present(saved_)) {
            fs::copy_file(saved_, library_, fs::copy_options::overwrite_existing, ignored);
            fs::remove(saved_, ignored);
        }
    }
    lentSessionUser(const lentSessionUser&) = delete;
    lentSessionUser& operator=(const lentSessionUser&) = delete;
    bool lent() const { return lent_; }

private:
    std::wstring appKey_;
    fs::path library_;
    fs::path saved_;
    bool lent_ = false;
};

TEST_F(installer, SetupElevatedAsAnotherAccountThanTheSignedInUserRefusesAndChangesNothing) {
    const fs::path setupCopy = fs::temp_directory_path() / L"setup-as-someone-else.exe";
    std::error_code failed;
    fs::copy_file(setupExecutable(), setupCopy, fs::copy_options::overwrite_existing, failed);
    ASSERT_FALSE(failed) << failed.message();
    {
        const lentSessionUser someoneElse{setupCopy};
        ASSERT_TRUE(someoneElse.lent());
        const lumbrel::result<DWORD> code = runAndWait(inQuotes(setupCopy) + L" /S", setupTimeout);
        ASSERT_TRUE(code) << code.err().text;
        EXPECT_EQ(code.value(), 5u);
    }
    fs::remove(setupCopy, failed);
    EXPECT_FALSE(present(paths.programFolder));
    EXPECT_FALSE(present(paths.startMenuShortcut));
    EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, uninstallKey));
    EXPECT_EQ(historyBytes(), sampleHistory);
    // The same setup, with the signed-in user as Wine reports it, installs.
    ASSERT_TRUE(runSetup(L"/S"));
    EXPECT_TRUE(present(paths.tracker));
}

TEST_F(installer, SetupCarriesTheProductVersion) {
    EXPECT_EQ(fixedFileVersion(setupExecutable()), LUMBREL_FILE_VERSION);
    EXPECT_EQ(versionString(setupExecutable(), L"ProductName"), L"Orvane Lumbrel by Mirt");
    EXPECT_EQ(versionString(setupExecutable(), L"ProductVersion"), LUMBREL_PRODUCT_VERSION);
    EXPECT_EQ(versionString(setupExecutable(), L"CompanyName"), L"Mirt");
    EXPECT_EQ(fs::path{setupExecutable()}.filename(), L"OrvaneLumbrel-" LUMBREL_VERSION_WIDE L"-setup.exe");
}

// One version wherever a person reads it: the installed programs' records, Add/Remove Programs
// (checked with the silent install below) and the companion's --version.
TEST_F(installer, TheInstalledCompanionSaysTheSameVersion) {
    ASSERT_TRUE(runSetup(L"/S"));
    const lumbrel::result<std::string> printed = outputOf(inQuotes(paths.companion) + L" --version", setupTimeout);
    ASSERT_TRUE(printed) << printed.err().text;
    EXPECT_EQ(printed.value(), "lumbrel " + e2e::narrow(LUMBREL_PRODUCT_VERSION) + "\n");
    ASSERT_TRUE(uninstallQuietly());
}

// The wizards as a person goes through them: the installer's welcome and finish pages and the
// uninstaller's first and last pages show the product's picture and its version, and say where
// the history is; the uninstaller says that it stays, and it does.
TEST_F(installer, WizardsShowThePictureTheVersionAndWhereTheHistoryStays) {
    const std::string product = "Orvane Lumbrel by Mirt";
    const std::string version = e2e::narrow(LUMBREL_PRODUCT_VERSION);
    const std::string historyFolder = e2e::narrow(paths.historyFolder.wstring());
    const std::string historyBefore = historyBytes();

    lumbrel::result<e2e::process> setup = e2e::launch(setupExecutable(), {});
    ASSERT_TRUE(setup) << setup.err().text;
    const HWND wizard = e2e::waitForTopLevel(setup.value().id, e2e::messageBoxClass, {}, setupTimeout);
    ASSERT_NE(wizard, nullptr) << "no wizard";
    ASSERT_TRUE(waitForText(wizard, "Welcome to " + product + " " + version, setupTimeout));
    EXPECT_TRUE(waitForText(wizard, historyFolder, 0ms)) << "the welcome page says where the history is";
    EXPECT_TRUE(showsPicture(wizard)) << "the welcome page shows the picture";
    // Next through the components and the folder, then Install.
    for (const char* page : {"Choose Components", "Choose Install Location"}) {
        e2e::click(e2e::waitForControl(wizard, wizardNext));
        ASSERT_TRUE(waitForText(wizard, page, setupTimeout)) << page;
    }
    e2e::click(e2e::waitForControl(wizard, wizardNext));
    ASSERT_TRUE(waitForText(wizard, product + " " + version + " is installed", setupTimeout));
    EXPECT_TRUE(waitForText(wizard, historyFolder, 0ms)) << "the finish page says where the history is";
    EXPECT_TRUE(showsPicture(wizard)) << "the finish page shows the picture";
    // Finish without starting the tracker.
    const HWND start = buttonNamed(wizard, "Start " + product);
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(e2e::setChecked(start, false));
    e2e::click(e2e::waitForControl(wizard, wizardNext));
    ASSERT_EQ(e2e::waitForExit(setup.value(), setupTimeout), DWORD{0});
    EXPECT_EQ(registryString(HKEY_CURRENT_USER, uninstallKey, L"DisplayVersion"), LUMBREL_PRODUCT_VERSION);

    // The uninstaller hands over to a copy of itself: its wizard belongs to another process.
    lumbrel::result<e2e::process> uninstall = e2e::launch(paths.uninstaller.wstring(), {});
    ASSERT_TRUE(uninstall) << uninstall.err().text;
    const std::wstring uninstallTitle = e2e::widen(product + " Uninstall");
    const HWND remover = e2e::waitForTopLevel(0, e2e::messageBoxClass, uninstallTitle, setupTimeout);
    ASSERT_NE(remover, nullptr) << "no uninstall wizard";
    ASSERT_TRUE(waitForText(remover, "Remove " + product + " " + version, setupTimeout));
    EXPECT_TRUE(waitForText(remover, "Your tracking history stays", 0ms));
    EXPECT_TRUE(waitForText(remover, historyFolder, 0ms)) << "the uninstaller says where the history is";
    EXPECT_TRUE(showsPicture(remover)) << "the uninstaller's first page shows the picture";
    e2e::click(e2e::waitForControl(remover, wizardNext));
    ASSERT_TRUE(waitForText(remover, "Your tracking history is not in it and stays", setupTimeout));
    e2e::click(e2e::waitForControl(remover, wizardNext));
    ASSERT_TRUE(waitForText(remover, product + " is removed", setupTimeout));
    EXPECT_TRUE(waitForText(remover, historyFolder, 0ms)) << "the last page says where the history is";
    EXPECT_TRUE(showsPicture(remover)) << "the uninstaller's last page shows the picture";
    e2e::click(e2e::waitForControl(remover, wizardNext));
    EXPECT_TRUE(e2e::waitUntilGone(remover, setupTimeout));
    e2e::pollUntil([&] { return !present(paths.uninstaller); }, setupTimeout);
    expectOnlyTheHistoryLeft(historyBefore);
}

TEST_F(installer, SilentInstallPutsProgramShortcutsAndUninstallEntryInPlaceAndUninstallTakesThemAway) {
    const struct {
        const wchar_t* switches;
        bool startsWithWindows;
    } cases[] = {
        {L"/S", false},
        {L"/S /AUTOSTART", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(e2e::narrow(c.switches));
        const std::string historyBefore = historyBytes();
        ASSERT_TRUE(runSetup(c.switches));

        EXPECT_TRUE(present(paths.tracker));
        EXPECT_TRUE(present(paths.companion));
        EXPECT_TRUE(present(paths.uninstaller));
        EXPECT_EQ(fixedFileVersion(paths.tracker), LUMBREL_FILE_VERSION);
        EXPECT_EQ(versionString(paths.tracker, L"ProductVersion"), LUMBREL_PRODUCT_VERSION);
        EXPECT_EQ(shortcutTarget(paths.startMenuShortcut), paths.tracker);
        if (c.startsWithWindows) {
            EXPECT_EQ(shortcutTarget(paths.startupShortcut), paths.tracker);
        } else {
            EXPECT_FALSE(present(paths.startupShortcut));
        }
        // Nobody started the tracker: setup does not, when it did not have to quit it.
        EXPECT_EQ(findTracker(), nullptr);

        const struct {
            const wchar_t* name;
            std::wstring value;
        } strings[] = {
            {L"DisplayName", L"Orvane Lumbrel by Mirt"},
            // The one version people read, as the installer's pages and `lumbrel --version` show it.
            {L"DisplayVersion", LUMBREL_PRODUCT_VERSION},
            {L"Publisher", L"Mirt"},
            {L"InstallLocation", paths.programFolder.wstring()},
            {L"DisplayIcon", paths.tracker.wstring() + L",0"},
            {L"UninstallString", inQuotes(paths.uninstaller)},
            {L"QuietUninstallString", inQuotes(paths.uninstaller) + L" /S"},
        };
        for (const auto& s : strings) {
            EXPECT_EQ(registryString(HKEY_CURRENT_USER, uninstallKey, s.name), s.value) << e2e::narrow(s.name);
        }
        EXPECT_EQ(registryNumber(HKEY_CURRENT_USER, uninstallKey, L"NoModify"), DWORD{1});
        EXPECT_EQ(registryNumber(HKEY_CURRENT_USER, uninstallKey, L"NoRepair"), DWORD{1});
        EXPECT_GT(registryNumber(HKEY_CURRENT_USER, uninstallKey, L"EstimatedSize").value_or(0), DWORD{100});

        ASSERT_TRUE(uninstallQuietly());
        expectOnlyTheHistoryLeft(historyBefore);
    }
}

TEST_F(installer, InstalledTrackerRecordsIntoTheUsersHistoryWhichOutlivesTheUninstall) {
    ASSERT_TRUE(runSetup(L"/S"));
    e2e::process tracker;
    HWND main = nullptr;
    ASSERT_TRUE(startInstalledTracker(tracker, main));
    ASSERT_TRUE(startTracking(main));

    e2e::postCommand(main, ids::quit);
    ASSERT_EQ(e2e::waitForExit(tracker, trackerTimeout), DWORD{0});
    const std::optional<nlohmann::json> ledger = historyNow();
    ASSERT_TRUE(ledger);
    expectSampleThenNewSpans(*ledger);

    const std::string historyBefore = historyBytes();
    ASSERT_TRUE(uninstallQuietly());
    expectOnlyTheHistoryLeft(historyBefore);
}

TEST_F(installer, UpgradeAndUninstallQuitTheRunningTrackerWithItsTimeSaved) {
    ASSERT_TRUE(runSetup(L"/S /AUTOSTART"));
    e2e::process tracker;
    HWND main = nullptr;
    ASSERT_TRUE(startInstalledTracker(tracker, main));
    ASSERT_TRUE(startTracking(main));

    // Installing over the running tracker: it is asked to quit, saves and ends, its files are
    // replaced, and it is started again.
    ASSERT_TRUE(runSetup(L"/S"));
    ASSERT_EQ(e2e::waitForExit(tracker, 0ms), DWORD{0}) << "the tracker ended before setup did, by its own Quit";
    EXPECT_EQ(shortcutTarget(paths.startupShortcut), paths.tracker) << "an upgrade keeps Start with Windows";
    const HWND restarted = e2e::pollUntil(findTracker, trackerTimeout);
    ASSERT_NE(restarted, nullptr) << "setup starts the tracker it had to quit";
    EXPECT_NE(restarted, main);
    const std::optional<nlohmann::json> ledger = historyNow();
    ASSERT_TRUE(ledger);
    expectSampleThenNewSpans(*ledger);

    // Removing it while it runs: the uninstaller quits it too, and nothing is locked.
    const std::string historyBefore = historyBytes();
    ASSERT_TRUE(uninstallQuietly());
    expectOnlyTheHistoryLeft(historyBefore);
}

}  // namespace
}  // namespace lumbrel::install
