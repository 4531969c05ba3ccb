// The Windows store killed in the middle of saving a large history, at random moments: this test
// program starts itself as a saver that saves again and again, and terminates it. After every
// kill the file holds, byte for byte, a ledger that a whole save wrote, never an older one than
// before the kill.
//
// LUMBREL_KILLS sets the number of kills (a small sample by default: each kill starts a process).
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>

#include "ledger/history/store.h"
#include "ledger/text/unicode.h"
#include "ledger/base/win32_handle_windows.h"

namespace lumbrel {
namespace {

namespace fs = std::filesystem;

constexpr int defaultKills = 30;
constexpr int historySpans = 20'000;
constexpr std::int64_t march4 = 1741046400;  // 2025-03-04T00:00:00Z

// A large history; each generation has its own next task id, so the file tells which save wrote it.
ledger largeHistory(std::int64_t generation) {
    ledger l;
    for (int i = 0; i < historySpans; ++i) {
        entry e;
        e.Start = instant::utc(march4 + std::int64_t{i} * 60);
        e.End = e.Start + std::chrono::seconds(59);
        e.App = i % 3 ? "code" : "browser";
        e.Kind = i % 5 ? kind::active : kind::idle;
        l.History.push_back(e);
    }
    l.NextTaskID = generation;
    return l;
}

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::wstring wideOf(const std::string& utf8) {
    const std::u16string units = utf8ToUtf16(utf8);
    return std::wstring(units.begin(), units.end());
}

std::string contentOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The saver: runs only when the campaign starts this program with LUMBREL_SAVER_PATH set.
TEST(KillCampaign, Saver) {
    const std::string path = variable("LUMBREL_SAVER_PATH");
    if (path.empty()) {
        GTEST_SKIP() << "started by the campaign only";
    }
    ledger l = largeHistory(std::atoll(variable("LUMBREL_SAVER_FROM").c_str()));
    historyEncoder encoder;
    for (;; ++l.NextTaskID) {
        // A failure (the campaign reading the file at that moment) is tried again with the next one.
        (void)save(l, path, encoder);
    }
}

// The generation whose ledger the text is, byte for byte; none for any other text.
std::optional<std::int64_t> generationOf(const std::string& text, historyEncoder& encoder) {
    const std::string key = "\"NextTaskID\":";
    const std::size_t at = text.rfind(key);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const std::int64_t generation = std::atoll(text.c_str() + at + key.size());
    ledger l = largeHistory(generation);
    if (encoder.encode(l) != text) {
        return std::nullopt;
    }
    return generation;
}

ULONGLONG lastWriteOf(const fs::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        return 0;
    }
    return (ULONGLONG{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
}

TEST(KillCampaign, AKilledSaveLeavesAWholeLedger) {
    if (!variable("LUMBREL_SAVER_PATH").empty()) {
        GTEST_SKIP();
    }
    const std::string killsText = variable("LUMBREL_KILLS");
    const int kills = killsText.empty() ? defaultKills : std::max(1, std::atoi(killsText.c_str()));
    wchar_t temp[MAX_PATH + 1];
    ASSERT_NE(GetTempPathW(MAX_PATH + 1, temp), 0u);
    const fs::path folder = fs::path(temp) / ("lumbrel-kills-" + std::to_string(randomName()));
    fs::create_directories(folder);
    const fs::path path = folder / "history.json";
    const std::string pathText = utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(path.c_str())));
    ASSERT_TRUE(save(largeHistory(0), pathText).ok());
    wchar_t self[1024];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, 1024), 0u);

    historyEncoder encoder;
    std::mt19937 random(20261215);
    std::uniform_int_distribution<DWORD> moment(0, 120);  // milliseconds; a save here takes tens
    std::int64_t current = 0;
    int damaged = 0;
    int leftovers = 0;
    int done = 0;
    for (int kill = 0; kill < kills; ++kill) {
        SetEnvironmentVariableW(L"LUMBREL_SAVER_PATH", wideOf(pathText).c_str());
        SetEnvironmentVariableW(L"LUMBREL_SAVER_FROM", std::to_wstring(current + 1).c_str());
        std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --gtest_filter=KillCampaign.Saver";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;  // no output from the saver in this test's log
        PROCESS_INFORMATION started{};
        const BOOL ok = CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                       &startup, &started);
        SetEnvironmentVariableW(L"LUMBREL_SAVER_PATH", nullptr);
        ASSERT_TRUE(ok) << GetLastError();
        const kernelHandle process(started.hProcess);
        const kernelHandle thread(started.hThread);

        // Once its first save has landed, the saver is saving all the time.
        const ULONGLONG before = lastWriteOf(path);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (lastWriteOf(path) == before && std::chrono::steady_clock::now() < deadline) {
            Sleep(1);
        }
        Sleep(moment(random));
        ASSERT_TRUE(TerminateProcess(process.get(), 9));
        ASSERT_EQ(WaitForSingleObject(process.get(), 30'000), WAIT_OBJECT_0);
        ++done;

        const std::optional<std::int64_t> generation = generationOf(contentOf(path), encoder);
        if (!generation || *generation < current) {
            ++damaged;
            ADD_FAILURE() << "kill " << kill << ": the file is not a whole ledger of generation " << current
                          << " or later";
            break;
        }
        current = *generation;
        for (const auto& item : fs::directory_iterator(folder)) {
            if (item.path().filename() != "history.json") {
                ++leftovers;
                fs::remove(item.path());
            }
        }
    }
    std::printf("kill campaign under Windows: %d kills, %d damaged files, %d temporary files left, %lld saves\n",
                done, damaged, leftovers, static_cast<long long>(current));
    EXPECT_EQ(damaged, 0);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace lumbrel
