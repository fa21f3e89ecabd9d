#include "DataFileRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "ErrorPattern.h"
#include "Transcript.h"

namespace tsqltest {
namespace {

// Short, so that a session that waits for another one's lock fails its record quickly.
constexpr int kBusyTimeoutMs = 2000;

std::vector<std::string> textsOf(const std::vector<TranscriptLine>& lines) {
    std::vector<std::string> texts;
    for (const auto& l : lines) {
        texts.push_back(l.text);
    }
    return texts;
}

// "YYYY-MM-DD HH:MM:SS[.fff]" as wall-clock time; the runner's process runs in UTC.
std::chrono::system_clock::time_point parseClock(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char fraction[16] = "";
    int n = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d.%15[0-9]", &y, &mo, &d, &h, &mi, &s, fraction);
    if (n < 3) {
        throw std::runtime_error("bad clock '" + text + "', expected YYYY-MM-DD HH:MM:SS[.fff]");
    }
    std::string millis = (std::string(fraction) + "000").substr(0, 3);
    using namespace std::chrono;
    sys_days day =
        year_month_day{year{y}, month{static_cast<unsigned>(mo)}, std::chrono::day{static_cast<unsigned>(d)}};
    return time_point_cast<system_clock::duration>(day + hours{h} + minutes{mi} + seconds{s} +
                                                   milliseconds{std::stoi(millis)});
}

}  // namespace

DataFileRunner::DataFileRunner(std::string databasePath, std::ostream& report)
    : databasePath_(std::move(databasePath)), report_(report) {}

int DataFileRunner::run(const DataFile& file) {
    fileName_ = file.name();
    int failed = 0;
    for (const Record& r : file.records()) {
        bool ok = false;
        try {
            ok = runRecord(r);
        } catch (const std::exception& e) {
            fail(r, std::string("exception: ") + e.what());
        }
        failed += ok ? 0 : 1;
    }
    return failed;
}

bool DataFileRunner::runRecord(const Record& r) {
    switch (r.kind) {
        case RecordKind::Clock:
            setClock(r);
            return true;
        case RecordKind::Session:
            currentName_ = r.argument;
            return true;
        case RecordKind::Login:
            logins_[currentName_] = r.argument;
            current().setLoginName(r.argument);
            return true;
        case RecordKind::Reconnect:
            sessions_.erase(currentName_);
            return true;
        default:
            break;
    }
    tsql::BatchResult result = current().execute(r.sql);
    switch (r.kind) {
        case RecordKind::StatementOk:
            return checkStatementOk(r, result);
        case RecordKind::StatementError:
            return checkStatementError(r, result);
        case RecordKind::Query:
            return checkQuery(r, result);
        default:
            return checkBatch(r, result);
    }
}

bool DataFileRunner::checkStatementOk(const Record& r, const tsql::BatchResult& result) {
    if (r.hasExpected) {
        fail(r, "'statement ok' takes no expected lines; use 'query' or 'batch'");
        return false;
    }
    if (result.hasError()) {
        fail(r, "expected success", textsOf(Transcript::of(result, false)));
        return false;
    }
    return true;
}

bool DataFileRunner::checkStatementError(const Record& r, const tsql::BatchResult& result) {
    ErrorPattern pattern = ErrorPattern::parse(r.argument);
    if (r.expected.size() > 1) {
        fail(r, "an expected error text is one line (write line breaks as \\r or \\n)");
        return false;
    }
    if (r.hasExpected && r.expected.empty()) {
        fail(r, "an expected error text after ---- is missing");
        return false;
    }
    if (r.hasExpected) {
        pattern.setText(r.expected.front());
    }
    const tsql::Message* error = result.firstError();
    if (error == nullptr || !pattern.matches(*error)) {
        fail(r, "expected first " + pattern.describe(), textsOf(Transcript::of(result, false)));
        return false;
    }
    return true;
}

bool DataFileRunner::checkQuery(const Record& r, const tsql::BatchResult& result) {
    auto sets = result.resultSets();
    if (result.hasError() || sets.size() != 1) {
        fail(r, "expected one result set and no error", textsOf(Transcript::of(result, false)));
        return false;
    }
    std::vector<std::string> rows;
    for (const auto& row : sets.front()->rows) {
        rows.push_back(Transcript::row(row));
    }
    std::vector<std::string> expected = r.expected;
    if (r.hasOption("rowsort")) {
        auto firstRow = expected.begin() + (r.hasOption("header") && !expected.empty() ? 1 : 0);
        std::sort(firstRow, expected.end());
        std::sort(rows.begin(), rows.end());
    }
    if (r.hasOption("header")) {
        rows.insert(rows.begin(), Transcript::header(sets.front()->columns));
    }
    if (rows != expected) {
        fail(r, "result differs", rows);
        return false;
    }
    return true;
}

bool DataFileRunner::checkBatch(const Record& r, const tsql::BatchResult& result) {
    auto lines = Transcript::of(result, r.hasOption("counts"));
    bool same = lines.size() == r.expected.size();
    for (size_t i = 0; same && i < lines.size(); ++i) {
        auto pattern = ErrorPattern::parseTranscriptLine(r.expected[i]);
        if (pattern) {
            same = lines[i].error != nullptr && pattern->matches(*lines[i].error);
        } else {
            same = lines[i].text == r.expected[i];
        }
    }
    if (!same) {
        fail(r, "output differs", textsOf(lines));
    }
    return same;
}

void DataFileRunner::setClock(const Record& r) {
    clock_ = std::make_shared<tsql::ManualClock>(parseClock(r.argument));
    for (auto& [name, session] : sessions_) {
        session->setClock(clock_);
    }
}

tsql::Session& DataFileRunner::current() {
    if (!sessions_.count(currentName_)) {
        openSession(currentName_);
    }
    return *sessions_.at(currentName_);
}

void DataFileRunner::openSession(const std::string& name) {
    tsql::SessionOptions options;
    options.databaseName = "testdb";
    options.hostName = "TESTHOST";
    options.busyTimeoutMs = kBusyTimeoutMs;
    options.clock = clock_;
    if (logins_.count(name)) {
        options.loginName = logins_.at(name);
    }
    sessions_[name] = std::make_unique<tsql::Session>(databasePath_, options);
}

void DataFileRunner::fail(const Record& r, const std::string& why, const std::vector<std::string>& actual) {
    report_ << "FAIL " << fileName_ << ":" << r.line << ": " << why << "\n";
    if (!r.sql.empty()) {
        report_ << "  batch:\n    ";
        for (char c : r.sql) {
            if (c == '\n') {
                report_ << "\n    ";
            } else if (c == '\r') {
                report_ << "\\r";
            } else {
                report_ << c;
            }
        }
        report_ << "\n";
    }
    if (r.hasExpected) {
        report_ << "  expected:\n";
        for (const auto& l : r.expected) {
            report_ << "    " << l << "\n";
        }
    }
    report_ << "  actual:\n";
    for (const auto& l : actual) {
        report_ << "    " << l << "\n";
    }
    report_ << "\n";
}

}  // namespace tsqltest
