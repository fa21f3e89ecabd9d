#include "exec/Errors.h"

#include <new>

namespace tsql {

SqlError makeError(int number, std::string text, int severity, int state) {
    Message m;
    m.number = number;
    m.severity = severity;
    m.state = state;
    m.text = std::move(text);
    return SqlError(std::move(m));
}

void raiseError(int number, std::string text, int severity, int state) {
    throw makeError(number, std::move(text), severity, state);
}

void raiseNestedTooDeeply() {
    raiseError(191,
               "Some part of your SQL statement is nested too deeply. Rewrite the query or break it up into "
               "smaller queries.",
               15);
}

void raisePrepareError(const std::string& sqliteMessage) {
    if (sqliteMessage.rfind("no such table: ", 0) == 0) {
        raiseError(208, "Invalid object name '" + sqliteMessage.substr(15) + "'.");
    }
    if (sqliteMessage.rfind("no such column: ", 0) == 0) {
        raiseError(207, "Invalid column name '" + sqliteMessage.substr(16) + "'.");
    }
    if (sqliteMessage.rfind("at most 64 tables in a join", 0) == 0) {
        raiseError(4414,
                   "Could not allocate ancillary table for view or function resolution. The maximum "
                   "number of tables in a query (64) was exceeded.");
    }
    if (sqliteMessage.find("too many columns in result set") != std::string::npos) {
        // (a wide result SQLite cannot give where it is not the statement's own)
        raiseError(1056,
                   "The number of elements in the select list exceeds the maximum allowed number of 4096 "
                   "elements.",
                   15);
    }
    if (sqliteMessage.find("parser stack overflow") != std::string::npos ||
        sqliteMessage.find("Expression tree is too large") != std::string::npos) {
        raiseNestedTooDeeply();
    }
    raiseError(50000, "Internal error: the statement could not be prepared (" + sqliteMessage + ").");
}

void raiseSyntaxError(std::string_view near, int line) {
    SqlError e = makeError(102, "Incorrect syntax near '" + std::string(near) + "'.", 15);
    Message m = e.message();
    m.line = line;
    throw SqlError(m);
}

Message messageOfCurrentException() {
    try {
        throw;
    } catch (const SqlError& e) {
        return e.message();
    } catch (const std::bad_alloc&) {
        return makeError(701, "There is insufficient system memory to run this query.", 17).message();
    } catch (const std::exception& e) {
        return makeError(50000, std::string("Internal error: ") + e.what()).message();
    } catch (...) {
        return makeError(50000, "Internal error.").message();
    }
}

bool isStatementTerminating(const Message& m) {
    switch (m.number) {
        case 515:   // NULL into NOT NULL
        case 547:   // CHECK / FOREIGN KEY
        case 550:   // a view's CHECK OPTION
        case 2627:  // duplicate key (constraint)
        case 2601:  // duplicate key (unique index)
        case 8152:  // truncation
        case 544:   // explicit identity value
        case 8101:
        case 1222:  // lock request time-out
        case 266:
        case 512:
        case 3902:  // COMMIT without BEGIN
        case 3903:
        case 3930:  // write in a doomed transaction
        case 3931:
        case 2714:
        case 3701:
            return true;
        default:
            break;
    }
    return m.severity < 20 && m.number >= 50000;
}

}  // namespace tsql
