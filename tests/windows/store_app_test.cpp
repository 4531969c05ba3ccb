// A Store app in front, on real windows of real processes: the frame belongs to a program named
// ApplicationFrameHost.exe, the app's own window, of another process, is put inside it with
// SetParent as the frame host does, and the probe names the app's process, not the host's.
//
// This test program starts copies of itself under the two names; in each, the helper case below
// makes the process's window and keeps its messages flowing (a window of another process is
// reparented by a message to the thread that owns it).

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ledger/base/win32_handle_windows.h"
#include "shell/probes.h"
#include "shell/win32/platform_windows.h"

namespace lumbrel {
namespace {

namespace fs = std::filesystem;

constexpr const char* roleVariable = "LUMBREL_STORE_ROLE";

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The window a helper makes: a frame with a title bar of its own for the host, a plain top-level
// window for the app.
TEST(StoreAppHelper, MakesItsWindowAndServesItsMessages) {
    const std::string role = variable(roleVariable);
    if (role.empty()) {
        GTEST_SKIP() << "started by StoreApp.* only";
    }
    const HWND window = CreateWindowExW(0, L"STATIC", role == "host" ? L"Calculator" : L"Calculator app",
                                        WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 320, 240, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr) << GetLastError();
    if (role == "host") {
        ASSERT_NE(CreateWindowExW(0, L"STATIC", L"title bar", WS_CHILD | WS_VISIBLE, 0, 0, 320, 30, window, nullptr,
                                  nullptr, nullptr),
                  nullptr);
    }
    // Served until the test ends the process; a minute at most.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < until) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
    }
}

struct helper {
    kernelHandle process;
    DWORD id = 0;
};

// Starts `exe` (a copy of this program) in `role`; terminated when the test ends.
std::optional<helper> startHelper(const fs::path& exe, const wchar_t* role) {
    SetEnvironmentVariableW(L"LUMBREL_STORE_ROLE", role);
    std::wstring commandLine = L"\"" + exe.wstring() + L"\" --gtest_filter=StoreAppHelper.*";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;  // nothing from the helper in this test's log
    PROCESS_INFORMATION started{};
    const BOOL ok = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &started);
    SetEnvironmentVariableW(L"LUMBREL_STORE_ROLE", nullptr);
    if (!ok) {
        return std::nullopt;
    }
    CloseHandle(started.hThread);
    return helper{kernelHandle(started.hProcess), started.dwProcessId};
}

// The top-level window of process `pid`, once it has one (up to 30 s).
HWND windowOf(DWORD pid) {
    struct search {
        DWORD pid;
        HWND found;
    } s{pid, nullptr};
    for (int i = 0; i < 300 && s.found == nullptr; ++i) {
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto* wanted = reinterpret_cast<search*>(data);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner == wanted->pid && IsWindowVisible(window)) {
                    wanted->found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&s));
        if (s.found == nullptr) {
            Sleep(100);
        }
    }
    return s.found;
}

class storeApp : public ::testing::Test {
protected:
    void TearDown() override {
        for (helper* h : {&host_, &app_}) {
            if (h->process) {
                TerminateProcess(h->process.get(), 0);
                WaitForSingleObject(h->process.get(), 10'000);
            }
        }
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    fs::path folder_;
    helper host_;
    helper app_;
};

TEST_F(storeApp, TheProbeNamesTheProcessOfTheWindowInsideTheFrame) {
    wchar_t self[1024];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, 1024), 0u);
    wchar_t temp[MAX_PATH + 1];
    ASSERT_NE(GetTempPathW(MAX_PATH + 1, temp), 0u);
    folder_ = fs::path(temp) / ("lumbrel-store-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(folder_);
    const fs::path hostExe = folder_ / "ApplicationFrameHost.exe";
    const fs::path appExe = folder_ / "CalculatorApp.exe";
    ASSERT_TRUE(CopyFileW(self, hostExe.c_str(), FALSE)) << GetLastError();
    ASSERT_TRUE(CopyFileW(self, appExe.c_str(), FALSE)) << GetLastError();

    std::optional<helper> host = startHelper(hostExe, L"host");
    ASSERT_TRUE(host) << GetLastError();
    host_ = std::move(*host);
    std::optional<helper> app = startHelper(appExe, L"app");
    ASSERT_TRUE(app) << GetLastError();
    app_ = std::move(*app);
    const HWND frame = windowOf(host_.id);
    const HWND core = windowOf(app_.id);
    if (frame == nullptr || core == nullptr) {
        GTEST_SKIP() << "no window could be created: this test needs a display";
    }

    // The frame host takes the app's window in as a child of its frame.
    SetWindowLongPtrW(core, GWL_STYLE, (GetWindowLongPtrW(core, GWL_STYLE) & ~WS_POPUP & ~WS_OVERLAPPEDWINDOW) | WS_CHILD);
    ASSERT_NE(SetParent(core, frame), nullptr) << GetLastError();
    ASSERT_EQ(GetAncestor(core, GA_ROOT), frame);
    SetForegroundWindow(frame);
    win32Desktop os;
    ASSERT_EQ(GetForegroundWindow(), frame) << "the frame could not be brought to the front";

    EXPECT_EQ(foreground(os), "CalculatorApp");
    // Without the app's window inside it, the frame is named by its own process.
    ASSERT_NE(SetParent(core, nullptr), nullptr) << GetLastError();
    SetForegroundWindow(frame);
    ASSERT_EQ(GetForegroundWindow(), frame);
    EXPECT_EQ(foreground(os), "ApplicationFrameHost");
}

}  // namespace
}  // namespace lumbrel
