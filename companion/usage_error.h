#pragma once
// What the companion says when its arguments cannot be read: "lumbrel COMMAND: " and what is
// wrong in the words of the command's own help, then where that help is. The parser's own
// wording never reaches the user.

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace lumbrel {

// The command named in `args` (the first argument that names one), or null.
CLI::App* commandIn(CLI::App& app, const std::vector<std::string>& args);

// The whole message, one or more lines ending with a line end. `command` may be null.
std::string usageError(const CLI::ParseError& e, CLI::App& app, CLI::App* command,
                       const std::vector<std::string>& args);

}  // namespace lumbrel
