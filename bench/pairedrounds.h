#ifndef PAIREDROUNDS_H
#define PAIREDROUNDS_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <time.h>

// Paired rounds: each iteration of a benchmark is one round that times a
// batch of one side's calls and then the same batch of the other's, on the
// CPU time of this thread. A busy machine slows both halves of a round
// alike, so the median of the rounds' ratios holds where the times drift;
// ./dev.sh bench --check compares it with its limit.

inline double threadNanoseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median time of one call of each side, in nanoseconds.
struct PairedTimes
{
    double first = 0;
    double second = 0;
};

// Runs the rounds, `calls` of each side a round, after one untimed call of
// each (so that first-touch costs fall outside), and sets the counters
// "ratio" (second ÷ first, the median round) and "ratio_q1" and "ratio_q3",
// the middle half of the rounds' ratios, to show how steady the run was.
template <typename First, typename Second>
PairedTimes pairedRounds(benchmark::State &state, int calls, First &&first, Second &&second)
{
    first();
    second();
    std::vector<double> firstNs;
    std::vector<double> secondNs;
    std::vector<double> ratios;
    for (auto _ : state) {
        const double start = threadNanoseconds();
        for (int k = 0; k < calls; ++k)
            first();
        const double middle = threadNanoseconds();
        for (int k = 0; k < calls; ++k)
            second();
        const double end = threadNanoseconds();
        firstNs.push_back((middle - start) / calls);
        secondNs.push_back((end - middle) / calls);
        ratios.push_back((end - middle) / (middle - start));
    }
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    state.counters["ratio"] = median(ratios);
    if (!sorted.empty()) {
        state.counters["ratio_q1"] = sorted[sorted.size() / 4];
        state.counters["ratio_q3"] = sorted[(3 * sorted.size()) / 4];
    }
    return { median(firstNs), median(secondNs) };
}

#endif // PAIREDROUNDS_H
