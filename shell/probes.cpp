#include "shell/probes.h"

#include <cstdint>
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

std::string foreground(desktop& os) {
    const windowHandle front = os.foregroundWindow();
    if (!front) {
        return {};
    }
    const std::uint32_t pid = os.windowProcessId(front);
    if (pid == 0) {
        return {};
    }
    if (pid == os.currentProcessId()) {
        return "Orvane Lumbrel";
    }
    const processImage image = os.processImagePath(pid);
    if (image.result != processImage::outcome::ok) {
        return "Application (PID " + std::to_string(pid) + ")";
    }
    return imageBaseName(utf16ToUtf8(image.path));
}

}  // namespace lumbrel
