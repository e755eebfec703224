// Side-by-side timing for the benchmark programs. Every variant runs once to warm up; then each
// round runs every variant once in a shuffled order, so that drift of the machine (clock, other
// load) falls on all of them alike. A variant keeps one time per round.
#pragma once

#include <algorithm>
#include <chrono>
#include <numeric>
#include <random>
#include <vector>

// Variant: a callable `run` and a `times` vector of doubles. Times are in units of
// `unitsPerSecond` (1e3 for milliseconds; divided by the calls in a run for a time per call).
template <class Variant>
void timeShuffledRounds(std::vector<Variant>& variants, int rounds, unsigned seed, double unitsPerSecond)
{
    for (Variant& variant : variants)
        variant.run();
    std::vector<size_t> order(variants.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::mt19937 shuffle(seed);
    for (int round = 0; round < rounds; ++round) {
        std::shuffle(order.begin(), order.end(), shuffle);
        for (const size_t i : order) {
            const auto start = std::chrono::steady_clock::now();
            variants[i].run();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            variants[i].times.push_back(took.count() * unitsPerSecond);
        }
    }
}

struct BenchSpread {
    double median, fastest, slowest;
};

inline BenchSpread spreadOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}
