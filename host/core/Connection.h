#pragma once
// The host's one database connection. Batches run on one session in call order, so temporary
// tables and SET options made by one call are seen by the next. Two kinds exist: the embedded
// engine on a database file (EmbeddedConnection) and a database server over TDS (TdsConnection);
// nothing above this interface knows which one it has.

#include <string>
#include <string_view>

#include "core/HostError.h"
#include "tsql/tsql.h"

namespace host {

// The link to the database server broke. What the batch in flight left on the server is said in
// the text: nothing when it never reached the server; otherwise the server keeps a transaction the
// batch committed and rolls back one it did not finish. The next call connects again.
class ConnectionLost : public HostError {
  public:
    enum class Batch { NotSent, InFlight };

    ConnectionLost(const std::string& text, Batch batch) : HostError(text), batch_(batch) {}
    Batch batch() const { return batch_; }

  private:
    Batch batch_;
};

class Connection {
  public:
    virtual ~Connection() = default;

    // Runs one batch (no GO separators) and returns everything it produced, in order: result sets,
    // messages (errors with their number, severity, state and line) and row counts. SQL errors are
    // in the result, never thrown. Throws ConnectionLost when the link breaks, HostError when the
    // database cannot be reached at all.
    virtual tsql::BatchResult execute(std::string_view batch) = 0;
    // The same for a batch that reads many rows once (a browse's sums over a large log): the
    // embedded engine reads it without keeping the file's pages resident in this process.
    virtual tsql::BatchResult executeScan(std::string_view batch) { return execute(batch); }

    // What the user is told the database is: the file, or the server and database.
    virtual std::string name() const = 0;
};

}  // namespace host
