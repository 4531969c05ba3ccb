/*
 * Copies what getenv finds, and turns its null for an unset variable into an empty string, since a
 * std::string must not be built from null.
 */
#include <cstdlib>

#include "ledger/environment.h"

namespace lumbrel {

std::string environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

}  // namespace lumbrel
