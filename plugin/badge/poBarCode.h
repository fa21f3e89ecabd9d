#pragma once
// Keyboard-wedge helper `TBarCodeEd`: turns what a barcode or USB badge reader types into a field
// into one completed code and calls the screen back.
//
//     FBarCodeEd = std::make_unique<TBarCodeEd>(cBarcode, [this] { NactiCarovyKod(); });
//
// - The digit row and the minus key give "0".."9" and "-" by their physical position (the key's
//   scan code), letter keys give capital letters, whatever keyboard layout, Shift or Caps Lock the
//   computer has; so a reader that sends US key codes types the right code on a Czech keyboard.
// - While a code is being typed (from the first change of the field) the form's default buttons
//   are switched off, so Enter completes the code instead of pressing them.
// - A code completes with Enter, with the field losing the focus, or with an attempt to confirm
//   the form (modal result OK while the field has the focus: the form stays open). Each completed
//   code calls the completion action exactly once; an unchanged field calls nothing.
// - On completion the focus moves to the next control in tab order; when the form is being
//   cancelled (modal result cancel/abort) or the focus went to a cancel button (a button with the
//   property "Cancel" set true), the field is emptied instead of completed.
// The field's own signal connections and the form's own close check keep working: they are chained,
// and the destructor puts the form's close check back. The helper is a child of its field, so it
// lives as long as the field; deleting it earlier detaches it. The helper needs the field to be inside a
// plug-in window (TfrCEAForm); otherwise it does nothing.

#include <QChar>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QLineEdit;
class QPushButton;
class TfrCEAForm;

using TProcBarCodeSet = std::function<void()>;

class TBarCodeEd : public QObject {
    Q_OBJECT
  public:
    TBarCodeEd(QLineEdit* Edit, TProcBarCodeSet ProcBarCodeSet);
    ~TBarCodeEd() override;

    // Completes the code in the field now (what Enter, leaving the field or confirming does).
    void DokonciKod();

    // The character a key stands for on the key cap (see above), or a null QChar.
    static QChar ZnakKlavesy(const QKeyEvent* udalost);

    bool ZmenaObsahu() const { return FZmenaObsahu; }

  protected:
    bool eventFilter(QObject* objekt, QEvent* udalost) override;

  private:
    bool KlavesaDolu(QKeyEvent* udalost);
    void Zmena();
    bool CloseQuery();
    void VypniVychoziTlacitka();
    void VratVychoziTlacitka();
    void PresunFokus();
    bool MaVychoziTlacitko() const;

    // The field and its form, or null while either is being destroyed (their own parts are gone
    // then, and Qt still delivers a last focus change).
    QLineEdit* Edit() const;
    TfrCEAForm* Form() const;

    QPointer<QObject> FEdit;
    QPointer<QObject> FForm;
    QChar BarCodeKey;
    std::function<bool()> OldCloseQuery;
    TProcBarCodeSet FProcBarCodeSet;
    bool FZmenaObsahu = false;
    bool FDokoncuji = false;
    bool FNahrazuji = false;
    QList<QPointer<QPushButton>> Buttons;
    QMetaObject::Connection FZmenaSpojeni;
};
