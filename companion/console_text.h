#pragma once
// Text for a console, which takes UTF-16 whatever its code page: output arrives as UTF-8 in
// pieces that may end inside a character, so such a cut character waits for its other bytes.

#include <string>
#include <string_view>

namespace lumbrel {

class consoleText {
public:
    // UTF-16 of every whole character received so far and not yet given out.
    std::u16string take(std::string_view utf8);
    // UTF-16 of what is left: a character that never got its other bytes is replaced.
    std::u16string finish();

private:
    std::string pending_;
};

}  // namespace lumbrel
