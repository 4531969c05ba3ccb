/*
 * Hands the arguments after the program name, the standard streams and the system clock to
 * runCompanion.
 */
#include <cstdio>

#include "companion/cli.h"
#include "companion/stdio_sink.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    lumbrel::stdioSink out(stdout);
    lumbrel::stdioSink err(stderr);
    lumbrel::systemClock clock;
    return lumbrel::runCompanion(args, out, err, clock, lumbrel::systemFiles());
}
