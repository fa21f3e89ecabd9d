#include "EngineFixture.h"

#include <QLabel>

#include "MalaTovarna.h"
#include "tsql/tsql.h"

void EngineFixture::SetUp() {
    ShellFixture::SetUp();
    if (HasFatalFailure())
        return;
    hodiny_ = std::make_shared<tsql::ManualClock>(std::chrono::sys_days{std::chrono::year{2026} / 3 / 2} +
                                                  std::chrono::hours{8});
    session_->setClock(hodiny_);
    ASSERT_EQ(run(871, "", -3), "");
    quintor_.emplace(services());
    exec(kMalaTovarna);
    idPrikaz_ = id("TabPrikaz", "Rada=N'VP' AND Prikaz=1");
    idP01_ = id("TabCPraco", "Pracoviste=N'P01'");
    idP02_ = id("TabCPraco", "Pracoviste=N'P02'");
    idS1_ = id("TabCisStroju", "Kod=N'S1'");
}

void EngineFixture::TearDown() {
    quintor_.reset();
    ShellFixture::TearDown();
}

std::unique_ptr<TGlobalData> EngineFixture::prihlas(int cisloZam) {
    auto gd = TGlobalData::PrihlaseniBezHesla(quintor(), cisloZam, 0, 0, 0);
    if (gd) {
        gd->IDPracoviste = idP01_;
        gd->IDStroje = idS1_;
    }
    return gd;
}

int EngineFixture::id(const std::string& tabulka, const std::string& podminka) {
    return cislo("SELECT ID FROM " + tabulka + " WHERE " + podminka);
}

void EngineFixture::posun(std::chrono::seconds o) {
    hodiny_->advance(o);
}

void EngineFixture::nastavKonfiguraci(const std::string& prirazeni) {
    exec("UPDATE MTab_LCDKonfigurace SET " + prirazeni + " WHERE ID=0");
}

void EngineFixture::spolupracovnici(int cisloZam, double koeficientVlastni,
                                    std::initializer_list<std::pair<int, double>> dalsi) {
    std::string sql = "INSERT INTO MTab_Spolupracovnici(CisloZam, CisloSP, Koeficient, Datum) VALUES (" +
                      std::to_string(cisloZam) + ", " + std::to_string(cisloZam) + ", " +
                      std::to_string(koeficientVlastni) + ", GETDATE())";
    for (const auto& [cisloSP, koeficient] : dalsi)
        sql += ", (" + std::to_string(cisloZam) + ", " + std::to_string(cisloSP) + ", " +
               std::to_string(koeficient) + ", GETDATE())";
    exec(sql);
}

std::string textZpravy(QWidget* okno) {
    if (auto* label = okno->findChild<QLabel*>(QStringLiteral("LabelMsg")))
        return label->text().toStdString();
    return ModalAnswerer::labelText(okno).toStdString();
}

void potvrdZpravu(QWidget* okno) {
    const bool terminal = okno->findChild<QWidget*>(QStringLiteral("SpeedButton1")) != nullptr;
    ModalAnswerer::clickButton(okno, terminal ? QStringLiteral("SpeedButton1") : QStringLiteral("ButtonOK"));
}
