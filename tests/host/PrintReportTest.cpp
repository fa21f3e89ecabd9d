// PrintReport writes the report as a PDF file that reads back with pdftotext.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "HostFixture.h"
#include "SmallFactory.h"
#include "com/ComError.h"

namespace {

class PrintReportTest : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        exec(kSmallFactory);
    }

    std::string pdfText(const std::string& path) {
#ifdef PDFTOTEXT_PATH
        QProcess process;
        process.start(PDFTOTEXT_PATH, {QString::fromStdString(path), "-"});
        EXPECT_TRUE(process.waitForFinished(20000));
        return process.readAllStandardOutput().toStdString();
#else
        (void)path;
        return {};
#endif
    }

    int32_t print(int32_t browse, int32_t report, const char* filter) {
        int32_t flag = 0;
        com::check(services()->PrintReport(browse, report, filter, &flag));
        return flag;
    }
};

TEST_F(PrintReportTest, JobTicketOfAWageRecord) {
#ifndef PDFTOTEXT_PATH
    GTEST_SKIP() << "pdftotext is not installed";
#endif
    // Report 0: the browse's first report, the job ticket; times in minutes to two decimals.
    exec("UPDATE TabPrikazMzdyAZmetky SET Sk_Cas_S=127 WHERE ID=1");
    EXPECT_NE(print(11122, 0, "TabPrikazMzdyAZmetky.ID=1"), 0);
    std::string path = windows_->lastReportPath();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(path))) << path;
    std::string text = pdfText(path);
    for (const char* expected : {"Průvodka operace", "VP / 2107", "105 Dvořák Jiří", "0010 Soustružení čela",
                                 "SOU01 Soustruh SV18", "Dobré kusy: 9", "Skutečný čas (min): 2.12"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
}

TEST_F(PrintReportTest, RoutingSheetListsTheOperationsOfThePart) {
#ifndef PDFTOTEXT_PATH
    GTEST_SKIP() << "pdftotext is not installed";
#endif
    EXPECT_NE(print(11035, 2, "TabPrikazP.IDPrikaz=1 AND TabPrikazP.IDTabKmen=1"), 0);
    std::string text = pdfText(windows_->lastReportPath());
    // The first operation's barcode is printed with its text; the second, without one, prints none.
    for (const char* expected :
         {"Pracovní postup", "Hřídel H-40", "Soustružení čela", "Frézování drážky", "FRE01", "VP2107-0010"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
}

TEST_F(PrintReportTest, NothingToPrintAndUnknownReports) {
    // No row in the filter: nothing is printed, and the flag says so.
    EXPECT_EQ(print(11122, 1, "TabPrikazMzdyAZmetky.ID=999"), 0);
    EXPECT_TRUE(windows_->lastReportPath().empty());

    int32_t flag = 0;
    std::string wrongReport = failureText(services()->PrintReport(11122, 77, "1=1", &flag));
    EXPECT_NE(wrongReport.find("77"), std::string::npos) << wrongReport;
    std::string noReports = failureText(services()->PrintReport(11006, 0, "", &flag));
    EXPECT_NE(noReports.find("11006"), std::string::npos) << noReports;
}

}  // namespace
