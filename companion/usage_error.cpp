/*
 * Rewrites a CLI11 parse error in the companion's own words. The caller finds the command with
 * commandIn and hands it to usageError, which lists the commands when there is none. Otherwise the
 * error's exit code picks a sentence, the option's name and value are cut out of CLI11's message,
 * and the option's help description is added. The cutting relies on the wording of those messages,
 * so check it whenever the library is updated.
 */
#include "companion/usage_error.h"

#include <string_view>

namespace lumbrel {

namespace {

// The filter that accepts everything is needed: without one, CLI11 returns just the subcommands it
// has already parsed, which may be none after an error.
std::string commandNames(CLI::App& app) {
    std::string names;
    for (const CLI::App* c : app.get_subcommands([](CLI::App*) { return true; })) {
        names += (names.empty() ? "" : ", ") + c->get_name();
    }
    return names;
}

// The text after `prefix` up to `end` (to the end when `end` is empty), or empty.
std::string between(std::string_view text, std::string_view prefix, std::string_view end) {
    // An empty prefix is found at 0, so the text is taken from its start. The end is looked for
    // only after the prefix; when it does not occur, the whole rest is returned.
    const std::size_t from = text.find(prefix);
    if (from == std::string_view::npos) {
        return {};
    }
    text.remove_prefix(from + prefix.size());
    return std::string(end.empty() ? text : text.substr(0, text.find(end)));
}

// "VIEW (hours, apps or activity)": an option or argument with its help's own description.
std::string described(CLI::App* command, const std::string& name) {
    const CLI::Option* option = command ? command->get_option_no_throw(name) : nullptr;
    if (option == nullptr || option->get_description().empty()) {
        return name;
    }
    return name + " (" + option->get_description() + ")";
}

// The command must not be null here, as the later branches use it unchecked; usageError returns
// before this call when it is.
std::string whatIsWrong(const CLI::ParseError& e, CLI::App* command, const std::vector<std::string>& args) {
    // By the exit code CLI11 gives each kind of error: some name the error after the command.
    const int code = e.get_exit_code();
    const auto is = [code](CLI::ExitCodes kind) { return code == static_cast<int>(kind); };
    const std::string_view text = e.what();
    if (is(CLI::ExitCodes::RequiredError)) {
        const std::string name = between(text, "", " is required");
        return "give " + described(command, name) + ".";
    }
    if (is(CLI::ExitCodes::ExtrasError)) {
        std::string extras = between(text, "expected: ", "");
        if (extras.empty()) {
            // With no list in the message, the last argument stands in for the unexpected one.
            extras = args.empty() ? std::string{} : args.back();
        }
        return "did not expect " + extras + ": this command takes no more than its help shows.";
    }
    const bool validation = is(CLI::ExitCodes::ValidationError);
    // The two kinds put the name in different places. The first sample gives "--period" and
    // "year", the second "--offset" and "x".
    if (validation || is(CLI::ExitCodes::ConversionError)) {
        // "--period: year not in {...}", "Could not convert: --offset = x"
        std::string name = validation ? between(text, "", ": ") : between(text, ": ", " = ");
        std::string value = validation ? between(text, ": ", " not in") : between(text, " = ", "");
        if (name.empty()) {
            return "a value is not one this command takes.";
        }
        const CLI::Option* option = command->get_option_no_throw(name);
        const std::string takes = option ? option->get_description() : std::string{};
        // For --period year this reads: --period cannot be 'year': day, week (from Monday) or
        // month; day when no range is given.
        return name + " cannot be '" + value + "'" + (takes.empty() ? "." : ": " + takes + ".");
    }
    if (is(CLI::ExitCodes::ArgumentMismatch)) {
        const std::string name = between(text, "", ":");
        const CLI::Option* option = command->get_option_no_throw(name);
        const std::string takes = option ? option->get_description() : std::string{};
        return name + " needs a value" + (takes.empty() ? "." : ": " + takes + ".");
    }
    return "the arguments could not be read.";
}

}  // namespace

// The arguments are the outer loop, so the order typed decides which command is found, not the
// order in which commands were added. The app keeps ownership of the result.
CLI::App* commandIn(CLI::App& app, const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        for (CLI::App* c : app.get_subcommands([](CLI::App*) { return true; })) {
            if (c->get_name() == arg) {
                return c;
            }
        }
    }
    return nullptr;
}

std::string usageError(const CLI::ParseError& e, CLI::App& app, CLI::App* command,
                       const std::vector<std::string>& args) {
    if (command == nullptr) {
        std::string first;
        for (const std::string& arg : args) {
            // Options are skipped, so the first plain word is reported as the mistaken command; if
            // there is none, the user is asked to name one.
            if (!arg.starts_with("-")) {
                first = arg;
                break;
            }
        }
        return std::string("lumbrel: ") + (first.empty() ? "name a command" : "'" + first + "' is not a command") +
               "; the commands are " + commandNames(app) + ".\nRun 'lumbrel --help' for what each does.\n";
    }
    const std::string name = command->get_name();
    std::string said = whatIsWrong(e, command, args);
    // The description ends with the sentence's full stop only once.
    if (said.ends_with("..")) {
        // whatIsWrong adds a full stop after the description, which doubles it when the
        // description already has one.
        said.pop_back();
    }
    return "lumbrel " + name + ": " + said + "\nRun 'lumbrel " + name + " --help' for its options.\n";
}

}  // namespace lumbrel
