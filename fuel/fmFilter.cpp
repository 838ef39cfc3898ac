#include "fuel/fmFilter.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "format/Clock.h"
#include "format/Errors.h"
#include "fuel/fmDate.h"
#include "ui/Dialogs.h"

#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

TfmFilter* fmFilter = nullptr;

namespace {

// The sort by code is what lets a row number stand for a code, so it must stay. The column chek is
// 1 when this operator has at least one value stored for the kind.
const QString kKinds = u"SELECT f.code, f.name, f.query, CASE WHEN EXISTS (SELECT 1 FROM vrem_filter v "
                       "WHERE v.code = f.code AND v.otch = f.otch AND v.kod_operator = :user) THEN 1 ELSE 0 END "
                       "AS chek FROM spr_filter f WHERE f.otch = :otch ORDER BY f.code"_qs;
// vid_filterClick fills these parameters by position, in the order they appear here: code, user,
// value, otch. Reordering the conditions means reordering the assignments there.
const QString kChosen = u"SELECT code FROM vrem_filter WHERE code = :code AND kod_operator = :user "
                        "AND name = :value AND otch = :otch"_qs;
const QString kKindChosen = u"SELECT code FROM vrem_filter WHERE code = :code AND otch = :otch "
                            "AND kod_operator = :user"_qs;
// Inserts only if the same row is absent, so ticking a value that is already stored, as "Выбрать
// все" may do, adds no duplicate.
const QString kInsert = u"INSERT INTO vrem_filter (code, name, otch, kod_operator) SELECT :code, :name, :otch, :user "
                        "WHERE NOT EXISTS (SELECT 1 FROM vrem_filter WHERE code = :code AND name = :name "
                        "AND otch = :otch AND kod_operator = :user)"_qs;
const QString kDelete = u"DELETE FROM vrem_filter WHERE code = :code AND name = :name AND otch = :otch "
                        "AND kod_operator = :user"_qs;
// Has no condition on the kind: it drops the operator's choices for every kind under the given
// otch.
const QString kClear = u"DELETE FROM vrem_filter WHERE kod_operator = :user AND otch = :otch"_qs;

QIcon markIcon()
{
    QPixmap p(12, 12);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setBrush(QColor(0, 128, 0));
    painter.drawEllipse(1, 1, 10, 10);
    return QIcon(p);
}

} // namespace

// The server's kind record holds only a list name, and the SQL text comes from here. A new kind of
// value needs an entry in this table, and its statement must return a column called name, which is
// both shown and stored as the choice.
const std::vector<std::pair<QString, QString>>& TfmFilter::valueLists()
{
    static const std::vector<std::pair<QString, QString>> lists = {
        {u"org"_qs, u"SELECT name FROM org WHERE code <> 0 ORDER BY code"_qs},
        {u"city"_qs, u"SELECT name FROM city ORDER BY name, code"_qs},
        {u"fuel_type"_qs, u"SELECT name FROM fuel_type ORDER BY code"_qs},
        {u"fuel"_qs, u"SELECT name FROM fuel ORDER BY name, code"_qs},
        {u"storage_type"_qs, u"SELECT name FROM storage_type ORDER BY code"_qs},
    };
    return lists;
}

TfmFilter::TfmFilter(QWidget* parent) : FixedForm(parent, u"fmFilter"_qs, 520, 380)
{
    setObjectName(u"fmFilter"_qs);
    GroupBox1 = place(new QGroupBox(u"Фильтр"_qs), 6, 4, 508, 330);
    GroupBox1->setObjectName(u"GroupBox1"_qs);
    Label1 = new QLabel(u"Период с"_qs, GroupBox1);
    Label1->setGeometry(10, 24, 60, 20);
    dat1 = new vesk::ui::DateEdit(GroupBox1);
    dat1->setObjectName(u"dat1"_qs);
    dat1->setGeometry(72, 22, 110, 23);
    Label2 = new QLabel(u"по"_qs, GroupBox1);
    Label2->setGeometry(190, 24, 20, 20);
    dat2 = new vesk::ui::DateEdit(GroupBox1);
    dat2->setObjectName(u"dat2"_qs);
    dat2->setGeometry(212, 22, 110, 23);
    for (vesk::ui::DateEdit* d : {dat1, dat2}) {
        d->setDisplayFormat(u"dd.MM.yyyy"_qs);
        d->setCalendarPopup(true);
        d->setDate(vesk::currentDate());
    }
    BitBtn3 = new QPushButton(u"..."_qs, GroupBox1);
    BitBtn3->setObjectName(u"BitBtn3"_qs);
    BitBtn3->setGeometry(330, 22, 30, 23);
    BitBtn1 = new QPushButton(u"Обновить"_qs, GroupBox1);
    BitBtn1->setObjectName(u"BitBtn1"_qs);
    BitBtn1->setGeometry(400, 22, 98, 23);
    vid_filter = new QListWidget(GroupBox1);
    vid_filter->setObjectName(u"vid_filter"_qs);
    vid_filter->setGeometry(10, 56, 200, 264);
    filter = new QListWidget(GroupBox1);
    filter->setObjectName(u"filter"_qs);
    filter->setGeometry(218, 56, 280, 264);
    BOplata = place(new QPushButton(u"Печать"_qs), 300, 342, 100, 30);
    BOplata->setObjectName(u"BOplata"_qs);
    BExit = place(new QPushButton(u"Закрыть"_qs), 410, 342, 100, 30);
    BExit->setObjectName(u"BExit"_qs);

    connect(vid_filter, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { vid_filterClick(); });
    connect(filter, &QListWidget::itemChanged, this, &TfmFilter::filterClickCheck);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmFilter::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfmFilter::BitBtn3Click);
    connect(BOplata, &QPushButton::clicked, this, [this] { accept(); });
    connect(BExit, &QPushButton::clicked, this, [this] { reject(); });
}

void TfmFilter::RefFilter()
{
    // Clearing also drops the current row, from which storeChoice takes the kind's code.
    vid_filter->clear();
    vesk::Query& q = SQL->qFilter;
    q.close();
    q.setSql(kKinds);
    // Positions follow the first appearance of the names in kKinds, where user comes before otch.
    q.parameters()[0] = OperatorContext.UserCode; // user
    q.parameters()[1] = OperatorContext.OtchCode; // otch
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        auto* item = new QListWidgetItem(q.fieldByName(u"name").asString(), vid_filter);
        if (q.fieldByName(u"chek").asInteger() == 1)
            item->setIcon(markIcon());
    }
    q.close();
}

// The position is passed as the kind's code. The query object is qUpdate, the one storeChoice
// writes with, so it must not be called while a result in qUpdate is still being read.
bool TfmFilter::kindMarked(int position) const
{
    vesk::Query& q = SQL->qUpdate;
    q.close();
    q.setSql(kKindChosen);
    q.paramByName(u"code") = position;
    q.paramByName(u"otch") = OperatorContext.OtchCode;
    q.paramByName(u"user") = OperatorContext.UserCode;
    q.open();
    const bool marked = !q.isEmpty();
    q.close();
    return marked;
}

// Changes the icons only, leaving the items and the current row in place, which a rebuild through
// RefFilter would lose. It costs one query for each kind.
void TfmFilter::redrawMarks()
{
    for (int i = 0; i < vid_filter->count(); ++i)
        vid_filter->item(i)->setIcon(kindMarked(i) ? markIcon() : QIcon());
}

void TfmFilter::vid_filterClick()
{
    const int position = vid_filter->currentRow();
    if (position < 0)
        return;
    vesk::Query& kinds = SQL->qFilter;
    kinds.close();
    kinds.setSql(kKinds);
    kinds.parameters()[0] = OperatorContext.UserCode;
    kinds.parameters()[1] = OperatorContext.OtchCode;
    kinds.open();
    QString listName;
    bool found = false;
    // The codes have to run from 0 without gaps for the rows to match: codes 0, 1, 2 fit rows 0,
    // 1, 2. A row whose number is not among the codes ends in the error below.
    for (kinds.first(); !kinds.eof(); kinds.next())
        if (kinds.fieldByName(u"code").asInteger() == position) {
            listName = kinds.fieldByName(u"query").asString();
            found = true;
            break;
        }
    kinds.close();
    if (!found)
        throw vesk::Error(u"Вид фильтра №%1 не найден на сервере."_qs.arg(position));
    // The kind names one of our value lists; nothing else is run.
    const QString* statement = nullptr;
    // The pointer stays valid after the loop because the table is a static constant. Blanks around
    // the server's name are ignored, but letter case counts.
    for (const auto& [name, text] : valueLists())
        if (name == listName.trimmed())
            statement = &text;
    {
        // Emptied before the check below, so an unknown list leaves no values of the previous kind
        // on screen, where ticking them would store them under the new one.
        const QSignalBlocker quiet(filter);
        filter->clear();
    }
    if (!statement) {
        // Both texts go into one arg call, which replaces the markers in a single pass; a percent
        // sign and digit inside the kind's name is not taken for a marker.
        vesk::ui::showMessage(u"Вид фильтра «%1» ссылается на неизвестный список значений «%2»: "
                              "значения не показаны."_qs.arg(vid_filter->item(position)->text(),
                                                             vesk::shownInput(listName)),
                              this);
        return;
    }
    // Holds until the method returns and so covers the whole fill. Without it, setting the flags
    // and check states would run filterClickCheck for items still being loaded.
    const QSignalBlocker quiet(filter);
    // This item must stay at row 0: filterClickCheck recognises it by its position, not its text.
    // It starts unticked even if every value below is ticked.
    auto* all = new QListWidgetItem(u"Выбрать все"_qs, filter);
    all->setFlags(all->flags() | Qt::ItemIsUserCheckable);
    all->setCheckState(Qt::Unchecked);
    // The values first: qUpdate serves both the list and the checks.
    QStringList values;
    {
        vesk::Query& q = SQL->qUpdate;
        q.close();
        q.setSql(*statement);
        q.open();
        for (q.first(); !q.eof(); q.next())
            values << q.fieldByName(u"name").asString();
        q.close();
    }
    vesk::Query& chek = SQL->qFilChek;
    for (const QString& value : values) {
        auto* item = new QListWidgetItem(value, filter);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        chek.close();
        chek.setSql(kChosen);
        chek.parameters()[0] = position;                  // code
        chek.parameters()[1] = OperatorContext.UserCode;  // user
        chek.parameters()[2] = value;                     // value
        chek.parameters()[3] = OperatorContext.OtchCode;  // otch
        chek.open();
        item->setCheckState(chek.isEmpty() ? Qt::Unchecked : Qt::Checked);
        chek.close();
    }
}

void TfmFilter::storeChoice(const QString& value, bool ticked)
{
    // Insert and delete take the same four parameters, so one set of assignments by name serves
    // both. The code is the current row, which the caller has already checked not to be negative.
    vesk::Query& q = SQL->qUpdate;
    q.close();
    q.setSql(ticked ? kInsert : kDelete);
    q.paramByName(u"code") = vid_filter->currentRow();
    q.paramByName(u"name") = value;
    q.paramByName(u"otch") = OperatorContext.OtchCode;
    q.paramByName(u"user") = OperatorContext.UserCode;
    q.execSql();
}

void TfmFilter::filterClickCheck(QListWidgetItem* item)
{
    if (filling_ || !item)
        return;
    if (vid_filter->currentRow() < 0) {
        vesk::ui::showMessage(u"Не выбран вид фильтра!"_qs, this);
        return;
    }
    const bool ticked = item->checkState() == Qt::Checked;
    // Rows from 1 on are values. Row 0 is the "all" item, which is never stored itself but passes
    // its state to the others.
    if (filter->row(item) > 0) {
        storeChoice(item->text(), ticked);
    } else {
        // Each setCheckState below may call this method again; the flag makes those calls return,
        // so a value is written once, by the loop. With five values, ticking row 0 makes five
        // storeChoice calls and one redraw of the marks.
        filling_ = true;
        // Resets the flag on leaving the block, also when a query throws. A flag left set would
        // make the form ignore every later tick.
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{filling_};
        for (int i = 1; i < filter->count(); ++i) {
            filter->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
            storeChoice(filter->item(i)->text(), ticked);
        }
    }
    redrawMarks();
}

void TfmFilter::BitBtn1Click()
{
    vesk::Query& q = SQL->qUpdate;
    q.close();
    q.setSql(kClear);
    q.paramByName(u"user") = OperatorContext.UserCode;
    q.paramByName(u"otch") = OperatorContext.OtchCode;
    q.execSql();
    {
        // Unticking with signals on would send each change back through filterClickCheck as a
        // separate delete, though the rows are already gone.
        const QSignalBlocker quiet(filter);
        for (int i = 0; i < filter->count(); ++i)
            filter->item(i)->setCheckState(Qt::Unchecked);
    }
    RefFilter();
}

void TfmFilter::BitBtn3Click()
{
    if (vesk::ui::showModal(*fmDate) != QDialog::Accepted)
        return;
    const QDate now = TfmDate::today();
    const int y = now.year();
    const QDate monthEnd(y, now.month(), now.daysInMonth());
    // The default period, used when neither quarter nor month is selected, runs from 1 January to
    // the end of the current month.
    QDate start(y, 1, 1), end = monthEnd;
    if (fmDate->SelKvartal->isChecked()) {
        const int q = fmDate->Kvartal->currentIndex();
        // Quarter index 2 gives month 2 * 3 + 1 = 7, so 1 July; three months on and one day back
        // is 30 September.
        start = QDate(y, q * 3 + 1, 1);
        end = start.addMonths(3).addDays(-1);
    } else if (fmDate->SelMes->isChecked()) {
        start = QDate(y, fmDate->mes->currentIndex() + 1, 1);
        // Stepping back from the first of the next month finds the month's length by itself,
        // February in leap years included.
        end = start.addMonths(1).addDays(-1);
    }
    // Overrides only the start, so the third quarter chosen with this box ticked begins on 1
    // January and keeps its end.
    if (fmDate->NewGod->isChecked())
        start = QDate(y, 1, 1);
    // The end never passes the current month: in August the third quarter ends on 31 August
    // instead of 30 September.
    if (end > monthEnd)
        end = monthEnd;
    dat1->setDate(start);
    dat2->setDate(end);
}
