#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "companion/user_history.h"
#include "ledger/history/store.h"

namespace lumbrel {

std::optional<std::string> userHistoryPath() {
    const char* local = std::getenv("LOCALAPPDATA");
    const char* roaming = std::getenv("AppData");
    std::optional<std::string> path = historyPath(local ? local : "", roaming ? roaming : "");
    // The tracker's path is a Windows one; here the folders are separated by slashes.
    if (path) {
        std::replace(path->begin(), path->end(), '\\', '/');
    }
    return path;
}

bool accessDenied(const error& e) {
    return e.code == EACCES || e.code == EPERM;
}

}  // namespace lumbrel
