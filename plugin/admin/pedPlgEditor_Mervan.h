#pragma once
// `TfrmPlgEditor_Mervan`: the plug-in's record editor base between the kit's generic editor and
// the concrete editors: read-only handling of every control, the lookup links of the window and
// their validation.

#include <memory>

#include "kit/TfrmPlgEditor.h"
#include "plugin/admin/NapojPlg.h"

class TfrmPlgEditor_Mervan : public TfrmPlgEditor {
    Q_OBJECT
  public:
    TfrmPlgEditor_Mervan(const TQuintor& quintor, const TplgTabulkaDef& tabulka, TplgRezimEditoru rezim,
                         const com::Variant& idRadku, QWidget* parent = nullptr);
    ~TfrmPlgEditor_Mervan() override;

    void OpenAllQueries() override;
    bool Validace() override;
    virtual bool isReadOnly() const;
    // Hook for an editable form, after its controls were made editable.
    virtual void setForm() {}
    bool NovaVetaAndNeBylaZmena() const;

    // The read-only state of one control (edits, combo and check boxes, buttons); others unchanged.
    static void NastavReadOnly(QWidget* control, bool readOnly);

    // The plug-in's declaration of a table, normalised (column names of the kit's user types filled in).
    static const TplgTabulkaDef& TabulkaPluginu(TplgTabulka tabulka);

    std::unique_ptr<TNapoj> napojovatko;

  protected:
    void Chranene(const std::function<void()>& obsluha) override;
};
