// The event-handler guard with the real host stand-in: the failure reaches the user through the
// host's ShowError; a host that cannot show it leaves it to a plain message box.
#include "plugin/shell/StrazUdalosti.h"

#include "ModalAnswerer.h"
#include "core/Host.h"
#include "core/HostServices.h"
#include "ui/HostWindows.h"

#include <QMessageBox>
#include <QTemporaryDir>

#include <tsql/tsql.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

class StrazHostitelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(adresar.isValid());
        session = std::make_unique<tsql::Session>(adresar.filePath(QStringLiteral("host.db")).toStdString());
        hostitel = std::make_unique<host::Host>(*session);
        sluzby = com::ComPtr<IQuintor>::attach(new host::HostServices(*hostitel, host::CallContext{}));
    }

    // The window that appeared for a failing handler, with its text.
    struct Zprava {
        QString jmeno;
        QString text;
    };
    Zprava ZpravaPo(const std::function<void()>& obsluha) {
        Zprava zprava;
        ModalAnswerer odpovedi;
        odpovedi.then([&](QWidget* okno) {
            zprava.jmeno = okno->objectName();
            auto* box = qobject_cast<QMessageBox*>(okno);
            zprava.text =
                okno->objectName().isEmpty() && box != nullptr ? box->text() : ModalAnswerer::labelText(okno);
            okno->close();
        });
        TStrazUdalosti::Spust(sluzby.get(), obsluha);
        EXPECT_TRUE(odpovedi.finished());
        return zprava;
    }

    QTemporaryDir adresar;
    std::unique_ptr<tsql::Session> session;
    std::unique_ptr<host::Host> hostitel;
    com::ComPtr<IQuintor> sluzby;
};

TEST_F(StrazHostitelTest, ChybuUkazeHostitelPresShowError) {
    host::HostWindows okna(*hostitel);
    hostitel->setUi(&okna);
    const Zprava zprava = ZpravaPo([] { throw std::runtime_error("Operace nebyla nalezena."); });
    EXPECT_EQ(zprava.text, QStringLiteral("Operace nebyla nalezena."));
    EXPECT_EQ(zprava.jmeno, QStringLiteral("HostErrorBox"));
}

TEST_F(StrazHostitelTest, HostitelBezOkenPredaChybuProstemuOknu) {
    const Zprava zprava = ZpravaPo([] { throw std::runtime_error("Operace nebyla nalezena."); });
    EXPECT_EQ(zprava.text, QStringLiteral("Operace nebyla nalezena."));
    EXPECT_EQ(zprava.jmeno, QString());  // the plain message box, not a host window
}

}  // namespace
