#pragma once
// The model card: a make and model with its kind and the defaults a new
// vehicle of it takes. The register "Марка, модели ТС" fills it, shows it and
// writes what it holds; the card keeps its lookups in step and refuses, with
// a message, a model it cannot save (an empty name, a norm that is no number).

#include "ui/FixedForm.h"

#include <QLineEdit>
#include <QPushButton>

namespace vesk::ui {
class LookupList;
}

class TfmTModel : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmTModel(QWidget* parent = nullptr);

    vesk::ui::LookupList* tVid_ts;
    QLineEdit* tName;
    vesk::ui::LookupList* tTypeTS;
    vesk::ui::LookupList* tVid_deyat;
    QLineEdit* tMosh;
    QLineEdit* tMassa;
    QLineEdit* norma;
    vesk::ui::LookupList* tFuel_type;
    vesk::ui::LookupList* tFuel;
    QPushButton* BOk;
    QPushButton* BCancel;

    void FormShow();
    void tVid_tsClick();
    void tFuel_typeClick();
    void BOkClick();

    // The norm as the write takes it: the number of the edit's text (0 for
    // an empty edit).
    double normValue() const;

protected:
    void showEvent(QShowEvent* event) override;
};

extern TfmTModel* fmTModel;
