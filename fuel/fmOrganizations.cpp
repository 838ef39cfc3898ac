#include "fuel/fmOrganizations.h"

#include "SQL1.h"
#include "forms/FormHelpers.h"
#include "fuel/TextRoom.h"
#include "fuel/WriteRefusals.h"
#include "ui/Dialogs.h"

TfmOrganizations* fmOrganizations = nullptr;

TfmOrganizations::TfmOrganizations(QWidget* parent) : FixedForm(parent, u"Список организаций"_qs, 1060, 520)
{
    setObjectName(u"fmOrganizations"_qs);
    Organizations = place(new vesk::DataGrid, 0, 0, 1060, 479);
    Organizations->setObjectName(u"Organizations"_qs);
    Organizations->setOptions(vesk::DataGrid::defaultOptions | vesk::GridOption::RowSelect
                              | vesk::GridOption::AlwaysShowSelection | vesk::GridOption::TitleSort);
    QFont title = font();
    title.setBold(true);
    Organizations->setTitleFont(title);
    Organizations->setTitleColor(QColor(128, 0, 0));
    Organizations->setColumns({
        {.field = u"organization"_qs, .title = u"Организация"_qs, .width = 250},
        {.field = u"name"_qs, .title = u"Наименование"_qs, .width = 200},
        {.field = u"full_name"_qs, .title = u"Полное наименование"_qs, .width = 370},
        {.field = u"type_organization"_qs, .title = u"Тип организации"_qs, .width = 110},
        {.field = u"inn"_qs, .title = u"ИНН"_qs, .width = 75},
    });
    Organizations->setDataSource(&SQL->source(SQL->spOrganizations));
    // The columns show their titles whole; where they then need more than
    // the designed width (with the row indicator, the frame and the
    // vertical scroll bar), the form widens by the rest and the bottom
    // panel's right-hand controls move with its edge.
    fuel::widenToTitles(*Organizations);
    int columns = 0;
    for (int c = 0; c < Organizations->columnCount(); ++c)
        columns += Organizations->columnWidth(c);
    const int wider = std::max(0, columns + 55 - 1060);
    setFixedSize(1060 + wider, 520);
    Organizations->resize(1060 + wider, 479);

    Panel1 = place(new QWidget, 0, 479, 1060 + wider, 41);
    BitBtn1 = new QPushButton(u"Обновить"_qs, Panel1);
    BitBtn1->setObjectName(u"BitBtn1"_qs);
    BitBtn1->setGeometry(8, 7, 105, 28);
    Label1 = new QLabel(u"Кол-во: "_qs, Panel1);
    Label1->setGeometry(840 + wider, 12, 50, 17);
    LEhow = new QLineEdit(Panel1);
    LEhow->setObjectName(u"LEhow"_qs);
    LEhow->setReadOnly(true);
    LEhow->setGeometry(892 + wider, 9, 60, 23);
    BExit = new QPushButton(u"Закрыть"_qs, Panel1);
    BExit->setObjectName(u"BExit"_qs);
    BExit->setGeometry(957 + wider, 7, 95, 28);
    for (QPushButton* b : {BitBtn1, BExit})
        b->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmOrganizations::BitBtn1Click);
    connect(BExit, &QPushButton::clicked, this, &TfmOrganizations::BExitClick);
}

void TfmOrganizations::showFromMain()
{
    vesk::StoredProc& list = SQL->spOrganizations;
    // Closing first makes the open below read the rows afresh.
    list.close();
    list.open();
    LEhow->setText(QString::number(list.recordCount()));
    vesk::ui::showModal(*this);
    list.close();
}

void TfmOrganizations::BitBtn1Click()
{
    // The server refuses the refresh only to an operator no longer of a writing role.
    if (vesk::forms::refused(vesk::forms::execWrite(SQL->spUpOrganizations, {})))
        vesk::ui::showMessage(u"Не удалось обновить список организаций!\n"_qs
                                  + fuelref::refusalText(fuelref::Refusal::Role, false, QString(), QString()),
                              this);
    SQL->spOrganizations.requery();
    LEhow->setText(QString::number(SQL->spOrganizations.recordCount()));
}

void TfmOrganizations::BExitClick() { close(); }
