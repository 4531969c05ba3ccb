/*
 * Captures a window and saves the picture, reporting failures to the running test.
 */
#include "tests/e2e/pictures.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/driver/text.h"
#include "tests/e2e/tracker.h"

namespace lumbrel::e2e {

std::optional<image> keepPicture(HWND window, const wchar_t* name) {
    lumbrel::result<image> picture = captureSettled(window);
    if (!picture) {
        ADD_FAILURE() << narrow(name) << ": " << picture.err().text;
        return std::nullopt;
    }
    // A failure here is not reported by itself; the save below needs the folder.
    std::error_code ignored;
    std::filesystem::create_directories(artifactsFolder(), ignored);
    // EXPECT lets the caller have the picture even when saving failed.
    EXPECT_TRUE(saveBitmap(picture.value(), artifactsFolder() / name).ok()) << narrow(name);
    return std::move(picture).value();
}

}  // namespace lumbrel::e2e
