/*
 * Pairs names from an import with objects of the branch and keeps the pairs as rows of
 * vrem_chekExcel. Three lists show three shared datasets of SQL, and a row number from a list is
 * used directly as the row of its dataset. Making or removing a match writes to the table at once,
 * requeries the datasets, then goes through followName to put the selection back and ask for the
 * candidates of that name. The datasets are requeried here but not opened, so they must be open
 * before the form is used.
 */
#include "fuel/fmChekExcel.h"

#include "OperatorContext.h"
#include "SQL1.h"

#include <QStyle>

TfmChekExcel* fmChekExcel = nullptr;

namespace {

// A row outside the dataset gives a null QVariant, so callers test the value and not the index:
// with 3 records rows 0 to 2 are read, while -1 and 3 give null.
QVariant at(vesk::StoredProc& list, int row, const char* field)
{
    return row < 0 || row >= list.recordCount() ? QVariant()
                                                : list.value(row, list.fieldIndex(QString::fromLatin1(field)));
}

// Values are bound by name and never joined into the SQL, so a quote inside an imported name stays
// part of the name.
void runStatement(const QString& sql, std::initializer_list<std::pair<const char16_t*, QVariant>> values)
{
    vesk::Query& q = SQL->qUpdate;
    // The query object is shared, so it is closed before its text is replaced; the parameters
    // belong to the new text and are set after it.
    q.close();
    q.setSql(sql);
    for (const auto& [name, value] : values)
        q.paramByName(name) = value;
    q.execSql();
}

} // namespace

TfmChekExcel::TfmChekExcel(QWidget* parent) : FixedForm(parent, u"Сопоставление данных"_qs, 760, 470)
{
    setObjectName(u"fmChekExcel"_qs);
    old = place(new DatasetListBox(&SQL->source(SQL->spList_excel_plan), u"f_name"_qs), 8, 8, 340, 260);
    old->setObjectName(u"old"_qs);
    news = place(new DatasetListBox(&SQL->source(SQL->spChekExcel), u"f_name"_qs), 412, 8, 340, 260);
    news->setObjectName(u"news"_qs);
    BitBtn1 = place(new QPushButton, 358, 120, 44, 36);
    BitBtn1->setObjectName(u"BitBtn1"_qs);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    BitBtn1->setToolTip(u"Сопоставить"_qs);
    chekeds = place(new DatasetListBox(&SQL->source(SQL->spChecked_Excel), u"name"_qs), 8, 278, 744, 146);
    chekeds->setObjectName(u"chekeds"_qs);
    BOk = place(new QPushButton(u"Применить"_qs), 536, 434, 104, 28);
    BOk->setObjectName(u"BOk"_qs);
    BCancel = place(new QPushButton(u"Отмена"_qs), 648, 434, 104, 28);
    BCancel->setObjectName(u"BCancel"_qs);

    connect(old, &QListView::clicked, this, &TfmChekExcel::oldClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmChekExcel::BitBtn1Click);
    connect(news, &QListView::doubleClicked, this, &TfmChekExcel::BitBtn1Click);
    connect(chekeds, &QListView::doubleClicked, this, &TfmChekExcel::chekedsDblClick);
    // Both buttons just end the dialog with a result; the matches were already written when they
    // were made.
    connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmChekExcel::followName(const QString& name)
{
    vesk::StoredProc& names = SQL->spList_excel_plan;
    // The name may have left the list after a requery, so the first row stands in for it; an empty
    // list gets no selection.
    if (!old->selectText(name) && names.recordCount() > 0)
        old->setCurrentIndex(old->model()->index(0, old->modelColumn()));
    const int row = old->currentRow();
    // The dataset's current row is kept on the row chosen in the list.
    if (row >= 0)
        names.setCurrentRow(row);
    const QVariant code = at(names, row, "code");
    // With no names left the code is null and the candidates stay as they were.
    if (!code.isNull() && SQL->spChekExcel.isOpen()) {
        SQL->spChekExcel.paramByName(u"@code") = code;
        SQL->spChekExcel.requery();
    }
}

void TfmChekExcel::oldClick() { followName(old->currentText()); }

void TfmChekExcel::BitBtn1Click()
{
    vesk::StoredProc& names = SQL->spList_excel_plan;
    vesk::StoredProc& candidates = SQL->spChekExcel;
    const int row = old->currentRow();
    const int candidate = news->currentRow();
    if (row < 0 || candidate < 0)
        return;
    // Taken before the requery below, which may move or drop the row.
    const QString name = old->currentText();
    const QVariant code = at(names, row, "code");
    // The columns do not share names with their sources: name_old takes code1, num_old takes
    // code2, and storage takes the candidate's code.
    if (!code.isNull())
        runStatement(u"INSERT INTO vrem_chekExcel (code, name_old, num_old, name_new, num_new, code_operator, storage) "
                     "VALUES (:code, :name_old, :num_old, :name_new, :num_new, :user, :storage)"_qs,
                     {{u"code", code},
                      {u"name_old", at(names, row, "code1")},
                      {u"num_old", at(names, row, "code2")},
                      {u"name_new", at(candidates, candidate, "name")},
                      {u"num_new", at(candidates, candidate, "num")},
                      {u"user", OperatorContext.UserCode},
                      {u"storage", at(candidates, candidate, "code")}});
    names.requery();
    followName(name);
    SQL->spChecked_Excel.requery();
}

void TfmChekExcel::chekedsDblClick()
{
    vesk::StoredProc& matches = SQL->spChecked_Excel;
    const int row = chekeds->currentRow();
    if (row < 0)
        return;
    // The match itself, by its own key: one of two alike matches, or one
    // holding an empty number, goes alone.
    const QVariant key = at(matches, row, "indx");
    if (!key.isNull())
        runStatement(u"DELETE FROM vrem_chekExcel WHERE code_operator = :user AND indx = :key"_qs,
                     {{u"user", OperatorContext.UserCode}, {u"key", key}});
    // The match is already deleted, but the lists still show the old rows, so the chosen name can
    // be read here and found again after both requeries.
    const QString name = old->currentText();
    matches.requery();
    SQL->spList_excel_plan.requery();
    followName(name);
}
