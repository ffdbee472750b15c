#pragma once

// What every fuzz target defines: one run over one input. libFuzzer calls it in a campaign
// (scripts/fuzz); replaymain.cpp calls it for each corpus file in the test suite.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

// A property that must hold for every input failed: say which and stop, so that libFuzzer
// keeps the input as a crash and the replay fails.
[[noreturn]] inline void fuzzPropertyFailed(const char *what, const char *detail = "")
{
    std::fprintf(stderr, "fuzz property failed: %s %s\n", what, detail);
    std::fflush(stderr);
    std::abort();
}
