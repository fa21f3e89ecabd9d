#include "plugin/admin/pedPlgEditor_Mervan.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

#include "kit/TplgNormalizace.h"
#include "plugin/schema/plgTabulky.h"
#include "plugin/shell/StrazUdalosti.h"

TfrmPlgEditor_Mervan::TfrmPlgEditor_Mervan(const TQuintor& quintor, const TplgTabulkaDef& tabulka,
                                           TplgRezimEditoru rezim, const com::Variant& idRadku,
                                           QWidget* parent)
    : TfrmPlgEditor(quintor, tabulka, rezim, idRadku, parent) {
    NactiHGlob(Quintor());
    napojovatko = std::make_unique<TNapoj>(Quintor(), this);
}

TfrmPlgEditor_Mervan::~TfrmPlgEditor_Mervan() = default;

void TfrmPlgEditor_Mervan::Chranene(const std::function<void()>& obsluha) {
    TStrazUdalosti::Spust(Quintor().get(), obsluha);
}

bool TfrmPlgEditor_Mervan::isReadOnly() const {
    return Blokovany() || DataSource->ReadOnly;
}

bool TfrmPlgEditor_Mervan::NovaVetaAndNeBylaZmena() const {
    return DataSource->Novy && !DataSource->zmeneno();
}

void TfrmPlgEditor_Mervan::NastavReadOnly(QWidget* control, bool readOnly) {
    auto obarvi = [readOnly](QWidget* w) {
        QPalette paleta = w->palette();
        paleta.setColor(QPalette::Base,
                        QApplication::palette().color(readOnly ? QPalette::Button : QPalette::Base));
        w->setPalette(paleta);
    };
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setReadOnly(readOnly);
        obarvi(edit);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        memo->setReadOnly(readOnly);
        obarvi(memo);
    } else if (auto* text = qobject_cast<QTextEdit*>(control)) {
        text->setReadOnly(readOnly);
        obarvi(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        combo->setEnabled(!readOnly);
    } else if (qobject_cast<QCheckBox*>(control) != nullptr ||
               qobject_cast<QPushButton*>(control) != nullptr) {
        control->setEnabled(!readOnly);
    }
}

void TfrmPlgEditor_Mervan::OpenAllQueries() {
    TfrmPlgEditor::OpenAllQueries();
    if (isReadOnly())
        DataSource->ReadOnly = true;
    const bool readOnly = DataSource->ReadOnly;
    for (QWidget* w : findChildren<QWidget*>())
        if (w != BtnOK && w != BtnStorno)
            NastavReadOnly(w, readOnly);
    if (!readOnly)
        setForm();
    napojovatko->UpdateAndNaplnAll();
}

bool TfrmPlgEditor_Mervan::Validace() {
    return TfrmPlgEditor::Validace() && napojovatko->AllDataOK();
}

const TplgTabulkaDef& TfrmPlgEditor_Mervan::TabulkaPluginu(TplgTabulka tabulka) {
    TplgNormalizace::normalizujJednou(TabulkyPluginu());
    return *TabulkaDef(tabulka);
}
