#pragma once
// Standard output or error when it is a console: text goes to it as UTF-16 through
// WriteConsoleW, so every letter shows whatever the console's code page. Redirected to a file
// or a pipe, the same stream gets the UTF-8 bytes unchanged (stdioSink).

#include <windows.h>

#include "companion/console_text.h"
#include "ledger/base/byte_sink.h"

namespace lumbrel {

// The console behind `handle`, or null when it is a file, a pipe or nothing.
HANDLE consoleOf(HANDLE handle);

class consoleSink final : public byteSink {
public:
    explicit consoleSink(HANDLE console) : console_(console) {}
    ~consoleSink() override;
    consoleSink(const consoleSink&) = delete;
    consoleSink& operator=(const consoleSink&) = delete;
    status write(std::string_view bytes) override;

private:
    status put(const std::u16string& text);
    HANDLE console_;  // the process's standard handle: not ours to close
    consoleText text_;
};

}  // namespace lumbrel
