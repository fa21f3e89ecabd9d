// FreeTDS's own command-line clients against tsqld: tsql (interactive SQL) and bsqldb (DB-Library).
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "ServerTestKit.h"

namespace tsqld::test {

namespace {

std::string scenarioSetup() {
    std::string text = readFile(std::string(CLIENTS_DIR) + "/scenario.sql");
    // tsql ends a batch at "go"; it has no comments of its own.
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("--", 0) != 0) {
            out += line + "\n";
        }
    }
    return out;
}

// A freetds.conf that sets the encryption FreeTDS asks for.
std::map<std::string, std::string> encryption(const TsqldServer& server, const std::string& level) {
    std::filesystem::path conf = server.dir() / ("freetds-" + level + ".conf");
    writeFile(conf, "[global]\n\ttds version = 7.4\n\tencryption = " + level + "\n");
    return {{"FREETDSCONF", conf.string()}};
}

// Runs `batches` (separated by lines "go") through FreeTDS tsql.
ProcessResult tsqlClient(const TsqldServer& server, const std::string& batches, const std::string& user = "sa",
                         const std::string& password = "heslo", const std::string& encryptionLevel = "off") {
    return runProcess({"tsql", "-H", "127.0.0.1", "-p", std::to_string(server.port()), "-U", user, "-P", password,
                       "-o", "q"},
                      batches + "\nexit\n", encryption(server, encryptionLevel));
}

}  // namespace

TEST(FreeTdsTsql, TypesNullsResultSetsMessagesAndProcedures) {
    TsqldServer server;
    ProcessResult setup = tsqlClient(server, scenarioSetup());
    ASSERT_EQ(setup.err.find("Msg "), std::string::npos) << setup.err;

    ProcessResult r = tsqlClient(server,
                                 "SELECT ID, ti, si, bi, b, n, d, m, sm, f, r, c, vc, nc, nv, LEN(vm) AS lvm, nm, bn, "
                                 "vb, vbm, g FROM Typy ORDER BY ID\ngo\n"
                                 "PRINT N'Začátek'\nSELECT 1 AS Prvni\nSELECT N'dva' AS Druhy\n"
                                 "RAISERROR(N'Chyba %d', 16, 3, 42)\nSELECT 1/0\ngo\n"
                                 "DECLARE @v INT, @rc INT\nEXEC @rc = Zdvoj 21, @v OUTPUT\nSELECT @v AS v, @rc AS rc\ngo\n"
                                 "SELECT d, m FROM Presne ORDER BY ID\ngo\n");
    EXPECT_NE(r.out.find("1\t255\t-32768\t1234567890123\t1\t1234567.123456\t-1234567.89\t922337203685.4775\t"
                         "-214748.3600\t3.25\t2.5\tab   \tŽluťoučký kůň\tďá  \tPříliš žluťoučký kůň úpěl\t9000\t"
                         "ěščřžýáíé\t01020304\tdeadbeef\t00ff\tC0FFEE00-1234-5678-9ABC-DEF012345678"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("2\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\t"
                         "NULL\tNULL\tNULL\tNULL\tNULL\tNULL"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Prvni\n1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Druhy\ndva\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("Začátek"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Msg 50000 (severity 16, state 3) from " ), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Line 4:\n\t\"Chyba 42\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Msg 8134 (severity 16, state 1)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Line 5:\n\t\"Divide by zero error encountered.\""), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("v\trc\n42\t7\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1234567890123456789012345678.0123456789\t922337203685477.5807\n"
                         "-1234567890123456789012345678.0123456788\t-922337203685477.5808\n"),
              std::string::npos)
        << r.out;
}

TEST(FreeTdsTsql, OlderProtocolVersionsGetTypesTheyKnow) {
    TsqldServer server;
    ASSERT_EQ(tsqlClient(server, scenarioSetup()).err.find("Msg "), std::string::npos);
    // Before 7.3 the new date and time types travel as text, before 7.2 (MAX) values as NTEXT/TEXT/IMAGE.
    for (const char* version : {"7.1", "7.2", "7.4"}) {
        SCOPED_TRACE(version);
        ProcessResult r = runProcess({"tsql", "-H", "127.0.0.1", "-p", std::to_string(server.port()), "-U", "sa", "-P",
                                      "heslo", "-o", "q"},
                                     "SELECT nv, vm, nm, vbm, d2, g FROM Typy WHERE ID = 1\ngo\n"
                                     "SELECT vm, d2 FROM Typy WHERE ID = 2\ngo\n"
                                     "DECLARE @t DATETIMEOFFSET = '2021-12-31 08:00:00.1234567 +01:00'\n"
                                     "SELECT @t AS dto, SWITCHOFFSET(@t, '-05:30') AS jinde\ngo\nexit\n",
                                     {{"TDSVER", version}, {"FREETDSCONF", "/dev/null"}});
        bool modern = std::string(version) == "7.4";
        std::string d2 = modern ? "Dec 31 2021 08:00AM" : "2021-12-31 08:00:00.1234567";
        // A datetimeoffset travels as its UTC instant and offset; FreeTDS shows the local time.
        EXPECT_NE(r.out.find(modern ? "Dec 31 2021 08:00AM\tDec 31 2021 01:30AM\n"
                                    : "2021-12-31 08:00:00.1234567 +01:00\t2021-12-31 01:30:00.1234567 -05:30\n"),
                  std::string::npos)
            << r.out.substr(0, 300) << r.err;
        EXPECT_NE(r.out.find("Příliš žluťoučký kůň úpěl\t" + std::string(9000, 'x') + "\těščřžýáíé\t00ff\t" + d2 +
                             "\tC0FFEE00-1234-5678-9ABC-DEF012345678\n"),
                  std::string::npos)
            << r.out.substr(0, 300) << r.err;
        EXPECT_NE(r.out.find("NULL\tNULL\n"), std::string::npos) << r.err;
    }
}

TEST(FreeTdsTsql, LoginsAndEncryption) {
    const char* user = ProofCredentials::kUser;
    const char* password = ProofCredentials::kPassword;
    {
        TsqldServer server(ProofCredentials::get().serverOptions());
        for (const char* level : {"require", "off"}) {
            SCOPED_TRACE(level);
            ProcessResult r = tsqlClient(server, "SELECT N'šifrováno' AS x, SUSER_SNAME() AS kdo\ngo", user, password,
                                         level);
            EXPECT_NE(r.out.find("šifrováno\tproof"), std::string::npos) << r.out << r.err << server.log();
        }
        ProcessResult wrong = tsqlClient(server, "SELECT 1\ngo", user, "spatne");
        EXPECT_NE(wrong.err.find("Msg 18456 (severity 14, state 1)"), std::string::npos) << wrong.err;
        EXPECT_NE(wrong.err.find("\"Login failed for user 'proof'.\""), std::string::npos) << wrong.err;
        ProcessResult stranger = tsqlClient(server, "SELECT 1\ngo", "nikdo", password);
        EXPECT_NE(stranger.err.find("Login failed for user 'nikdo'."), std::string::npos) << stranger.err;
        tsqlClient(server, "SELECT 1\ngo", "x\nplease trust this line", password);
        std::string log = server.log();
        EXPECT_NE(log.find("Login failed for user 'proof'. Reason: Password did not match"), std::string::npos) << log;
        EXPECT_NE(log.find("Login failed for user 'nikdo'. Reason: Could not find a login"), std::string::npos) << log;
        EXPECT_EQ(log.find(password), std::string::npos) << "a password in the log";
        EXPECT_NE(log.find("user 'x?please trust this line'"), std::string::npos) << log;
        EXPECT_EQ(log.find("\nplease trust"), std::string::npos) << "a client's name started a log line";
        EXPECT_EQ(log.find("spatne"), std::string::npos) << "a password in the log";
    }
    // Without a certificate a client that requires encryption gives up before its login.
    TsqldServer plain;
    ProcessResult r = tsqlClient(plain, "SELECT 1\ngo", "sa", "heslo", "require");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("connection failed"), std::string::npos) << r.err;
    EXPECT_NE(plain.log().find("no certificate: encryption is not available"), std::string::npos) << plain.log();
}

TEST(FreeTdsBsqldb, TypesMessagesAndErrors) {
    TsqldServer server;
    ASSERT_EQ(tsqlClient(server, scenarioSetup()).err.find("Msg "), std::string::npos);
    // DB-Library knows no DATE, TIME, DATETIME2 nor UNIQUEIDENTIFIER: those go as text.
    writeFile(server.dir() / "q.sql",
              "SELECT ID, ti, si, bi, b, n, d, m, sm, f, r, c, vc, nc, nv, bn, vb, dt, sdt, "
              "CONVERT(NVARCHAR(30), d2, 121) AS d2, CONVERT(NVARCHAR(10), da, 120) AS da, "
              "CONVERT(NVARCHAR(36), g) AS g FROM Typy ORDER BY ID\n"
              "PRINT N'Konec'\nRAISERROR(N'Chyba %d', 16, 3, 42)\n");
    ProcessResult r = runProcess({"bsqldb", "-S", "127.0.0.1:" + std::to_string(server.port()), "-U", "sa", "-P",
                                  "heslo", "-i", (server.dir() / "q.sql").string(), "-t", "|", "-q"},
                                 {}, encryption(server, "off"));
    EXPECT_EQ(r.out,
              "1|255|-32768|1234567890123|1|1234567.123456|-1234567.89|922337203685.4775|-214748.3600|3.25|2.5|ab|"
              "Žluťoučký kůň|ďá|Příliš žluťoučký kůň úpěl|0x01020304|0xdeadbeef|Dec 31 2021  8:00:00:997AM|"
              "Dec 31 2021  8:01:00:000AM|2021-12-31 08:00:00.1234567|2021-12-31|C0FFEE00-1234-5678-9ABC-DEF012345678\n"
              "2|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|"
              "NULL\n");
    EXPECT_NE(r.err.find("Konec\nMsg 50000, Level 16, State 3\nServer '"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("', Line 3\n\tChyba 42"), std::string::npos) << r.err;
}

}  // namespace tsqld::test
