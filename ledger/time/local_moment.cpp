#include "ledger/time/local_moment.h"

#include "ledger/time/date_text.h"

#include <cstdio>

namespace lumbrel {

namespace {

bool digits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return !text.empty();
}

std::int64_t number(std::string_view text) {
    std::int64_t value = 0;
    for (const char c : text) value = value * 10 + (c - '0');
    return value;
}

bool twoDigits(std::string_view text, std::int64_t& value) {
    if (text.size() != 2 || !digits(text)) {
        return false;
    }
    value = number(text);
    return true;
}

}  // namespace

std::optional<instant> parseLocalDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !digits(text.substr(0, 4)) ||
        !digits(text.substr(5, 2)) || !digits(text.substr(8, 2))) {
        return std::nullopt;
    }
    civil date;
    date.year = number(text.substr(0, 4));
    date.month = number(text.substr(5, 2));
    date.day = number(text.substr(8, 2));
    if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) {
        return std::nullopt;
    }
    // Normalisation would turn February 30 into March 2: a real date comes back unchanged.
    const civil next = civilOf(localInstant({.year = date.year, .month = date.month + 1, .day = 0}));
    if (date.day > next.day) {
        return std::nullopt;
    }
    return localInstant(date);
}

std::optional<instant> parseLocalMoment(std::string_view text) {
    if (text.size() != 16 && text.size() != 19) {
        return std::nullopt;
    }
    if ((text[10] != ' ' && text[10] != 'T') || text[13] != ':' || (text.size() == 19 && text[16] != ':')) {
        return std::nullopt;
    }
    const auto day = parseLocalDate(text.substr(0, 10));
    civil c;
    if (!day || !twoDigits(text.substr(11, 2), c.hour) || !twoDigits(text.substr(14, 2), c.minute) ||
        (text.size() == 19 && !twoDigits(text.substr(17, 2), c.second))) {
        return std::nullopt;
    }
    if (c.hour > 23 || c.minute > 59 || c.second > 59) {
        return std::nullopt;
    }
    const civil date = civilOf(*day);
    c.year = date.year;
    c.month = date.month;
    c.day = date.day;
    return localInstant(c);
}

std::string localMomentText(const instant& t) {
    const civil c = civilOf(toLocal(t));
    char time[32];
    if (c.second == 0) {
        std::snprintf(time, sizeof time, " %02lld:%02lld", static_cast<long long>(c.hour),
                      static_cast<long long>(c.minute));
    } else {
        std::snprintf(time, sizeof time, " %02lld:%02lld:%02lld", static_cast<long long>(c.hour),
                      static_cast<long long>(c.minute), static_cast<long long>(c.second));
    }
    return isoDateText(c) + time;
}

}  // namespace lumbrel
