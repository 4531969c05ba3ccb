#pragma once
// Text from the history placed into an HTML page. Names in a history are whatever the user typed
// or the system reported (any bytes, markup included), so every one goes through htmlText.

#include <cstddef>
#include <string>
#include <string_view>

namespace lumbrel {

// Safe in element content and in double- or single-quoted attribute values: & < > " ' become
// character references; invalid UTF-8 bytes and control characters other than tab, line feed
// and carriage return become U+FFFD, so the page is valid UTF-8 whatever the history holds.
std::string htmlText(std::string_view utf8);

// At most `limit` code points: longer text is cut to limit - 1 code points and an ellipsis.
// Works on code points, so a cut never splits a character's bytes.
std::string shortened(std::string_view utf8, std::size_t limit);

}  // namespace lumbrel
