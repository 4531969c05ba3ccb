#pragma once
// What an installation leaves on the machine, read the way Windows reads it: the user's known
// folders, shortcut targets, registry values, version records, and programs run to their end.

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

#include "ledger/base/result.h"
#include "tests/e2e/driver/poll.h"

namespace lumbrel::install {

using e2e::milliseconds;

struct knownFolders {
    std::filesystem::path localAppData;
    std::filesystem::path startMenuPrograms;
    std::filesystem::path startup;
};
knownFolders userFolders();

// The file a shortcut (.lnk) starts; none when it cannot be read.
std::optional<std::filesystem::path> shortcutTarget(const std::filesystem::path& shortcut);

bool registryKeyExists(HKEY root, const std::wstring& key);
std::optional<std::wstring> registryString(HKEY root, const std::wstring& key, const std::wstring& name);
std::optional<DWORD> registryNumber(HKEY root, const std::wstring& key, const std::wstring& name);
// Removes the key with everything under it; a missing key is no error.
void removeRegistryKey(HKEY root, const std::wstring& key);

// A string of the version record's first string table, e.g. "ProductVersion"; none when missing.
std::optional<std::wstring> versionString(const std::filesystem::path& exe, const std::wstring& name);
// The fixed file version as "major.minor.build.revision".
std::optional<std::wstring> fixedFileVersion(const std::filesystem::path& exe);

// Runs `commandLine` and waits until it and every process it started have ended, as a job
// object counts them: an uninstaller hands over to a copy of itself and returns at once.
// Gives the exit code of the first process, or an error when it could not start or did not
// end in time.
lumbrel::result<DWORD> runToTheEnd(const std::wstring& commandLine, milliseconds timeout);
// Runs `commandLine` with its standard output going to a file, waits for it, and gives what it
// wrote there.
lumbrel::result<std::string> outputOf(const std::wstring& commandLine, milliseconds timeout);
// Runs `commandLine` and waits for that process alone; what it starts may go on running.
lumbrel::result<DWORD> runAndWait(const std::wstring& commandLine, milliseconds timeout);

}  // namespace lumbrel::install
