#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include <memory>

#include "companion/cli.h"
#include "companion/console_sink_windows.h"
#include "companion/stdio_sink.h"
#include "ledger/base/dll_search_windows.h"
#include "ledger/text/unicode.h"

// wmain: arguments arrive as UTF-16, so paths with any characters reach the core as UTF-8.
int wmain(int argc, wchar_t** argv) {
    lumbrel::searchDllsInSystem32Only();
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.push_back(lumbrel::utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
    }
    // Binary mode: the history text and the CSV end their lines with LF, not CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // A console shows UTF-16 in any code page; a file or a pipe gets the UTF-8 bytes.
    const auto sinkFor = [](DWORD standard, std::FILE* file) -> std::unique_ptr<lumbrel::byteSink> {
        if (HANDLE console = lumbrel::consoleOf(GetStdHandle(standard))) {
            return std::make_unique<lumbrel::consoleSink>(console);
        }
        return std::make_unique<lumbrel::stdioSink>(file);
    };
    const std::unique_ptr<lumbrel::byteSink> out = sinkFor(STD_OUTPUT_HANDLE, stdout);
    const std::unique_ptr<lumbrel::byteSink> err = sinkFor(STD_ERROR_HANDLE, stderr);
    lumbrel::systemClock clock;
    return lumbrel::runCompanion(args, *out, *err, clock, lumbrel::systemFiles());
}
