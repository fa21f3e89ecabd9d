#include "poBarCode.h"

#include "plugin/admin/fr_0_Plg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Scan codes of the physical keys (X/xkb keycodes: evdev code + 8, as Linux platforms deliver
// them): the digit row "1".."9", "0" and the minus key right of it.
constexpr quint32 kScanJednicka = 10;
constexpr quint32 kScanNula = 19;
constexpr quint32 kScanMinus = 20;

}  // namespace

QChar TBarCodeEd::ZnakKlavesy(const QKeyEvent* udalost) {
    const quint32 scan = udalost->nativeScanCode();
    if (scan >= kScanJednicka && scan < kScanNula) {
        return QChar(u'1' + (scan - kScanJednicka));
    }
    if (scan == kScanNula) {
        return QChar(u'0');
    }
    if (scan == kScanMinus) {
        return QChar(u'-');
    }
    if (udalost->modifiers() & Qt::KeypadModifier) {
        return QChar();  // the numeric keypad types digits anyway
    }
    const int klavesa = udalost->key();
    if (klavesa >= Qt::Key_A && klavesa <= Qt::Key_Z) {
        return QChar(u'A' + (klavesa - Qt::Key_A));
    }
    if (scan == 0) {  // a key event without a physical key behind it
        if (klavesa >= Qt::Key_0 && klavesa <= Qt::Key_9) {
            return QChar(u'0' + (klavesa - Qt::Key_0));
        }
        if (klavesa == Qt::Key_Minus) {
            return QChar(u'-');
        }
    }
    return QChar();
}

TBarCodeEd::TBarCodeEd(QLineEdit* Edit, TProcBarCodeSet ProcBarCodeSet) : QObject(Edit) {
    TfrCEAForm* form = Edit != nullptr ? qobject_cast<TfrCEAForm*>(Edit->window()) : nullptr;
    if (form == nullptr) {
        return;
    }
    FEdit = Edit;
    FForm = form;
    FProcBarCodeSet = std::move(ProcBarCodeSet);
    Edit->installEventFilter(this);
    FZmenaSpojeni = connect(Edit, &QLineEdit::textChanged, this, [this] {
        if (Form() != nullptr && this->Edit() != nullptr) {
            Zmena();
        }
    });
    OldCloseQuery = form->OnCloseQuery;
    form->OnCloseQuery = [this] { return CloseQuery(); };
}

TBarCodeEd::~TBarCodeEd() {
    if (QLineEdit* pole = Edit()) {
        pole->removeEventFilter(this);
    }
    disconnect(FZmenaSpojeni);
    if (TfrCEAForm* form = Form()) {
        form->OnCloseQuery = OldCloseQuery;
    }
}

QLineEdit* TBarCodeEd::Edit() const {
    return qobject_cast<QLineEdit*>(FEdit.data());
}

TfrCEAForm* TBarCodeEd::Form() const {
    return qobject_cast<TfrCEAForm*>(FForm.data());
}

bool TBarCodeEd::eventFilter(QObject* objekt, QEvent* udalost) {
    TfrCEAForm* form = Form();
    if (objekt != FEdit.data() || FNahrazuji || form == nullptr || Edit() == nullptr) {
        return QObject::eventFilter(objekt, udalost);
    }
    bool vysledek = false;
    form->Chranene([&] {
        switch (udalost->type()) {
            case QEvent::KeyPress:
                vysledek = KlavesaDolu(static_cast<QKeyEvent*>(udalost));
                break;
            case QEvent::FocusOut: {
                const Qt::FocusReason duvod = static_cast<QFocusEvent*>(udalost)->reason();
                // Another window or a popup taking the keyboard does not mean leaving the field.
                if (duvod != Qt::ActiveWindowFocusReason && duvod != Qt::PopupFocusReason && !FDokoncuji) {
                    DokonciKod();
                }
                break;
            }
            default:
                break;
        }
    });
    return vysledek;
}

bool TBarCodeEd::KlavesaDolu(QKeyEvent* udalost) {
    BarCodeKey = ZnakKlavesy(udalost);
    if (udalost->key() == Qt::Key_Return || udalost->key() == Qt::Key_Enter) {
        BarCodeKey = QChar();
        if (!FZmenaObsahu && MaVychoziTlacitko()) {
            return false;  // nothing typed: Enter keeps its meaning for the form
        }
        DokonciKod();
        return true;
    }
    const QChar nahrada = BarCodeKey;
    BarCodeKey = QChar();
    if (nahrada.isNull() || udalost->text().isEmpty() || udalost->text() == QString(nahrada)) {
        return false;
    }
    QKeyEvent nahrazena(QEvent::KeyPress, udalost->key(), udalost->modifiers(), udalost->nativeScanCode(),
                        udalost->nativeVirtualKey(), udalost->nativeModifiers(), QString(nahrada),
                        udalost->isAutoRepeat(), ushort(udalost->count()));
    FNahrazuji = true;
    QApplication::sendEvent(Edit(), &nahrazena);
    FNahrazuji = false;
    return true;
}

void TBarCodeEd::Zmena() {
    if (Edit()->text().trimmed().isEmpty() || FZmenaObsahu) {
        return;
    }
    VypniVychoziTlacitka();
    FZmenaObsahu = true;
}

bool TBarCodeEd::CloseQuery() {
    if (Edit() != nullptr && Edit()->hasFocus() && Form()->ModalResult() == mrOk) {
        DokonciKod();
        return false;
    }
    return OldCloseQuery ? OldCloseQuery() : true;
}

void TBarCodeEd::DokonciKod() {
    if (Edit() == nullptr || Form() == nullptr || FDokoncuji) {
        return;
    }
    FDokoncuji = true;
    if (Edit()->hasFocus()) {
        PresunFokus();
    }
    FDokoncuji = false;
    if (!FZmenaObsahu) {
        return;
    }
    const int vysledek = Form()->ModalResult();
    auto* aktivni = qobject_cast<QAbstractButton*>(Form()->focusWidget());
    if (vysledek == mrCancel || vysledek == mrAbort ||
        (aktivni != nullptr && aktivni->property("Cancel").toBool())) {
        Edit()->clear();
    }
    FZmenaObsahu = false;
    VratVychoziTlacitka();
    if (!Edit()->text().trimmed().isEmpty() && FProcBarCodeSet) {
        FProcBarCodeSet();
    }
}

void TBarCodeEd::PresunFokus() {
    for (QWidget* w = Edit()->nextInFocusChain(); w != nullptr && w != Edit(); w = w->nextInFocusChain()) {
        if (w->window() == Form() && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TBarCodeEd::VypniVychoziTlacitka() {
    for (QPushButton* tlacitko : Form()->findChildren<QPushButton*>()) {
        if (tlacitko->isDefault()) {
            tlacitko->setDefault(false);
            Buttons.append(tlacitko);
        }
    }
}

void TBarCodeEd::VratVychoziTlacitka() {
    for (const QPointer<QPushButton>& tlacitko : Buttons) {
        if (tlacitko) {
            tlacitko->setDefault(true);
        }
    }
    Buttons.clear();
}

bool TBarCodeEd::MaVychoziTlacitko() const {
    for (const QPushButton* tlacitko : Form()->findChildren<QPushButton*>()) {
        if (tlacitko->isDefault() && tlacitko->isVisible()) {
            return true;
        }
    }
    return false;
}
