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

TBarCodeEd::TBarCodeEd(QLineEdit* Edit, TProcBarCodeSet ProcBarCodeSet) {
    TfrCEAForm* form = Edit != nullptr ? qobject_cast<TfrCEAForm*>(Edit->window()) : nullptr;
    if (form == nullptr) {
        return;
    }
    FEdit = Edit;
    FForm = form;
    FProcBarCodeSet = std::move(ProcBarCodeSet);
    FEdit->installEventFilter(this);
    FZmenaSpojeni = connect(FEdit, &QLineEdit::textChanged, this, [this] { Zmena(); });
    OldCloseQuery = FForm->OnCloseQuery;
    FForm->OnCloseQuery = [this] { return CloseQuery(); };
}

TBarCodeEd::~TBarCodeEd() {
    if (FEdit) {
        FEdit->removeEventFilter(this);
    }
    disconnect(FZmenaSpojeni);
    if (FForm) {
        FForm->OnCloseQuery = OldCloseQuery;
    }
}

bool TBarCodeEd::eventFilter(QObject* objekt, QEvent* udalost) {
    if (objekt != FEdit.data() || FNahrazuji) {
        return QObject::eventFilter(objekt, udalost);
    }
    bool vysledek = false;
    FForm->Chranene([&] {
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
    QApplication::sendEvent(FEdit, &nahrazena);
    FNahrazuji = false;
    return true;
}

void TBarCodeEd::Zmena() {
    if (FEdit->text().trimmed().isEmpty() || FZmenaObsahu) {
        return;
    }
    VypniVychoziTlacitka();
    FZmenaObsahu = true;
}

bool TBarCodeEd::CloseQuery() {
    if (FEdit && FEdit->hasFocus() && FForm->ModalResult() == mrOk) {
        DokonciKod();
        return false;
    }
    return OldCloseQuery ? OldCloseQuery() : true;
}

void TBarCodeEd::DokonciKod() {
    if (!FEdit || !FForm || FDokoncuji) {
        return;
    }
    FDokoncuji = true;
    if (FEdit->hasFocus()) {
        PresunFokus();
    }
    FDokoncuji = false;
    if (!FZmenaObsahu) {
        return;
    }
    const int vysledek = FForm->ModalResult();
    auto* aktivni = qobject_cast<QAbstractButton*>(FForm->focusWidget());
    if (vysledek == mrCancel || vysledek == mrAbort ||
        (aktivni != nullptr && aktivni->property("Cancel").toBool())) {
        FEdit->clear();
    }
    FZmenaObsahu = false;
    VratVychoziTlacitka();
    if (!FEdit->text().trimmed().isEmpty() && FProcBarCodeSet) {
        FProcBarCodeSet();
    }
}

void TBarCodeEd::PresunFokus() {
    for (QWidget* w = FEdit->nextInFocusChain(); w != nullptr && w != FEdit; w = w->nextInFocusChain()) {
        if (w->window() == FForm && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TBarCodeEd::VypniVychoziTlacitka() {
    for (QPushButton* tlacitko : FForm->findChildren<QPushButton*>()) {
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
    for (const QPushButton* tlacitko : FForm->findChildren<QPushButton*>()) {
        if (tlacitko->isDefault() && tlacitko->isVisible()) {
            return true;
        }
    }
    return false;
}
