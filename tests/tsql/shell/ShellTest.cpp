// The tsql shell run as a process: output forms, error reports, GO splitting and exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct ShellRun {
    std::string output;
    int exitStatus = -1;
};

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tsql_shell_test." + std::to_string(getpid()));
        fs::create_directories(dir_);
        db_ = (dir_ / "shell.db").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the shell with the arguments (already quoted for the shell) and the given input.
    ShellRun run(const std::string& arguments, const std::string& input = "") {
        fs::path in = dir_ / "stdin.txt";
        std::ofstream(in) << input;
        std::string command =
            std::string(TSQL_SHELL_PATH) + " -d '" + db_ + "' " + arguments + " < '" + in.string() + "' 2>&1";
        ShellRun r;
        FILE* p = popen(command.c_str(), "r");
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) {
            r.output.append(buffer, n);
        }
        int status = pclose(p);
        r.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }

    std::string writeScript(const std::string& text) {
        fs::path p = dir_ / "script.sql";
        std::ofstream(p) << text;
        return p.string();
    }

    fs::path dir_;
    std::string db_;
};

TEST_F(ShellTest, TsvPrintsHeaderRowsAndAnEmptyLinePerResultSet) {
    ShellRun r =
        run("--tsv -Q \"SELECT 1 AS a, N'x' AS b, NULL AS c, CAST(12.5 AS NUMERIC(19,6)) AS d "
            "SELECT CAST('2021-12-31 08:00' AS DATETIME) AS t\"");
    EXPECT_EQ(r.output, "a\tb\tc\td\n1\tx\tNULL\t12.500000\n\nt\n2021-12-31 08:00:00.000\n\n");
    EXPECT_EQ(r.exitStatus, 0);
}

TEST_F(ShellTest, ErrorsArePrintedAsSqlcmdDoesAndSetTheExitStatus) {
    ShellRun r = run("--tsv -Q \"PRINT 'before'\nRAISERROR('Chyba %d', 16, 1, 7)\nPRINT 'after'\"");
    EXPECT_EQ(r.output, "before\nMsg 50000, Level 16, State 1, Line 2\nChyba 7\nafter\n");
    EXPECT_EQ(r.exitStatus, 1);
}

TEST_F(ShellTest, AnErrorInAProcedureNamesIt) {
    std::string script =
        writeScript("CREATE PROCEDURE Spadni AS\nRAISERROR('uvnitř', 16, 1)\nGO\nEXEC Spadni\n");
    ShellRun r = run("--tsv -i '" + script + "'");
    EXPECT_EQ(r.output, "Msg 50000, Level 16, State 1, Procedure Spadni, Line 2\nuvnitř\n");
    EXPECT_EQ(r.exitStatus, 1);
}

TEST_F(ShellTest, InformationalMessagesDoNotSetTheExitStatus) {
    ShellRun r = run("--tsv -Q \"RAISERROR('jen info', 10, 1)\"");
    EXPECT_EQ(r.output, "jen info\n");
    EXPECT_EQ(r.exitStatus, 0);
}

TEST_F(ShellTest, StandardInputIsSplitAtGoLinesAndLaterBatchesRunAfterAFailedOne) {
    ShellRun r = run("--tsv",
                     "CREATE TABLE T(a INT)\nINSERT INTO T VALUES(1)\n go \nSELECT nope FROM T\nGO\n"
                     "SET NOCOUNT ON\nINSERT INTO T VALUES(2)\nSELECT COUNT(*) AS n FROM T\n");
    EXPECT_EQ(r.output, "Msg 207, Level 16, State 1, Line 1\nInvalid column name 'nope'.\nn\n2\n\n");
    EXPECT_EQ(r.exitStatus, 1);
}

TEST_F(ShellTest, PipedScriptsWithSingleCarriageReturnsAreSplitAtGo) {
    ShellRun r = run("--tsv", "SELECT 1 AS a\rGO\rSELECT 2 AS b\r");
    EXPECT_EQ(r.output, "a\n1\n\nb\n2\n\n");
    EXPECT_EQ(r.exitStatus, 0);
}

TEST_F(ShellTest, DefaultOutputAlignsColumnsAndCountsRows) {
    ShellRun r =
        run("-Q \"CREATE TABLE T(ID INT, Nazev NVARCHAR(10))\nINSERT INTO T VALUES(7, N'šroub'), "
            "(12, N'matice')\nSELECT ID, Nazev FROM T ORDER BY ID\"");
    EXPECT_EQ(r.output,
              "(2 rows affected)\n"
              "ID Nazev\n"
              "-- ------\n"
              " 7 šroub\n"
              "12 matice\n"
              "\n"
              "(2 rows affected)\n");
    EXPECT_EQ(r.exitStatus, 0);
}

TEST_F(ShellTest, TheDatabaseFileKeepsItsDataBetweenRuns) {
    run("-Q \"CREATE TABLE Trva(a INT) INSERT INTO Trva VALUES(5)\"");
    ShellRun r = run("--tsv -Q \"SELECT a FROM Trva\"");
    EXPECT_EQ(r.output, "a\n5\n\n");
}

TEST_F(ShellTest, ABadCommandLineIsRefusedWithUsage) {
    ShellRun r = run("--nonsense");
    EXPECT_NE(r.output.find("usage: tsql -d FILE"), std::string::npos);
    EXPECT_EQ(r.exitStatus, 2);
}

}  // namespace
