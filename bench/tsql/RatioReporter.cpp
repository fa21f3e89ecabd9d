#include "RatioReporter.h"

#include <cmath>
#include <cstdio>

namespace tsqlbench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
            double factor = benchmark::GetTimeUnitMultiplier(run.time_unit);
            nanosPerIteration_[run.run_name.function_name] = run.GetAdjustedRealTime() / factor * 1e9;
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::printf("\n%-20s %14s %14s %8s\n", "item", "tsql ns", "direct ns", "ratio");
    double logSum = 0;
    int counted = 0;
    for (const auto& item : items_) {
        auto t = nanosPerIteration_.find("tsql/" + item);
        auto d = nanosPerIteration_.find("direct/" + item);
        if (t == nanosPerIteration_.end() || d == nanosPerIteration_.end() || d->second <= 0) {
            std::printf("%-20s %14s\n", item.c_str(), "(not run)");
            continue;
        }
        double ratio = t->second / d->second;
        logSum += std::log(ratio);
        ++counted;
        std::printf("%-20s %14.0f %14.0f %8.2f\n", item.c_str(), t->second, d->second, ratio);
    }
    if (counted > 0) {
        std::printf("%-20s %14s %14s %8.2f   (geometric mean of the ratios)\n", "overall", "", "",
                    std::exp(logSum / counted));
    }
    auto repeated = nanosPerIteration_.find("tsql/repeated_batch");
    auto fresh = nanosPerIteration_.find("tsql/new_batch_text");
    if (repeated != nanosPerIteration_.end() && fresh != nanosPerIteration_.end() && repeated->second > 0) {
        std::printf("\nbatch text: new %.0f ns, repeated %.0f ns, new/repeated %.2f (what the cache saves)\n",
                    fresh->second, repeated->second, fresh->second / repeated->second);
    }
    std::fflush(stdout);
}

}  // namespace tsqlbench
