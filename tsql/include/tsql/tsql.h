// Public interface of the embedded SQL Server dialect engine.
//
// A Session is one connection to one database file: its temporary tables, the variables of the
// running batch, SCOPE_IDENTITY(), @@ROWCOUNT, @@TRANCOUNT, the login name and the clock. Several
// sessions (in one process or in several) may use one file at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tsql/value.h"

namespace tsql {

// A SQL Server message: an error (severity >= 11), an informational message (severity <= 10)
// or the text of a PRINT (number 0, severity 0).
struct Message {
    int number = 0;
    int severity = 0;
    int state = 1;
    int line = 1;
    std::string procedure;  // empty outside a stored procedure
    std::string text;

    bool isError() const { return severity >= 11; }
};

// Thrown by Session::executeOrThrow and by API misuse; carries the first error of the batch.
class SqlError : public std::runtime_error {
public:
    explicit SqlError(Message m) : std::runtime_error(m.text), message_(std::move(m)) {}
    const Message& message() const { return message_; }
    int number() const { return message_.number; }
    int severity() const { return message_.severity; }

private:
    Message message_;
};

struct Column {
    std::string name;  // empty for an unnamed expression column
    TypeInfo type;
};

struct ResultSet {
    std::vector<Column> columns;
    std::vector<std::vector<Value>> rows;
};

// "(n rows affected)" of a statement, reported when SET NOCOUNT is OFF.
struct RowCount {
    long long rows = 0;
};

// Everything a batch produced, in the order it was produced.
struct BatchResult {
    using Item = std::variant<ResultSet, Message, RowCount>;
    std::vector<Item> items;
    bool cancelled = false;  // stopped by Session::cancel() before its end

    std::vector<const ResultSet*> resultSets() const;
    std::vector<const Message*> messages() const;
    const Message* firstError() const;  // first message of severity >= 11, or nullptr
    bool hasError() const { return firstError() != nullptr; }
};

// Source of GETDATE() and friends. Returns local wall-clock time; tests inject their own.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;
};

class SystemClock : public Clock {
public:
    std::chrono::system_clock::time_point now() const override;
};

// A clock that tests set and move.
class ManualClock : public Clock {
public:
    explicit ManualClock(std::chrono::system_clock::time_point t) : now_(t) {}
    std::chrono::system_clock::time_point now() const override { return now_; }
    void set(std::chrono::system_clock::time_point t) { now_ = t; }
    void advance(std::chrono::system_clock::duration d) { now_ += d; }

private:
    std::chrono::system_clock::time_point now_;
};

struct SessionOptions {
    std::string loginName = "sa";       // SUSER_SNAME()
    std::string hostName;               // HOST_NAME(); empty = this machine's name
    std::string databaseName;           // DB_NAME(); empty = the file's base name
    std::shared_ptr<const Clock> clock; // null = SystemClock
    int busyTimeoutMs = 10000;          // longest wait for another session's lock (SET LOCK_TIMEOUT: less)
    int spid = 51;                      // @@SPID
    // A batch still running after this long is stopped with error 3617, as a runaway batch must
    // not hold its session (and the locks it took) for ever. 0 = no limit.
    int batchTimeoutMs = 0;
    // The most memory the values of one batch may take: one string or binary value, or the
    // result sets the batch has produced. Beyond it the batch ends with error 701, and the other
    // sessions of the process keep theirs. 0 = no limit of its own (values still stop at
    // SQL Server's 2,147,483,647 bytes).
    std::size_t memoryLimitBytes = std::size_t{1} << 30;
};

// A variable the caller declares for one batch, as a driver's parameters: it exists while the
// batch runs, and holds its final value afterwards (for OUTPUT parameters).
struct Parameter {
    std::string name;  // without '@'
    TypeInfo type;
    Value value;       // converted to `type` as SET would convert it
};

class SessionImpl;

class Session {
public:
    // Opens (and creates when missing) the database file. ":memory:" gives a private database.
    explicit Session(const std::string& path, SessionOptions options = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Runs one batch (no GO separators). SQL errors are reported in the result, never thrown.
    BatchResult execute(std::string_view batch);
    // Runs one batch with `parameters` declared; their values are updated when it ends.
    BatchResult execute(std::string_view batch, std::vector<Parameter>& parameters);

    // Runs one batch and throws SqlError with the first error of severity >= 11 after the batch
    // has stopped, as a SQL Server client call fails.
    BatchResult executeOrThrow(std::string_view batch);
    // Runs a batch that reads much of a large file once (sums or counts over a whole table)
    // without the memory map the session reads through otherwise: the file pages it passes
    // through do not stay resident in the process. The batches after it use the map again.
    BatchResult executeUnmapped(std::string_view batch);

    // Stops the batch that is running on another thread as soon as possible: the statement being
    // stepped is interrupted and no further statement or loop iteration starts. The statement's own
    // work is undone; an open transaction stays open (rolled back under SET XACT_ABORT ON), as
    // after an attention in SQL Server. The batch's result has `cancelled` set. Safe to call from
    // any thread while the session lives; a call while no batch runs has no effect.
    void cancel();

    // @@TRANCOUNT between batches, and whether the last transaction that ended was rolled back
    // (by ROLLBACK, an error or a cancel) rather than committed.
    int transactionCount() const;
    bool lastTransactionRolledBack() const;

    void setClock(std::shared_ptr<const Clock> clock);
    void setLoginName(std::string name);

    // Test hook: the SQLite SQL produced for the statements of the last batch, in order.
    const std::vector<std::string>& lastTranslation() const;

private:
    std::unique_ptr<SessionImpl> impl_;
};

// Splits a script into batches at lines holding only GO (case-insensitive, blanks around allowed).
// Each batch keeps its first line number in the script (1-based) for error reporting.
struct ScriptBatch {
    std::string text;
    int firstLine = 1;
};
std::vector<ScriptBatch> splitBatches(std::string_view script);

// Renders a value as SQL Server tools show it: NUMERIC with its scale ("12.500000"), DATETIME as
// "2021-12-31 08:00:00.000", BIT as 0/1, GUID in capitals, binary as 0x..., NULL as "NULL".
std::string renderValue(const Value& v);

}  // namespace tsql
