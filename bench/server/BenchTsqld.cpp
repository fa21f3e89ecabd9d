// bench_tsqld: the same batches embedded (a tsql::Session in this process) and through tsqld over
// TDS with FreeTDS DB-Library as the client, on one machine; prints the ratios at the end.
//
//   bench_tsqld [Google Benchmark options, e.g. --benchmark_min_time=1]
#include <benchmark/benchmark.h>
#include <sybdb.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ServerTestKit.h"
#include "tsql/tsql.h"

namespace {

constexpr const char* kSmallBatch = "SELECT N, N * 2 AS Dvakrat FROM Cislice WHERE N = 7";
constexpr const char* kManyRows =
    "SELECT a.N + 10 * b.N + 100 * c.N + 1000 * d.N + 10000 * e.N AS N, N'řádek' AS Txt "
    "FROM Cislice a, Cislice b, Cislice c, Cislice d, Cislice e";
constexpr int kConnections = 64;
constexpr int kBatchesPerConnection = 200;

tsqld::test::TsqldServer* server = nullptr;

void prepare(tsql::Session& s) {
    s.executeOrThrow("IF OBJECT_ID('Cislice') IS NULL BEGIN CREATE TABLE Cislice(N INT NOT NULL PRIMARY KEY) "
                     "INSERT INTO Cislice VALUES(0),(1),(2),(3),(4),(5),(6),(7),(8),(9) END");
}

// One DB-Library connection to the benchmark's tsqld.
class TdsClient {
  public:
    TdsClient() {
        LOGINREC* login = dblogin();
        DBSETLUSER(login, "sa");
        DBSETLPWD(login, "x");
        DBSETLVERSION(login, DBVERSION_74);
        std::string address = "127.0.0.1:" + std::to_string(server->port());
        db_ = dbopen(login, address.c_str());
        dbloginfree(login);
        if (!db_) {
            throw std::runtime_error("cannot connect to tsqld");
        }
    }
    ~TdsClient() { dbclose(db_); }
    // Runs the batch and reads every row; the number of rows.
    long run(const char* sql) {
        dbcmd(db_, sql);
        if (dbsqlexec(db_) == FAIL) {
            throw std::runtime_error("batch failed");
        }
        long rows = 0;
        RETCODE rc;
        while ((rc = dbresults(db_)) != NO_MORE_RESULTS) {
            if (rc == FAIL) {
                throw std::runtime_error("results failed");
            }
            while (dbnextrow(db_) != NO_MORE_ROWS) {
                ++rows;
            }
        }
        return rows;
    }

  private:
    DBPROCESS* db_ = nullptr;
};

long runEmbedded(tsql::Session& s, const char* sql) {
    long rows = 0;
    for (const auto* rs : s.execute(sql).resultSets()) {
        rows += static_cast<long>(rs->rows.size());
    }
    return rows;
}

std::unique_ptr<tsql::Session> embeddedSession() {
    return std::make_unique<tsql::Session>(server->databasePath());
}

void BM_SmallBatch_Embedded(benchmark::State& state) {
    auto s = embeddedSession();
    for (auto _ : state) {
        benchmark::DoNotOptimize(runEmbedded(*s, kSmallBatch));
    }
}

void BM_SmallBatch_Tds(benchmark::State& state) {
    TdsClient c;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.run(kSmallBatch));
    }
}

void BM_Rows100k_Embedded(benchmark::State& state) {
    auto s = embeddedSession();
    for (auto _ : state) {
        if (runEmbedded(*s, kManyRows) != 100000) {
            state.SkipWithError("wrong row count");
        }
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}

void BM_Rows100k_Tds(benchmark::State& state) {
    TdsClient c;
    for (auto _ : state) {
        if (c.run(kManyRows) != 100000) {
            state.SkipWithError("wrong row count");
        }
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}

// 64 sessions, each on its own thread running the small batch in a loop; the wall time of all.
template <typename Connect>
void concurrent(benchmark::State& state, Connect connect) {
    for (auto _ : state) {
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::chrono::steady_clock::time_point started;
        std::vector<std::thread> threads;
        for (int i = 0; i < kConnections; ++i) {
            threads.emplace_back([&] {
                auto run = connect();
                ++ready;
                while (!go) {
                    std::this_thread::yield();
                }
                for (int k = 0; k < kBatchesPerConnection; ++k) {
                    run(kSmallBatch);
                }
            });
        }
        while (ready < kConnections) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        started = std::chrono::steady_clock::now();
        go = true;
        for (auto& t : threads) {
            t.join();
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    state.SetItemsProcessed(state.iterations() * kConnections * kBatchesPerConnection);
}

void BM_Concurrent64_Embedded(benchmark::State& state) {
    concurrent(state, [] {
        auto s = std::shared_ptr<tsql::Session>(embeddedSession());
        return [s](const char* sql) { runEmbedded(*s, sql); };
    });
}

void BM_Concurrent64_Tds(benchmark::State& state) {
    concurrent(state, [] {
        auto c = std::make_shared<TdsClient>();
        return [c](const char* sql) { c->run(sql); };
    });
}

BENCHMARK(BM_SmallBatch_Embedded);
BENCHMARK(BM_SmallBatch_Tds);
BENCHMARK(BM_Rows100k_Embedded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rows100k_Tds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Concurrent64_Embedded)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Concurrent64_Tds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints, after the table, each TDS figure over its embedded twin.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                seconds_[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-16s %14s %14s %8s\n", "work", "embedded", "over TDS", "TDS/emb");
        for (const char* name : {"SmallBatch", "Rows100k", "Concurrent64"}) {
            double e = seconds_["BM_" + std::string(name) + "_Embedded"];
            double t = seconds_["BM_" + std::string(name) + "_Tds"];
            if (e > 0 && t > 0) {
                std::printf("%-16s %12.1f us %12.1f us %8.2f\n", name, e * 1e6, t * 1e6, t / e);
            }
        }
        double e = seconds_["BM_Concurrent64_Embedded"];
        double t = seconds_["BM_Concurrent64_Tds"];
        if (e > 0 && t > 0) {
            double batches = kConnections * kBatchesPerConnection;
            std::printf("64 connections: %.0f batches/s embedded, %.0f batches/s over TDS\n", batches / e,
                        batches / t);
        }
        std::fflush(stdout);
    }

  private:
    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    dbinit();
    tsqld::test::TsqldServer tsqld;
    server = &tsqld;
    {
        tsql::Session s(tsqld.databasePath());
        prepare(s);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    server = nullptr;
    dbexit();
    return 0;
}
