#include "fuel/fmPlanExcel.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "forms/FormHelpers.h"
#include "fuel/fmChekExcel.h"
#include "fuel/TextRoom.h"
#include "ui/Dialogs.h"

#include <QLabel>

TfmPlanExcel* fmPlanExcel = nullptr;

using vesk::GridAlign;
using vesk::forms::reopen;

TfmPlanExcel::TfmPlanExcel(QWidget* parent)
    : FixedForm(parent, u"Предварительная информация о загружаеммых данных"_qs, 1000, 560)
{
    setObjectName(u"fmPlanExcel"_qs);
    DBGrid1 = place(new vesk::DataGrid, 8, 8, 984, 330);
    DBGrid1->setObjectName(u"DBGrid1"_qs);
    DBGrid1->setOptions(vesk::DataGrid::defaultOptions | vesk::GridOption::RowSelect);
    std::vector<vesk::GridColumn> columns{
        {.field = u"City"_qs, .title = u"Нас.пункт"_qs, .width = 100, .readOnly = true},
        // The object as the workbook names it, beside the object the row was
        // found or matched with (empty for a row not placed).
        {.field = u"Storage"_qs, .title = u"Котельная (склад)|в книге"_qs, .width = 150, .readOnly = true},
        {.field = u"number"_qs, .title = u"Код|в книге"_qs, .width = 60, .readOnly = true},
        {.field = u"Object"_qs, .title = u"Котельная (склад)|в справочнике"_qs, .width = 150, .readOnly = true},
        {.field = u"fuel"_qs, .title = u"Вид топлива"_qs, .width = 100, .readOnly = true},
        {.field = u"summa"_qs, .title = u"Всего:"_qs, .width = 50, .align = GridAlign::Right, .readOnly = true},
    };
    const std::pair<int, const char*> months[] = {{7, "Июль"},    {8, "Август"}, {9, "Сентябрь"}, {10, "Октябрь"},
                                                  {11, "Ноябрь"}, {12, "Декабрь"}, {1, "Январь"}, {2, "Февраль"},
                                                  {3, "Март"},    {4, "Апрель"}, {5, "Май"},       {6, "Июнь"}};
    for (const auto& [m, name] : months)
        columns.push_back({.field = u"mes%1"_qs.arg(m),
                           .title = QString::fromUtf8(name),
                           .width = 50,
                           .align = GridAlign::Right,
                           .readOnly = true});
    DBGrid1->setColumns(std::move(columns));
    fuel::widenToTitles(*DBGrid1);
    DBGrid1->setDataSource(&SQL->source(SQL->spExcel_plan));
    place(new QLabel(u"Перечень ошибок:"_qs), 8, 344, 200, 17);
    DBLookupListBox1 =
        place(new DatasetListBox(&SQL->source(SQL->spError_excel_plan), u"name"_qs), 8, 362, 984, 150);
    DBLookupListBox1->setObjectName(u"DBLookupListBox1"_qs);
    BitBtn1 = place(new QPushButton(u"Сопоставить"_qs), 8, 522, 120, 30);
    BitBtn1->setObjectName(u"BitBtn1"_qs);
    BitBtn2 = place(new QPushButton(u"Загрузить"_qs), 756, 522, 114, 30);
    BitBtn2->setObjectName(u"BitBtn2"_qs);
    BExit = place(new QPushButton(u"Закрыть"_qs), 878, 522, 114, 30);
    BExit->setObjectName(u"BExit"_qs);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmPlanExcel::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
    connect(BExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBLookupListBox1, &QListView::clicked, this, [this] {
        if (DBLookupListBox1->currentRow() >= 0)
            SQL->spError_excel_plan.setCurrentRow(DBLookupListBox1->currentRow());
    });
}

void TfmPlanExcel::BitBtn1Click()
{
    vesk::StoredProc& errors = SQL->spError_excel_plan;
    // The selection is copied again before reading, so the code belongs to the highlighted error.
    // With no error rows the code stays null and the dialog is still opened.
    if (DBLookupListBox1->currentRow() >= 0)
        errors.setCurrentRow(DBLookupListBox1->currentRow());
    const QVariant code = errors.isOpen() && !errors.isEmpty() ? errors.fieldByName(u"code").value().raw() : QVariant();
    reopen(SQL->spChekExcel, {{u"@code", code}, {u"@org", branch}});
    reopen(SQL->spChecked_Excel, {{u"@user", OperatorContext.UserCode}});
    if (vesk::ui::showModal(*fmChekExcel) == QDialog::Accepted) {
        const int rv = vesk::forms::execWrite(SQL->spPost_chek_excel,
                                              {{u"@user", OperatorContext.UserCode}, {u"@org", branch}});
        // A refusal shows a message, and the errors and preview are reread regardless.
        if (vesk::forms::refused(rv))
            vesk::ui::showMessage(u"Не удалось применить сопоставление!"_qs, this);
        errors.requery();
        // The preview shows the objects the rows were matched with.
        SQL->spExcel_plan.requery();
    }
    // Both lists serve the matching dialog alone, so they are closed whether it was accepted or
    // cancelled.
    SQL->spChecked_Excel.close();
    SQL->spChekExcel.close();
}
