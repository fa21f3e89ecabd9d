#pragma once
// The small factory of the engine's tests plus a few more operations at workplace P01, a reason
// of interruption, and the operations overview of worker 101 opened on it (not shown: its steps
// are run directly, nested dialogs are answered by a ModalAnswerer).
//
// Operations at P01 beside VP 1 / 0010 (order Z1, 10 pieces before it):
//   VP 2 (order 1234): 0010 barcode "VP2'10" and 0020 barcode "VP2-20", 5 pieces each,
//                      0030 with nothing arrived from 0020;
//   VP 3 (order 99):   0010, 3 pieces.

#include <memory>
#include <string>

#include <QString>

#include "EngineFixture.h"
#include "plugin/screens/frPrehledOperaci.h"

class PrehledFixture : public EngineFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    /// The overview of the logged-in worker 101 after creating and showing.
    TPrehledOperaciForm& otevri();
    /// The displayed row of an operation ("VP 2 / 2"), -1 when it is not listed.
    int radek(int prikaz, int doklad);
    /// "prikaz/doklad" of every listed row, in display order (or sorted), separated by blanks.
    std::string seznam(bool serazeny = false);
    /// Focuses the row of an operation (it must be listed).
    void fokus(int prikaz, int doklad);
    /// The state and the number of open events of an operation in the event log.
    std::string udalosti(int prikaz, int doklad);
    /// Names of the enabled state actions for the focused row.
    std::string povoleneAkce();

    std::unique_ptr<TGlobalData> gd_;
    std::unique_ptr<TPrehledOperaciForm> form_;
    int idVP2_ = 0, idVP3_ = 0, duvod_ = 0;
};

/// Answers the next touch message box with the button of that caption ("Ano", "Ne", "OK"), keeping its text.
class ModalAnswerer;
void odpovez(ModalAnswerer& odpovedi, const QString& tlacitko, std::string* text = nullptr);
