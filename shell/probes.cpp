#include "shell/probes.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "ledger/text/unicode.h"

namespace lumbrel {

namespace {

// "C:\Tools\setup.x64.exe" gives "setup.x64"; "README" stays whole; ".exe" gives "".
std::string imageBaseName(std::string_view path) {
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) {
        path.remove_suffix(1);
    }
    const std::size_t separator = path.find_last_of("\\/");
    std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        name = name.substr(0, dot);
    }
    return std::string(name);
}

}  // namespace

idleReading idleTime(desktop& os) {
    std::uint32_t lastInput = 0;
    const bool ok = os.lastInputTick(lastInput);
    // The last-input tick is 32 bits wide and wraps every 49.7 days; subtracting modulo 2^32 gives
    // the true distance across a wrap.
    const auto nowTick = static_cast<std::uint32_t>(os.tickCount64());
    const std::uint32_t milliseconds = nowTick - lastInput;
    return idleReading{std::chrono::milliseconds(milliseconds), ok};
}

namespace {

// The name of the application of process `pid`, by its image.
std::string applicationOf(desktop& os, std::uint32_t pid) {
    if (pid == os.currentProcessId()) {
        return "Orvane Lumbrel";
    }
    const processImage image = os.processImagePath(pid);
    if (image.result != processImage::outcome::ok) {
        return "Application (PID " + std::to_string(pid) + ")";
    }
    return imageBaseName(utf16ToUtf8(image.path));
}

// Store (UWP) apps draw inside a frame window of ApplicationFrameHost.exe, whatever the app: the
// app itself is the process of the frame's hosted child window, the first descendant that belongs
// to another process. None while there is no such child (a frame still opening or suspended).
std::optional<std::uint32_t> hostedProcess(desktop& os, windowHandle frame, std::uint32_t framePid) {
    for (const windowHandle child : os.childWindows(frame)) {
        const std::uint32_t pid = os.windowProcessId(child);
        if (pid != 0 && pid != framePid) {
            return pid;
        }
    }
    return std::nullopt;
}

// Windows compares the names of files, and so of the programs they hold, without regard to the
// case of their letters; the host's name is plain ASCII.
bool isFrameHost(std::string_view name) {
    constexpr std::string_view host = "applicationframehost";
    return name.size() == host.size() && std::equal(name.begin(), name.end(), host.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
}

}  // namespace

std::string foreground(desktop& os) {
    const windowHandle front = os.foregroundWindow();
    if (!front) {
        return {};
    }
    const std::uint32_t pid = os.windowProcessId(front);
    if (pid == 0) {
        return {};
    }
    std::string name = applicationOf(os, pid);
    if (isFrameHost(name)) {
        if (const std::optional<std::uint32_t> hosted = hostedProcess(os, front, pid)) {
            return applicationOf(os, *hosted);
        }
    }
    return name;
}

}  // namespace lumbrel
