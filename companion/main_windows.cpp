#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "companion/cli.h"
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
    lumbrel::stdioSink out(stdout);
    lumbrel::stdioSink err(stderr);
    lumbrel::systemClock clock;
    return lumbrel::runCompanion(args, out, err, clock, lumbrel::systemFiles());
}
