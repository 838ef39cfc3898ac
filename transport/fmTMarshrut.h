#pragma once
// The route card "Добавление нового маршрута" / "Редактирование маршрута":
// point A and point B, each a region, a settlement of that region and a
// free text, and the distance. The two points' lookups are independent
// (point B has lists of its own). The register "Маршруты" fills the card,
// shows it and writes what it holds; the card refuses, with a message, a
// distance that is missing, no number or negative, and a point without a
// settlement.

#include "ui/FixedForm.h"

#include <QLineEdit>
#include <QPushButton>

namespace vesk::ui {
class LookupList;
}

class TfmTMarshrut : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmTMarshrut(QWidget* parent = nullptr);

    vesk::ui::LookupList* RegionA;
    vesk::ui::LookupList* CityA;
    QLineEdit* StreetA;
    vesk::ui::LookupList* RegionB;
    vesk::ui::LookupList* CityB;
    QLineEdit* StreetB;
    QLineEdit* km;
    QPushButton* BOk;
    QPushButton* BCancel;

    void RegionAClick();
    void RegionBClick();
    void BOkClick();
};

extern TfmTMarshrut* fmTMarshrut;
