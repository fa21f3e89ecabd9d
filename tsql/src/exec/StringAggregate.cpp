// tsql_string_agg(value, separator, shape, keys...): STRING_AGG. NULL values are skipped; a group
// without a value gives NULL. The shape (see Translator::stringAgg) gives the result's byte limit and
// the direction and collation of each WITHIN GROUP key; rows are concatenated in key order, rows of
// equal keys in the order they came.
#include "exec/StringAggregate.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "exec/Errors.h"
#include "exec/SessionImpl.h"
#include "types/Collation.h"

namespace tsql {

namespace {

struct KeyOrder {
    bool descending = false;
    CollationId collation = kDefaultCollation;
};

struct Row {
    std::string text;
    std::vector<sqlite3_value*> keys;
};

struct Aggregate {
    char limit = 'M';  // M: none; N: 8000 bytes of UTF-16; V: 8000 single-byte characters
    std::vector<KeyOrder> order;
    std::string separator;
    bool separatorSeen = false;
    bool shaped = false;
    std::vector<Row> rows;
    std::size_t bytes = 0;

    ~Aggregate() {
        for (Row& r : rows) {
            for (sqlite3_value* k : r.keys) {
                sqlite3_value_free(k);
            }
        }
    }
};

std::string textOf(sqlite3_value* v) {
    const unsigned char* t = sqlite3_value_text(v);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_value_bytes(v)))
             : std::string();
}

// The bytes a text takes in the result type: two per UTF-16 unit, or one per character.
std::size_t resultBytes(std::string_view utf8, char limit) {
    std::size_t n = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80) {
            n += limit == 'N' ? (c >= 0xF0 ? 4 : 2) : 1;
        }
    }
    return n;
}

std::vector<KeyOrder> parseShape(std::string_view shape) {
    std::vector<KeyOrder> order;
    for (std::size_t i = 1; i < shape.size();) {
        KeyOrder k;
        k.descending = shape[i++] == 'D';
        int id = 0;
        while (i < shape.size() && shape[i] != ';') {
            id = id * 10 + (shape[i++] - '0');
        }
        ++i;
        k.collation = static_cast<CollationId>(id);
        order.push_back(k);
    }
    return order;
}

Aggregate* stateOf(sqlite3_context* ctx, bool create) {
    auto** slot = static_cast<Aggregate**>(sqlite3_aggregate_context(ctx, create ? sizeof(Aggregate*) : 0));
    if (!slot) {
        return nullptr;
    }
    if (!*slot && create) {
        *slot = new Aggregate;
    }
    return *slot;
}

[[noreturn]] void raiseTooLong() {
    raiseError(9829,
               "STRING_AGG aggregation result exceeded the limit of 8000 bytes. Use LOB types to avoid result "
               "truncation.");
}

// SQLite's order of storage classes (NULL, numbers, text, blob); texts by the key's collation.
int compareKey(sqlite3_value* a, sqlite3_value* b, CollationId collation) {
    auto rank = [](int type) { return type == SQLITE_NULL ? 0 : type == SQLITE_TEXT ? 2 : type == SQLITE_BLOB ? 3 : 1; };
    int ra = rank(sqlite3_value_type(a));
    int rb = rank(sqlite3_value_type(b));
    if (ra != rb) {
        return ra < rb ? -1 : 1;
    }
    if (ra == 1) {
        if (sqlite3_value_type(a) == SQLITE_INTEGER && sqlite3_value_type(b) == SQLITE_INTEGER) {
            std::int64_t x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (ra == 2) {
        return compareText(textOf(a), textOf(b), collation);
    }
    if (ra == 3) {
        int na = sqlite3_value_bytes(a), nb = sqlite3_value_bytes(b);
        int c = std::memcmp(sqlite3_value_blob(a), sqlite3_value_blob(b), static_cast<std::size_t>(std::min(na, nb)));
        return c != 0 ? (c < 0 ? -1 : 1) : na < nb ? -1 : na > nb ? 1 : 0;
    }
    return 0;
}

void step(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    try {
        Aggregate* a = stateOf(ctx, true);
        if (!a) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
        if (!a->shaped) {
            a->shaped = true;
            std::string shape = textOf(argv[2]);
            a->limit = shape.empty() ? 'M' : shape[0];
            a->order = parseShape(shape);
        }
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            return;
        }
        if (!a->separatorSeen) {
            a->separator = textOf(argv[1]);  // a NULL separator joins without one
            a->separatorSeen = true;
        }
        Row r;
        r.text = textOf(argv[0]);
        for (int i = 3; i < argc; ++i) {
            r.keys.push_back(sqlite3_value_dup(argv[i]));
        }
        if (a->limit != 'M') {
            a->bytes += resultBytes(r.text, a->limit) + (a->rows.empty() ? 0 : resultBytes(a->separator, a->limit));
        }
        a->rows.push_back(std::move(r));
        if (a->limit != 'M' && a->bytes > 8000) {
            raiseTooLong();
        }
    } catch (...) {
        Message m = messageOfCurrentException();
        sqlite3_result_error(ctx, m.text.c_str(), -1);
        static_cast<SessionImpl*>(sqlite3_user_data(ctx))->pendingError = std::move(m);
    }
}

void finish(sqlite3_context* ctx) {
    Aggregate* a = stateOf(ctx, false);
    if (!a || a->rows.empty()) {
        sqlite3_result_null(ctx);
        delete a;
        return;
    }
    if (!a->order.empty()) {
        std::stable_sort(a->rows.begin(), a->rows.end(), [&](const Row& x, const Row& y) {
            for (std::size_t i = 0; i < a->order.size() && i < x.keys.size(); ++i) {
                int c = compareKey(x.keys[i], y.keys[i], a->order[i].collation);
                if (c != 0) {
                    return a->order[i].descending ? c > 0 : c < 0;
                }
            }
            return false;
        });
    }
    std::string out;
    for (std::size_t i = 0; i < a->rows.size(); ++i) {
        if (i) {
            out += a->separator;
        }
        out += a->rows[i].text;
    }
    sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
    delete a;
}

}  // namespace

void registerStringAggregate(sqlite3* db, SessionImpl* session) {
    sqlite3_create_function(db, "tsql_string_agg", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, session, nullptr, step,
                            finish);
}

}  // namespace tsql
