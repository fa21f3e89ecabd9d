#pragma once
// Console reporter that also prints, at the end, each action's time on the small and on the large
// event log and their ratio (from the same run, so a noisy machine affects both alike).

#include <benchmark/benchmark.h>

#include <map>
#include <string>

class PomerVelikostiReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

  private:
    // action -> log size -> milliseconds per iteration
    std::map<std::string, std::map<long long, double>> casy_;
};
