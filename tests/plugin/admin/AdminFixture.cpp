#include "AdminFixture.h"

#include <QLabel>
#include <QMessageBox>

#include "ModalAnswerer.h"
#include "core/HostServices.h"

namespace {

// Employees 101-103; workplaces P01 and P02 of cost centre 100 and the blocked P10 of 200.
const char* const kData = R"SQL(
INSERT INTO TabTarH(Tarif, Nazev, Sazba) VALUES (N'T1', N'Dělník', 360)
INSERT INTO TabCisZam(Cislo, Prijmeni, Jmeno, IDTarif) VALUES
  (101, N'Novák', N'Jan', 1), (102, N'Svoboda', N'Petr', 1), (103, N'Dvořák', N'Karel', 1)
INSERT INTO TabCisZam_EXT(ID) SELECT ID FROM TabCisZam WHERE Cislo<>103
INSERT INTO TabStrom(Cislo, Nazev, Sklad) VALUES (N'100', N'Obrobna', 0), (N'200', N'Montáž', 0)
INSERT INTO TabCPraco(IDTabStrom, Pracoviste, Nazev, Blokovano) VALUES
  (N'100', N'P01', N'Soustruhy', 0), (N'100', N'P02', N'Frézy', 0), (N'200', N'P10', N'Stará linka', 1)
)SQL";

}  // namespace

void AdminFixture::SetUp() {
    ShellFixture::SetUp();
    if (HasFatalFailure())
        return;
    hodiny_ = std::make_shared<tsql::ManualClock>(std::chrono::sys_days{std::chrono::year{2026} / 3 / 2} +
                                                  std::chrono::hours{8});
    session_->setClock(hodiny_);
    ASSERT_EQ(run(871, "", -3), "");
    exec(kData);
}

TQuintor AdminFixture::volani(std::optional<int> aktualni, const std::string& oznacene) {
    host::CallContext context;
    if (aktualni)
        context.currentRowId = *aktualni;
    context.markedRowIds = oznacene;
    context.refreshBrowse = [this](int32_t co) { obnoveni_.push_back(co); };
    auto services = com::ComPtr<IQuintor>::attach(new host::HostServices(*host_, context));
    return TQuintor(services.get());
}

void AdminFixture::posunHodiny(int sekundy) {
    hodiny_->advance(std::chrono::seconds{sekundy});
}

std::string textOkna(QWidget* okno) {
    if (auto* box = qobject_cast<QMessageBox*>(okno))
        return box->text().toStdString();
    return ModalAnswerer::labelText(okno).toStdString();
}
