#pragma once
// A host on a fresh database with the plug-in installed by the built library and a small factory
// for the login screens: employees 42 (code "123", badge "CHIP42") and 43 (badge "CHIP43"),
// workplaces P01 and P02 of group "OBR", P03 blocked, P04 with a long name; the configuration row
// in the test's hand. The screens run in this process on host services of the fixture's host.

#include <QString>

#include <memory>
#include <optional>
#include <string>

#include "ShellFixture.h"

class QAbstractButton;
class QWidget;
class TKlavesnice;

class LoginFixture : public ShellFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    IQuintor* quintor() { return quintor_->get(); }
    void nastavKonfiguraci(const std::string& prirazeni);
    int cislo(const std::string& sql);

    /// Shows a screen and lets it start.
    static void ukaz(QWidget* okno);
    /// Presses the keypad keys of the text ("O" = OK, "<" = backspace, "C" = clear).
    static void stiskni(TKlavesnice* klavesnice, const std::string& klavesy);
    /// Texts of the value lines under a phase of a phase list.
    static QStringList hodnotyFaze(QWidget* okno, int faze);
    /// The workplace buttons of the login screen, in layout order.
    static QList<QAbstractButton*> tlacitkaPracovist(QWidget* okno);

    int idP01_ = 0, idP02_ = 0, idP04_ = 0;
    std::optional<TQuintor> quintor_;
};

/// The text of a terminal message box or a host message box.
std::string textZpravy(QWidget* okno);
/// Answers a terminal or host message box with its first button.
void potvrdZpravu(QWidget* okno);
