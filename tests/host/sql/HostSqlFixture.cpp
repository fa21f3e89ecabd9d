#include "HostSqlFixture.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::filesystem::path> scriptsOf(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> scripts;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".sql")
            scripts.push_back(entry.path());
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

}  // namespace

std::chrono::system_clock::time_point HostSqlFixture::startTime() {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 22;
    local.tm_hour = 10;
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

void HostSqlFixture::SetUp() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    file_ = std::filesystem::temp_directory_path() /
            (std::string("host_sql_") + std::to_string(::getpid()) + "_" + test->test_suite_name() + "_" +
             test->name() + ".db");
    std::filesystem::remove(file_);
    clock_ = std::make_shared<tsql::ManualClock>(startTime());
    tsql::SessionOptions options;
    options.clock = clock_;
    session_ = std::make_unique<tsql::Session>(file_.string(), options);
    runScripts(std::filesystem::path(HOST_SQL_DIR) / "schema");
    if (HasFatalFailure())
        return;
    runScripts(std::filesystem::path(HOST_SQL_DIR) / "demo");
}

void HostSqlFixture::TearDown() {
    session_.reset();
    std::filesystem::remove(file_);
    std::filesystem::remove(file_.string() + "-wal");
    std::filesystem::remove(file_.string() + "-shm");
}

void HostSqlFixture::runScripts(const std::filesystem::path& dir) {
    for (const auto& script : scriptsOf(dir)) {
        for (const auto& batch : tsql::splitBatches(readFile(script))) {
            const auto result = session_->execute(batch.text);
            if (const auto* error = result.firstError())
                FAIL() << script.filename().string() << ", batch at line " << batch.firstLine << ": "
                       << error->text;
        }
    }
}

tsql::BatchResult HostSqlFixture::run(std::string_view batch) {
    auto result = session_->execute(batch);
    if (const auto* error = result.firstError())
        ADD_FAILURE() << error->text << "\nin: " << batch;
    return result;
}

tsql::Value HostSqlFixture::scalar(std::string_view batch) {
    const auto result = run(batch);
    const auto sets = result.resultSets();
    if (sets.empty() || sets.back()->rows.empty() || sets.back()->rows.front().empty()) {
        ADD_FAILURE() << "no value from: " << batch;
        return tsql::Value::null();
    }
    return sets.back()->rows.front().front();
}

double HostSqlFixture::number(std::string_view batch) {
    const auto value = scalar(batch);
    if (value.isInteger())
        return static_cast<double>(value.asInteger());
    if (value.isDouble() || value.isDecimal())
        return value.asNumber();
    ADD_FAILURE() << "not a number: " << tsql::renderValue(value) << " from: " << batch;
    return 0;
}

std::string HostSqlFixture::text(std::string_view batch) {
    const auto value = scalar(batch);
    return value.isNull() ? std::string("NULL") : tsql::renderValue(value);
}
