#pragma once
// The driver card: name, date of birth, the licence with its date of issue
// and the sixteen licence categories. The register "Водители" fills it,
// shows it and writes what it holds; the card refuses, with a message, a
// driver it cannot save (no name, no licence number, a birth date to come).

#include "ui/FixedForm.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <array>

class TfmDriver : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    // A licence category: its box, the list's field and the write's parameter
    // (category A's are catA and @catA, every other bears the category's name).
    struct Category {
        const char* box;
        const char16_t* field;
        const char16_t* param;
    };
    static const std::array<Category, 16> kCategories;

    explicit TfmDriver(QWidget* parent = nullptr);

    QLineEdit* fio;
    QDateEdit* Birth;
    std::array<QCheckBox*, 16> categories; // in the order of kCategories
    QLineEdit* prava;
    QDateEdit* data;
    QPushButton* BOk;
    QPushButton* BCancel;

    void BOkClick();
};

extern TfmDriver* fmDriver;
