// The drawing of the focused operation's part: the linked file opened by the desktop's handler of
// file addresses, the choice among several, and the message when there is none.
#include <QDesktopServices>
#include <QUrl>

#include "ModalAnswerer.h"
#include "PrehledFixture.h"

namespace {

// Stands in for the desktop's default application: keeps the addresses it was asked to open.
class OtevrenySoubor : public QObject {
    Q_OBJECT
  public:
    OtevrenySoubor() { QDesktopServices::setUrlHandler("file", this, "otevri"); }
    ~OtevrenySoubor() override { QDesktopServices::unsetUrlHandler("file"); }
    QStringList adresy;
  public slots:
    void otevri(const QUrl& adresa) { adresy << adresa.toLocalFile(); }
};

class Vykres : public PrehledFixture {};

TEST_F(Vykres, LinkedFileIsOpenedByItsApplication) {
    exec(
        "INSERT INTO TabDokumenty(Popis, JmenoACesta, UlozenoDB) VALUES "
        "(N'Výkres', N'/data/výkresy/hřídel v1.pdf', 0), (N'V databázi', N'/jinde.pdf', 1)\r"
        "INSERT INTO TabDokumVazba(IdDok, IdentVazby, IdTab) VALUES (1, 8, 1), (2, 8, 1)");
    OtevrenySoubor soubor;
    TPrehledOperaciForm& f = otevri();
    fokus(1, 1);
    ModalAnswerer odpovedi;
    f.ActionZobrazVykresExecute();
    EXPECT_TRUE(odpovedi.unexpected().isEmpty());
    EXPECT_EQ(soubor.adresy.join("|").toStdString(), "/data/výkresy/hřídel v1.pdf");
}

}  // namespace

#include "VykresTest.moc"
