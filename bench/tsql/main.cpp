// bench_tsql: the same small workload through tsql and directly on SQLite; prints the ratios.
//
//   bench_tsql [Google Benchmark options, e.g. --benchmark_min_time=0.5]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DirectWorkload.h"
#include "RatioReporter.h"
#include "TsqlWorkload.h"

namespace fs = std::filesystem;
using tsqlbench::DirectWorkload;
using tsqlbench::TsqlWorkload;
using tsqlbench::Workload;

namespace {

constexpr int kKey = 500;

// One database file per implementation for the whole run, removed at exit.
class Databases {
  public:
    Databases() : dir_(fs::temp_directory_path() / ("bench_tsql." + std::to_string(getpid()))) {
        fs::create_directories(dir_);
    }
    ~Databases() {
        tsql_.reset();
        direct_.reset();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    TsqlWorkload& tsql() {
        if (!tsql_) {
            tsql_ = std::make_unique<TsqlWorkload>((dir_ / "tsql.db").string());
        }
        return *tsql_;
    }
    DirectWorkload& direct() {
        if (!direct_) {
            direct_ = std::make_unique<DirectWorkload>((dir_ / "direct.db").string());
        }
        return *direct_;
    }

  private:
    fs::path dir_;
    std::unique_ptr<TsqlWorkload> tsql_;
    std::unique_ptr<DirectWorkload> direct_;
};

Databases* databases = nullptr;

template <typename Operation>
void registerPair(const std::string& item, Operation op) {
    benchmark::RegisterBenchmark(("tsql/" + item).c_str(), [op](benchmark::State& state) {
        Workload& w = databases->tsql();
        for (auto _ : state) {
            op(w);
        }
    });
    benchmark::RegisterBenchmark(("direct/" + item).c_str(), [op](benchmark::State& state) {
        Workload& w = databases->direct();
        for (auto _ : state) {
            op(w);
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    Databases dbs;
    databases = &dbs;
    const std::vector<std::string> items = {"insert", "cursor", "exec_output", "update_join",
                                            "select_by_key"};
    registerPair(items[0], [](Workload& w) { w.insertRow(); });
    registerPair(items[1], [](Workload& w) { benchmark::DoNotOptimize(w.cursorSum()); });
    registerPair(items[2], [](Workload& w) { benchmark::DoNotOptimize(w.procedureOutput(kKey)); });
    registerPair(items[3], [](Workload& w) { w.updateWithJoin(); });
    registerPair(items[4], [](Workload& w) { benchmark::DoNotOptimize(w.selectByKey(kKey)); });
    benchmark::RegisterBenchmark("tsql/repeated_batch", [](benchmark::State& state) {
        for (auto _ : state) {
            databases->tsql().repeatedBatch();
        }
    });
    benchmark::RegisterBenchmark("tsql/new_batch_text", [](benchmark::State& state) {
        static long serial = 0;
        for (auto _ : state) {
            databases->tsql().distinctBatch(++serial);
        }
    });

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    tsqlbench::RatioReporter reporter(items);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
