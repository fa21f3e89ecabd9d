#pragma once
// A host on a fresh database with the plug-in installed by the built library, a small factory
// (employees, workplaces, one released order with two operations and its material) and the
// session clock in the test's hand.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "ShellFixture.h"
#include "plugin/engine/GData.h"

class EngineFixture : public ShellFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    IQuintor* quintor() { return quintor_->get(); }
    /// A session of the employee logged in by number, at workplace P01 (machine S1).
    std::unique_ptr<TGlobalData> prihlas(int cisloZam);
    /// The database's ID of a row found by the condition.
    int id(const std::string& tabulka, const std::string& podminka);
    /// Moves the server's clock on (negative: back).
    void posun(std::chrono::seconds o);
    void nastavKonfiguraci(const std::string& prirazeni);
    /// Co-worker rows of the employee: his own with koeficientVlastni, then one per pair.
    void spolupracovnici(int cisloZam, double koeficientVlastni,
                         std::initializer_list<std::pair<int, double>> dalsi);
    /// The text of the first message box (terminal or host) the action shows, answered with OK;
    /// "" when it shows none.
    template <class Akce>
    std::string zprava(Akce akce);

    int idPrikaz_ = 0;
    int idP01_ = 0, idP02_ = 0, idS1_ = 0;
    std::shared_ptr<tsql::ManualClock> hodiny_;
    std::optional<TQuintor> quintor_;
};

std::string textZpravy(QWidget* okno);
void potvrdZpravu(QWidget* okno);

#include "ModalAnswerer.h"

template <class Akce>
std::string EngineFixture::zprava(Akce akce) {
    std::string text;
    ModalAnswerer odpovedi;
    odpovedi.then([&](QWidget* okno) {
        text = textZpravy(okno);
        potvrdZpravu(okno);
    });
    akce();
    return text;
}
