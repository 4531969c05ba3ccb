#pragma once
// Starting the program under test and watching it end.

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ledger/base/result.h"
#include "tests/e2e/driver/owned.h"
#include "tests/e2e/driver/poll.h"

namespace lumbrel::e2e {

// A process the driver started never outlives its owner: one still running at the end is terminated.
struct process {
    process() = default;
    process(ownedHandle h, DWORD processId) : handle(std::move(h)), id(processId) {}
    process(process&&) = default;
    process& operator=(process&&) = default;
    ~process();

    ownedHandle handle;
    DWORD id = 0;
};

struct environmentVariable {
    std::wstring name;
    std::wstring value;
};

// Starts `exe` with the driver's own environment, in which the variables given replace those of
// the same name, compared without regard to case as Windows does. `arguments` follow the quoted
// executable on the command line as they are.
lumbrel::result<process> launch(const std::wstring& exe, const std::vector<environmentVariable>& variables,
                                const std::wstring& arguments = {});

// Runs `exe` with the driver's environment and `arguments`, its standard output going to a new
// file `output`, and waits for it to end: its exit code, or an error when it could not start or
// still ran at the deadline.
lumbrel::result<DWORD> runToFile(const std::wstring& exe, const std::wstring& arguments,
                                 const std::filesystem::path& output);

// The exit code once the process has ended; none while it still runs at the deadline.
std::optional<DWORD> waitForExit(const process& p, milliseconds timeout = defaultTimeout);

bool isRunning(const process& p);

// The last resort of a clean-up: the program gets no message and saves nothing.
void terminate(const process& p);

}  // namespace lumbrel::e2e
