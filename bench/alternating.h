#pragma once

#include <chrono>
#include <functional>
#include <utility>

// Times two loops that take turns in blocks, so that drift on a shared machine hits both alike.
// Each goes first in half of the blocks, so neither inherits the other's leftovers (sockets
// closing, caches) more often. runBlock(first) runs one block of the first loop, likewise second.
// Returns the total time of each loop.
inline std::pair<std::chrono::steady_clock::duration, std::chrono::steady_clock::duration>
TimeAlternating(int blocks, const std::function<void()> &first, const std::function<void()> &second)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration firstTime{};
    Clock::duration secondTime{};
    const auto timed = [](const std::function<void()> &run, Clock::duration &total) {
        const auto start = Clock::now();
        run();
        total += Clock::now() - start;
    };
    for (int block = 0; block < blocks; ++block) {
        if (block % 2 == 0) {
            timed(first, firstTime);
            timed(second, secondTime);
        } else {
            timed(second, secondTime);
            timed(first, firstTime);
        }
    }
    return {firstTime, secondTime};
}
