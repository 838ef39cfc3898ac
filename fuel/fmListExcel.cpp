/*
 * Lets the operator pick one name from ListBox1, which starts empty and is public for the opener
 * to fill; accepting by button or double click leaves the choice in the list's current row.
 */
#include "fuel/fmListExcel.h"

TfmListExcel* fmListExcel = nullptr;

TfmListExcel::TfmListExcel(QWidget* parent) : FixedForm(parent, u"Выберите лист"_qs, 300, 260)
{
    setObjectName(u"fmListExcel"_qs);
    ListBox1 = place(new QListWidget, 8, 8, 284, 206);
    ListBox1->setObjectName(u"ListBox1"_qs);
    BOk = place(new QPushButton(u"Применить"_qs), 48, 224, 100, 28);
    BOk->setObjectName(u"BOk"_qs);
    BCancel = place(new QPushButton(u"Отмена"_qs), 156, 224, 100, 28);
    BCancel->setObjectName(u"BCancel"_qs);
    connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}
