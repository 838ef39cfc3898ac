#include "fuel/fmKol.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "format/DateTimeFormat.h"
#include "forms/FormHelpers.h"
#include "forms/MainFrame.h"
#include "fuel/TextRoom.h"
#include "ui/Dialogs.h"

TfmKol* fmKol = nullptr;

using vesk::forms::reopen;

namespace {

QFont sansSerif(int pointSize, bool bold = false)
{
    QFont f(u"MS Sans Serif"_qs, pointSize);
    f.setBold(bold);
    return f;
}

// The unchecked cast holds because the constructor binds the three grids to stored procedures; a
// grid given another kind of dataset must not be passed here.
vesk::StoredProc* listOf(vesk::DataGrid* grid) { return static_cast<vesk::StoredProc*>(grid->dataset()); }

} // namespace

TfmKol::TfmKol(QWidget* parent) : FixedForm(parent, u"Просмотр занесённых дней"_qs, 1078, 572)
{
    setObjectName(u"fmKol"_qs);
    setFont(QFont(u"Tahoma"_qs, 8));
    auto* Panel1 = place(new QWidget, 0, 0, 1078, 41);
    Panel1->setObjectName(u"Panel1"_qs);
    auto label = [&](const QString& text, int x, int w) {
        auto* l = new QLabel(text, Panel1);
        l->setFont(sansSerif(12));
        l->setGeometry(x, 8, w, 24);
        return l;
    };
    label(u" Филиал "_qs, 8, 70);
    Org = new vesk::ui::LookupList(Panel1);
    Org->setObjectName(u"Org"_qs);
    Org->setGeometry(80, 9, 380, 23);
    Org->setDropDownCount(30);
    Org->setListSource(&SQL->source(SQL->SpOrg), u"code"_qs, u"name"_qs);
    label(u" период с "_qs, 470, 90);
    data_s = new vesk::ui::DateEdit(Panel1);
    data_s->setObjectName(u"data_s"_qs);
    data_s->setGeometry(562, 9, 110, 23);
    label(u" по "_qs, 680, 34);
    data_po = new vesk::ui::DateEdit(Panel1);
    data_po->setObjectName(u"data_po"_qs);
    data_po->setGeometry(716, 9, 110, 23);

    Coming = makeGrid("Coming", u"Приход"_qs, 4);
    Expense = makeGrid("Expense", u"Расход"_qs, 364);
    Correction = makeGrid("Correction", u"Корректировка"_qs, 724);
    Coming->setDataSource(&SQL->source(SQL->spKolCom));
    Expense->setDataSource(&SQL->source(SQL->spKolExp));
    Correction->setDataSource(&SQL->source(SQL->spKolCor));

    // Makes a caption and a read-only box 58 pixels to its right: for x = 364 the box starts at
    // 422.
    auto count = [&](const char* name, int x) {
        auto* l = place(new QLabel(u"Кол-во: "_qs), x, 546, 56, 17);
        l->setFont(sansSerif(8, true));
        auto* e = place(new QLineEdit, x + 58, 542, 80, 23);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        return e;
    };
    LEhowCom = count("LEhowCom", 4);
    LEhowExp = count("LEhowExp", 364);
    LEhowCor = count("LEhowCor", 724);
    BExit = place(new QPushButton(u"Закрыть"_qs), 958, 538, 110, 30);
    BExit->setObjectName(u"BExit"_qs);
    BExit->setFont(sansSerif(12, true));

    connect(Org, &vesk::ui::LookupList::click, this, &TfmKol::OrgClick);
    connect(data_s, &vesk::ui::DateEdit::dateCommitted, this, &TfmKol::data_sChange);
    connect(data_po, &vesk::ui::DateEdit::dateCommitted, this, &TfmKol::data_poChange);
    connect(Coming, &vesk::DataGrid::titleClicked, this, &TfmKol::ComingTitleClick);
    connect(Expense, &vesk::DataGrid::titleClicked, this, &TfmKol::ExpenseTitleClick);
    connect(Correction, &vesk::DataGrid::titleClicked, this, &TfmKol::CorrectionTitleClick);
    connect(BExit, &QPushButton::clicked, this, &QDialog::reject);
}

vesk::DataGrid* TfmKol::makeGrid(const char* name, const QString& title, int x)
{
    // The grid's caption under the top panel, not on its last pixel row.
    auto* l = place(new QLabel(title), x, 41, 350, 13);
    l->setFont(sansSerif(8));
    auto* grid = place(new vesk::DataGrid, x, 54, 350, 484);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setOptions(vesk::DataGrid::defaultOptions | vesk::GridOption::RowSelect);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->setColumns({{.field = u"operator"_qs, .title = u"Оператор"_qs, .width = 80, .readOnly = true},
                      {.field = u"data"_qs, .title = u"Дата"_qs, .width = 65, .readOnly = true},
                      {.field = u"kol_zapis"_qs, .title = u"Кол. записей"_qs, .width = 71, .readOnly = true},
                      {.field = u"filial"_qs, .title = u"Филиал"_qs, .width = 250, .readOnly = true}});
    fuel::widenToTitles(*grid);
    return grid;
}

void TfmKol::Fuel_18Click()
{
    vesk::forms::MainFrame& frame = vesk::forms::mainFrame();
    reopen(SQL->SpOrg, {{u"@org", OperatorContext.PunktCode}});
    // The lookup and the three lists below use the same branch key, so what the form shows as
    // chosen is what the lists were opened with.
    Org->setKeyValue(frame.branchKey());
    {
        // A dateCommitted signal let through here would run setAll and requery the lists before
        // they are opened below. The blockers end with this brace, so the operator's own changes
        // are heard.
        const QSignalBlocker a(data_s), b(data_po); // set by the opener, not changed by the operator
        data_s->setDate(frame.periodStart());
        data_po->setDate(frame.periodEnd());
    }
    const QDateTime start(frame.periodStart(), QTime(0, 0));
    const QDateTime end(frame.periodEnd(), QTime(0, 0));
    // The end bound carries a late time so that the last day is included: a period of 1 to 5 March
    // runs from 1 March 00:00 to 5 March 23:59.
    for (vesk::StoredProc* list : {&SQL->spKolCom, &SQL->spKolExp, &SQL->spKolCor})
        reopen(*list, {{u"@data_s", vesk::formatDateTime(u"dd/mm/yyyy 00:00:00", start)},
                       {u"@data_po", vesk::formatDateTime(u"dd/mm/yyyy 23:59:00", end)},
                       {u"@org", frame.branchKey()}});
    // The flags and the grids' sorting are reset together; otherwise the first click on a title
    // could start with descending order left from the previous showing.
    sorted_.clear();
    for (vesk::DataGrid* g : {Coming, Expense, Correction})
        g->sortBy({});
    showCounts();
    vesk::ui::showModal(*this);
    // Reached once the modal form has closed. The sort is cleared along with the data, so none is
    // left on these shared lists for their next use.
    for (vesk::StoredProc* list : {&SQL->SpOrg, &SQL->spKolCom, &SQL->spKolExp, &SQL->spKolCor}) {
        list->close();
        list->setSort(QString());
    }
}

// The other two parameters keep their last values, so choosing another branch keeps the period and
// changing a date keeps the branch. The counts come last because they read the requeried lists.
void TfmKol::setAll(const char16_t* parameter, const QVariant& value)
{
    for (vesk::StoredProc* list : {&SQL->spKolCom, &SQL->spKolExp, &SQL->spKolCor}) {
        list->paramByName(parameter) = value;
        list->requery();
    }
    showCounts();
}

void TfmKol::OrgClick() { setAll(u"@org", Org->keyValue()); }

void TfmKol::data_sChange()
{
    setAll(u"@data_s", vesk::formatDateTime(u"dd/mm/yyyy", QDateTime(data_s->date(), QTime(0, 0))));
}

void TfmKol::data_poChange()
{
    // The whole last day counts, as at opening.
    setAll(u"@data_po", vesk::formatDateTime(u"dd/mm/yyyy 23:59:00", QDateTime(data_po->date(), QTime(0, 0))));
}

// Counts the rows of each list, not the entries they report: two rows with kol_zapis 3 and 5 show
// as 2.
void TfmKol::showCounts()
{
    LEhowCom->setText(QString::number(SQL->spKolCom.recordCount()));
    LEhowExp->setText(QString::number(SQL->spKolExp.recordCount()));
    LEhowCor->setText(QString::number(SQL->spKolCor.recordCount()));
}

void TfmKol::titleClick(vesk::DataGrid* grid, int column)
{
    // Covers a click outside the known columns and a list that is not open, where there is nothing
    // to sort.
    if (column < 0 || column >= grid->columnCount() || !listOf(grid)->isOpen())
        return;
    const QString field = grid->column(column).field;
    // A field not clicked since opening gets a new false flag, which means ascending, and each
    // click flips it. Clicking data, operator, data sorts ascending, ascending, then descending,
    // because each field keeps its own flag.
    bool& flag = sorted_[{grid, field}];
    grid->sortBy({{field, flag ? Qt::DescendingOrder : Qt::AscendingOrder}});
    flag = !flag;
}
