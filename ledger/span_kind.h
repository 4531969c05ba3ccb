#pragma once
// What a span records: work at the computer, idle time, time away, or a pause. Written as text
// only by the history file, the CSV and the screen.

#include <cstdint>
#include <ostream>
#include <string_view>

namespace lumbrel {

// `none` is a span read without a kind (empty text). Values beyond the named ones stand for other
// texts read from a history file, kept so that the file is written back exactly as it was read
// (see kindOf).
enum class spanKind : std::uint32_t { none, active, idle, away, paused };

namespace kind {
inline constexpr spanKind active = spanKind::active;
inline constexpr spanKind idle = spanKind::idle;
inline constexpr spanKind away = spanKind::away;
inline constexpr spanKind paused = spanKind::paused;
}  // namespace kind

// "", "Active", "Idle", "Away", "Paused", or the text a file gave.
std::string_view kindText(spanKind k);
// The kind written as `text`; the same text always gives the same value.
spanKind kindOf(std::string_view text);

inline std::ostream& operator<<(std::ostream& out, spanKind k) { return out << kindText(k); }

}  // namespace lumbrel
