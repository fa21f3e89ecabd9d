#pragma once
// A fresh host database on a temporary file: every host schema script in name order, then the
// demo factory, run batch by batch through a tsql session whose clock the test sets.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "tsql/tsql.h"

class HostSqlFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs one batch and fails the test with the server's text on an error.
    tsql::BatchResult run(std::string_view batch);
    // The first column of the first row of the batch's last result set.
    tsql::Value scalar(std::string_view batch);
    double number(std::string_view batch);
    std::string text(std::string_view batch);

    tsql::Session& session() { return *session_; }
    const std::filesystem::path& file() const { return file_; }

    // 2026-12-22 10:00 local time, the moment every test starts at.
    static std::chrono::system_clock::time_point startTime();

  private:
    void runScripts(const std::filesystem::path& dir);

    std::filesystem::path file_;
    std::shared_ptr<tsql::ManualClock> clock_;
    std::unique_ptr<tsql::Session> session_;
};
