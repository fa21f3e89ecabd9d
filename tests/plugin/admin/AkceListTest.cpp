// The action log window: rows and their statuses, interruption, the end of an action and the
// saved file for each filter of the save menu.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "ModalAnswerer.h"
#include "plugin/admin/frAkceList.h"

namespace {

TAkceList* novyLog(bool* stop = nullptr) {
    return TAkceList::CreateAkce(QStringLiteral("Mazání"),
                                 {QStringLiteral("Číslo"), 100, QStringLiteral("Stav"), 300}, 0, 3, stop);
}

QStringList ulozeno(TAkceList* log, const QList<int>& stavy) {
    QTemporaryDir dir;
    const QString soubor = dir.filePath(QStringLiteral("log.txt"));
    EXPECT_TRUE(TAkceList::UlozDoSouboru(log->ListView1, soubor, stavy, TAkceList::PopisStavu()));
    QFile file(soubor);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

TEST(AkceList, CountsStatusesAndEditsTheRunningRowInPlace) {
    TAkceList* log = novyLog();
    log->AddRadek(TAkceList::FStRuning, {QStringLiteral("101"), QStringLiteral("Probíhá ...")});
    log->EditLastRadek(TAkceList::FStOk, {1}, {QStringLiteral("OK")});
    EXPECT_EQ(log->ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(log->GetDataLastRadek(0), "101");
    EXPECT_EQ(log->GetStatistiku(TAkceList::FStOk), 1);

    // A finished row is not changed: the edit becomes a row of its own, other columns empty.
    log->EditLastRadek(TAkceList::FStError, {1}, {QStringLiteral("Chyba")});
    EXPECT_EQ(log->ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(log->GetDataLastRadek(0), "");
    EXPECT_EQ(log->GetStatistiku(TAkceList::FStOk), 1);
    EXPECT_EQ(log->GetStatistiku(TAkceList::FStError), 1);
    EXPECT_EQ(log->Panely[TAkceList::FStError]->text(), "1");
    EXPECT_EQ(log->Panely[TAkceList::FStWarning]->text(), "0");

    // A value of several lines in a fixed column takes several list lines.
    log->AddRadek(TAkceList::FStWarning, {QStringLiteral("102"), QStringLiteral("první\rdruhá")});
    EXPECT_EQ(log->ListView1->topLevelItemCount(), 4);
    EXPECT_EQ(log->GetDataLastRadek(1), "první\rdruhá");
    EXPECT_TRUE(log->IsOKOrWarning());
    TAkceList::Kill(log);
    EXPECT_EQ(log, nullptr);
}

TEST(AkceList, SavedFileForEachFilter) {
    TAkceList* log = novyLog();
    log->AddRadek(TAkceList::FStOk, {QStringLiteral("101"), QStringLiteral("OK")});
    log->AddRadek(TAkceList::FStError, {QStringLiteral("102"), QStringLiteral("Nelze\rsmazat")});
    log->AddRadek(TAkceList::FStWarning, {QStringLiteral("10345"), QStringLiteral("Pozor")});
    const QString hlavicka = QStringLiteral("     Číslo  Stav    ");
    const struct {
        QList<int> stavy;
        QStringList radky;
    } pripady[] = {
        {{TAkceList::FStNic},
         {hlavicka, "OK   101    OK      ", "Err  102    Nelze   ", "Err         smazat  ",
          "Wr   10345  Pozor   "}},
        {{TAkceList::FStOk}, {hlavicka, "OK   101    OK      "}},
        {{TAkceList::FStError, TAkceList::FStWarning},
         {hlavicka, "Err  102    Nelze   ", "Err         smazat  ", "Wr   10345  Pozor   "}},
        {{TAkceList::FStError}, {hlavicka, "Err  102    Nelze   ", "Err         smazat  "}},
    };
    for (const auto& p : pripady) EXPECT_EQ(ulozeno(log, p.stavy), p.radky) << p.stavy.first();
    TAkceList::Kill(log);

    // Nothing matches: the header line alone.
    log = novyLog();
    log->AddRadek(TAkceList::FStOk, {QStringLiteral("101"), QStringLiteral("OK")});
    EXPECT_EQ(ulozeno(log, {TAkceList::FStError}), QStringList{QStringLiteral("    Číslo  Stav  ")});
    TAkceList::Kill(log);
}

TEST(AkceList, InterruptionKeepsRowsAndEndsTheCaption) {
    bool stop = true;
    TAkceList* log = novyLog(&stop);
    EXPECT_FALSE(stop);  // cleared when the log is created
    EXPECT_EQ(log->ButtonOK->text(), "Přerušit");
    log->AddRadek(TAkceList::FStRuning, {QStringLiteral("101"), QStringLiteral("Probíhá ...")});
    ModalAnswerer odpovedi;
    odpovedi.then([](QWidget* okno) {
        for (auto* b : okno->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("&Ano"))
                b->click();
    });
    log->ButtonOK->click();
    EXPECT_TRUE(stop);
    EXPECT_TRUE(log->windowTitle().endsWith("Přerušeno uživatelem"));
    EXPECT_EQ(log->ListView1->topLevelItemCount(), 1);
    // The user cannot close it before the end.
    log->close();
    EXPECT_TRUE(log->isVisible());
    TAkceList::Kill(log);
}

TEST(AkceList, EndWaitsForTheUserOnlyWhenSomethingWentWrong) {
    TAkceList* log = novyLog();
    log->AddRadek(TAkceList::FStOk, {QStringLiteral("101"), QStringLiteral("OK")});
    ModalAnswerer odpovedi;
    TAkceList::setModalAndKill(log, true);  // all OK: closes at once
    EXPECT_EQ(log, nullptr);
    EXPECT_TRUE(odpovedi.answered().isEmpty());

    log = novyLog();
    log->AddRadek(TAkceList::FStError, {QStringLiteral("102"), QStringLiteral("Chyba")});
    odpovedi.then([](QWidget* okno) {
        auto* seznam = okno->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
        EXPECT_NE(seznam, nullptr);
        ModalAnswerer::clickButton(okno, QStringLiteral("ButtonOK"));
    });
    TAkceList::setModalAndKill(log, true);
    EXPECT_EQ(log, nullptr);
    EXPECT_TRUE(odpovedi.finished());
    EXPECT_EQ(odpovedi.answered(), QStringList{QStringLiteral("AkceList")});
}
