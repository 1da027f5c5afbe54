#pragma once

// The one line every benchmark program ends with, so that scripts/bench can
// gather the figures of different programs into one table:
//   FIGURE<TAB>name<TAB>value<TAB>unit<TAB>goal<TAB>holds|fails
#include <algorithm>
#include <cstdio>
#include <vector>

namespace qvb::bench {

enum class Goal { Below, AtLeast };

// Reports the figure and returns the program's exit code: 0 when the goal holds.
inline int ReportFigure(const char* name, double value, const char* unit, Goal goal, double limit) {
    const bool holds = goal == Goal::Below ? value < limit : value >= limit;
    std::printf("FIGURE\t%s\t%.3f\t%s\t%s %g %s\t%s\n", name, value, unit,
                goal == Goal::Below ? "<" : ">=", limit, unit, holds ? "holds" : "fails");
    std::fflush(stdout);
    return holds ? 0 : 1;
}

// A figure without a goal, printed beside the others for the reader.
inline void ReportInfo(const char* name, double value, const char* unit) {
    std::printf("FIGURE\t%s\t%.3f\t%s\t-\tinfo\n", name, value, unit);
    std::fflush(stdout);
}

// The median is what the goals are judged on: one slow run on a shared
// machine must not decide a figure.
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace qvb::bench
