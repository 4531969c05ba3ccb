#pragma once
// What the companion says when a history cannot be loaded: "lumbrel COMMAND: ", what is wrong
// with the file in words about files and folders, and what to do about it. The reader's and the
// system's own wording is kept only where it says where a file is damaged.

#include <string>
#include <string_view>

#include "ledger/base/result.h"

namespace lumbrel {

// What is known of the path apart from the error.
struct pathFacts {
    bool folder = false;  // it names a folder
    bool empty = false;   // it names a file of no bytes
};
pathFacts factsOf(const std::string& path);

std::string loadFailure(std::string_view command, const std::string& path, const error& e, const pathFacts& facts);

}  // namespace lumbrel
