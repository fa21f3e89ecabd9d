// Collations in the database file: indexes over collated columns serve seeks, and indexes an
// older engine ordered by letters without accents are rebuilt in the Czech order on open.
#include <sqlite3.h>

#include "EngineTestSupport.h"
#include "exec/SqliteFunctions.h"
#include "types/Collation.h"

namespace tsql::test {

namespace {

// A plain SQLite connection to the file with the engine's collations and functions.
class RawConnection {
  public:
    explicit RawConnection(const std::string& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        registerFunctions(db_, nullptr);
    }
    ~RawConnection() { sqlite3_close(db_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    sqlite3* get() const { return db_; }

    void exec(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
    }
    // The detail lines of EXPLAIN QUERY PLAN.
    std::string plan(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_);
        std::string r;
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            r += reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
            r += "\n";
        }
        sqlite3_finalize(st);
        return r;
    }

  private:
    sqlite3* db_ = nullptr;
};

}  // namespace

TEST(CollationStorage, AnIndexOverACollatedColumnServesItsSeeks) {
    TempDatabase db;
    Session s(db.path());
    s.executeOrThrow(
        "CREATE TABLE T(ID INT PRIMARY KEY, Kod NVARCHAR(10) COLLATE Latin1_General_CS_AS, Jmeno NVARCHAR(10)) "
        "CREATE INDEX IX_Kod ON T(Kod) CREATE INDEX IX_Jmeno ON T(Jmeno)");
    RawConnection raw(db.path());
    for (const char* where : {"Kod = @k", "Jmeno = @k", "Kod = @k COLLATE Latin1_General_CS_AS"}) {
        s.executeOrThrow(std::string("DECLARE @k NVARCHAR(10) = N'a' SELECT ID FROM T WHERE ") + where);
        std::string index = std::string(where).find("Kod") == 0 ? "IX_Kod" : "IX_Jmeno";
        EXPECT_NE(raw.plan(s.lastTranslation().back()).find(index), std::string::npos)
            << where << ": " << s.lastTranslation().back();
    }
}

TEST(CollationStorage, IndexesOfAnOlderTextOrderAreRebuiltOnOpen) {
    TempDatabase db;
    const char* words[] = {"hrad", "chata", "cizí", "čaj", "dům", "ivan", "řeka", "ruka", "šum", "sud"};
    {
        Session s(db.path());
        s.executeOrThrow("CREATE TABLE Slova(Slovo NVARCHAR(20)) CREATE INDEX IX_Slovo ON Slova(Slovo)");
        for (const char* w : words) {
            s.executeOrThrow(std::string("INSERT INTO Slova VALUES(N'") + w + "')");
        }
    }
    {
        // The file as an older engine left it: its index in the order of the letters without
        // accents (ch with c, č with c), and no mark of the order.
        RawConnection raw(db.path());
        sqlite3_create_collation(raw.get(), "TSQL", SQLITE_UTF8, nullptr,
                                 [](void*, int n1, const void* a, int n2, const void* b) {
                                     return compareText({static_cast<const char*>(a), static_cast<std::size_t>(n1)},
                                                        {static_cast<const char*>(b), static_cast<std::size_t>(n2)},
                                                        *findCollation("Latin1_General_CI_AS"));
                                 });
        raw.exec("REINDEX TSQL; DELETE FROM __tsql_meta WHERE key = 'text_order'");
    }
    Session s(db.path());
    for (const char* w : words) {
        EXPECT_EQ(scalarText(s, std::string("SELECT COUNT(*) FROM Slova WHERE Slovo = N'") + w + "'"), "1") << w;
    }
    EXPECT_EQ(scalarText(s, "SELECT COUNT(*) FROM Slova WHERE Slovo > N'h' AND Slovo < N'i'"), "2");
    RawConnection check(db.path());
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(check.get(), "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
}

}  // namespace tsql::test
