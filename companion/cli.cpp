#include "companion/cli.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "companion/html_report.h"
#include "ledger/csv.h"
#include "ledger/history_codec.h"
#include "ledger/periods.h"
#include "ledger/reports.h"
#include "ledger/store.h"

namespace lumbrel {

namespace {

constexpr std::string_view usage =
    "usage: lumbrel check HISTORY\n"
    "       lumbrel normalize HISTORY\n"
    "       lumbrel report hours|apps|activity [--period day|week|month] [--offset N] [--at INSTANT] HISTORY\n"
    "       lumbrel export [--period day|week|month] [--offset N] [--at INSTANT] HISTORY\n"
    "       lumbrel html [--period day|week|month] [--offset N] [--at INSTANT] HISTORY\n";

struct periodChoice {
    int kind = dayPeriod;
    std::int64_t offset = 0;
    std::optional<instant> at;
    std::string history;
};

std::optional<int> periodNamed(std::string_view name) {
    if (name == "day") return dayPeriod;
    if (name == "week") return weekPeriod;
    if (name == "month") return monthPeriod;
    return std::nullopt;
}

std::optional<int> viewNamed(std::string_view name) {
    if (name == "hours") return hoursView;
    if (name == "apps") return appUsageView;
    if (name == "activity") return activityView;
    return std::nullopt;
}

std::optional<std::int64_t> integer(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Options from `first` on, then exactly one history path.
std::optional<periodChoice> parsePeriodOptions(const std::vector<std::string>& args, std::size_t first) {
    periodChoice choice;
    std::size_t i = first;
    for (; i + 1 < args.size(); i += 2) {
        const std::string& option = args[i];
        const std::string& value = args[i + 1];
        if (option == "--period") {
            const auto kind = periodNamed(value);
            if (!kind) return std::nullopt;
            choice.kind = *kind;
        } else if (option == "--offset") {
            const auto offset = integer(value);
            if (!offset) return std::nullopt;
            choice.offset = *offset;
        } else if (option == "--at") {
            const auto at = parseRfc3339(value);
            if (!at) return std::nullopt;
            choice.at = toLocal(*at);
        } else {
            break;
        }
    }
    if (i + 1 != args.size()) {
        return std::nullopt;
    }
    choice.history = args[i];
    return choice;
}

std::string localDay(const instant& t) {
    const civil c = civilOf(toLocal(t));
    char text[16];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(c.year),
                  static_cast<long long>(c.month), static_cast<long long>(c.day));
    return text;
}

std::string summary(const ledger& l) {
    std::string line = std::to_string(l.Tasks.size()) + " tasks, " + std::to_string(l.History.size()) + " spans";
    if (!l.History.empty()) {
        instant first = l.History[0].Start;
        instant last = l.History[0].End;
        for (const entry& e : l.History) {
            if (e.Start < first) first = e.Start;
            if (last < e.End) last = e.End;
        }
        line += ", first day " + localDay(first) + ", last day " + localDay(last);
    }
    return line + "\n";
}

}  // namespace

int runCompanion(const std::vector<std::string>& args, byteSink& out, byteSink& err, clockSource& clock,
                 fileOps& files) {
    const auto badArguments = [&] {
        (void)err.write(usage);
        return 2;
    };
    if (args.empty()) {
        return badArguments();
    }
    const std::string& verb = args[0];
    std::optional<int> view;
    std::optional<periodChoice> choice;
    if (verb == "check" || verb == "normalize") {
        if (args.size() != 2) {
            return badArguments();
        }
        choice = periodChoice{};
        choice->history = args[1];
    } else if (verb == "report") {
        if (args.size() < 3 || !(view = viewNamed(args[1]))) {
            return badArguments();
        }
        choice = parsePeriodOptions(args, 2);
    } else if (verb == "export" || verb == "html") {
        choice = parsePeriodOptions(args, 1);
    }
    if (!choice) {
        return badArguments();
    }

    result<ledger> loaded = load(choice->history, files);
    if (!loaded) {
        (void)err.write(loaded.err().text + "\n");
        return 1;
    }
    const ledger& l = loaded.value();
    const instant now = choice->at ? *choice->at : clock.now();

    if (verb == "check") {
        (void)out.write(summary(l));
    } else if (verb == "normalize") {
        (void)out.write(encodeHistory(l));
    } else if (verb == "report") {
        std::string text = joinLines(reportLines(l.entries(), choice->kind, choice->offset, *view, now), "\n");
        (void)out.write(text + "\n");
    } else if (verb == "html") {
        (void)out.write(htmlReport(l, bounds(choice->kind, now, choice->offset), now));
    } else {
        const periodBounds period = bounds(choice->kind, now, choice->offset);
        if (status failed = makeCSV(out, l.entries(), period.start, period.end)) {
            (void)err.write(failed->text + "\n");
            return 1;
        }
    }
    return 0;
}

}  // namespace lumbrel
