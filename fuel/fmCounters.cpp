// "Показания счетчиков газовых котельных", the batch gas-meter form, a
// member of the staging-table pattern (forms/Staging.h) built as the batch
// consumption is (fmExpense.cpp).

#include "fuel/fmCounters.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "forms/FormHelpers.h"
#include "forms/MainFrame.h"
#include "forms/RoleSwitches.h"
#include "format/NumberFormat.h"
#include "fuel/EntryCards.h"
#include "ui/Dialogs.h"
#include "ui/EntryControls.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

TfmCounters* fmCounters = nullptr;

using vesk::forms::mainFrame;
using vesk::forms::reopen;
using vesk::forms::vremCounter;

namespace {

constexpr int kRowHeight = 21;

QLabel* header(const char* name, const QString& text, QWidget* parent, int x, int width)
{
    auto* p = new QLabel(text, parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setGeometry(x, 0, width, kRowHeight);
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p->setAlignment(Qt::AlignCenter);
    QFont f(u"Tahoma"_qs);
    f.setPointSize(8);
    f.setBold(true);
    p->setFont(f);
    return p;
}

QLabel* cell(const QString& text, QWidget* parent, int x, int top, int width, Qt::Alignment align = Qt::AlignLeft)
{
    auto* p = new QLabel(text, parent);
    p->setGeometry(x, top, width, kRowHeight);
    p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    p->setAlignment(align | Qt::AlignVCenter);
    p->show();
    return p;
}

// A staging value as its edit shows it.
QString shown(const vesk::Dataset& list, QStringView field)
{
    return vesk::floatToStr(list.fieldByName(field).asFloat());
}

} // namespace

TfmCounters::TfmCounters(QWidget* parent) : GuardedHandlers(parent)
{
    setObjectName(u"fmCounters"_qs);
    setWindowTitle(u"Показания счетчиков газовых котельных"_qs);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QFont f(u"Tahoma"_qs);
    f.setPointSize(8);
    setFont(f);
    resize(882, 602);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    P_Data = new QWidget(this);
    P_Data->setObjectName(u"P_Data"_qs);
    P_Data->setFixedHeight(27);
    Label4 = new QLabel(u"Дата"_qs, P_Data);
    Label4->setGeometry(8, 6, 40, 16);
    QFont bold = Label4->font();
    bold.setBold(true);
    data = new vesk::ui::LookupList(P_Data);
    data->setObjectName(u"data"_qs);
    data->setGeometry(52, 2, 160, 23);
    data->setDropDownCount(31);
    data->setFont(bold);
    data->setListSource(&SQL->source(SQL->spDay), u"code"_qs, u"name"_qs);
    layout->addWidget(P_Data);

    P_Box = new QWidget(this);
    P_Box->setObjectName(u"P_Box"_qs);
    auto* boxLayout = new QVBoxLayout(P_Box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(0);
    P_Panels = new QWidget(P_Box);
    P_Panels->setObjectName(u"P_Panels"_qs);
    P_Panels->setFixedHeight(kRowHeight);
    Panel1 = header("Panel1", u"Нас. пункт"_qs, P_Panels, 0, 150);
    Panel4 = header("Panel4", u"Наименование"_qs, P_Panels, 150, 200);
    Panel5 = header("Panel5", u"Вид топлива"_qs, P_Panels, 350, 100);
    Panel6 = header("Panel6", u"Показание"_qs, P_Panels, 450, 100);
    Panel7 = header("Panel7", u"Температура"_qs, P_Panels, 550, 100);
    Panel8 = header("Panel8", u"Давление"_qs, P_Panels, 650, 100);
    Panel9 = header("Panel9", u"Пред. показание"_qs, P_Panels, 750, 110);
    boxLayout->addWidget(P_Panels);
    box = new QScrollArea(P_Box);
    box->setObjectName(u"box"_qs);
    box->setFrameShape(QFrame::NoFrame);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setWidgetResizable(false);
    rowsHolder_ = new QWidget;
    rowsHolder_->resize(860, 0);
    box->setWidget(rowsHolder_);
    boxLayout->addWidget(box, 1);

    // The totals row is part of the form but never shown.
    P_Summa = new QWidget(P_Box);
    P_Summa->setObjectName(u"P_Summa"_qs);
    P_Summa->setFixedHeight(23);
    Panel2 = new QLabel(u"Итого: "_qs, P_Summa);
    Panel2->setObjectName(u"Panel2"_qs);
    Panel2->setGeometry(0, 0, 450, 23);
    summa = new QLineEdit(u"0"_qs, P_Summa);
    temper = new QLineEdit(u"0"_qs, P_Summa);
    pressur = new QLineEdit(u"0"_qs, P_Summa);
    int x = 450;
    for (auto [edit, name] : {std::pair{summa, "summa"}, {temper, "temper"}, {pressur, "pressur"}}) {
        edit->setObjectName(QString::fromLatin1(name));
        edit->setGeometry(x, 0, 100, 23);
        edit->setReadOnly(true);
        edit->setEnabled(false);
        edit->setVisible(false);
        vesk::numberEdit(edit, vesk::SignRule::Leading, 3);
        vesk::placeholder(edit, u"0"_qs, vesk::PlaceholderKind::Batch);
        x += 100;
    }
    P_Summa->setVisible(false);
    boxLayout->addWidget(P_Summa);
    layout->addWidget(P_Box, 1);

    P_Bot = new QWidget(this);
    P_Bot->setObjectName(u"P_Bot"_qs);
    P_Bot->setFixedHeight(30);
    auto* bottom = new QHBoxLayout(P_Bot);
    bottom->setContentsMargins(8, 2, 8, 2);
    BOk = new QPushButton(u"Применить"_qs, P_Bot);
    BOk->setObjectName(u"BOk"_qs);
    BCancel = new QPushButton(u"Отмена"_qs, P_Bot);
    BCancel->setObjectName(u"BCancel"_qs);
    for (QPushButton* b : {BOk, BCancel})
        b->setAutoDefault(false);
    bottom->addWidget(BOk);
    bottom->addStretch(1);
    bottom->addWidget(BCancel);
    layout->addWidget(P_Bot);

    // The list of readings over a period comes here; nothing shows it yet.
    Panel3 = new QWidget(this);
    Panel3->setObjectName(u"Panel3"_qs);
    Panel3->setGeometry(0, 0, 185, 41);
    Panel3->setVisible(false);

    connect(data, &vesk::ui::LookupList::click, this, &TfmCounters::dataClick);
    connect(BOk, &QPushButton::clicked, this, &TfmCounters::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &TfmCounters::BCancelClick);
}

// ---- The opener --------------------------------------------------------------------

void TfmCounters::Fuel_4Click()
{
    if (!mainFrame().CheckOrg())
        return;
    reopen(SQL->spDay, {{u"@vid", u"c"_qs}});
    data->setKeyValue(vesk::forms::firstValue(SQL->spDay));
    if (!vesk::forms::refused(openDay()))
        vesk::ui::showModal(*this);
    else if (vesk::forms::isViewer(OperatorContext.RoleCode))
        // The server fills no staging rows for a viewer.
        vesk::ui::showMessage(u"Роль пользователя не позволяет вносить показания счетчиков."_qs,
                              mainFrame().frameWidget());
    else
        vesk::ui::showMessage(u"Нет котельных с видом топлива Природный газ."_qs, mainFrame().frameWidget());
    SQL->spDay.close();
}

int TfmCounters::openDay()
{
    return vesk::forms::execWrite(SQL->spOpen_counter, {{u"@org", mainFrame().branchKey()},
                                                        {u"@data", data->keyValue()},
                                                        {u"@user", OperatorContext.UserCode}});
}

void TfmCounters::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
    FormShow();
}

void TfmCounters::FormShow()
{
    data->setFocus();
    RefPanels();
}

// ---- Building and destroying the rows -------------------------------------------------

void TfmCounters::RefPanels()
{
    FreePanels(); // the edit names must be unique within the form
    const bool viewer = vesk::forms::isViewer(OperatorContext.RoleCode);
    vesk::StoredProc& list = SQL->spVrem_counter;
    reopen(list, {{u"@user", OperatorContext.UserCode}});
    int n = 0;
    for (list.first(); !list.eof(); list.next(), ++n) {
        const int indx = list.fieldByName(u"indx").asInteger();
        const int top = kRowHeight * n;
        vesk::forms::StagingRow& r = rows_.add(indx);
        r.panels = {cell(list.fieldByName(u"city").asString(), rowsHolder_, 0, top, 150),
                    cell(list.fieldByName(u"name").asString(), rowsHolder_, 150, top, 200),
                    cell(list.fieldByName(u"fuel").asString(), rowsHolder_, 350, top, 100)};
        int x = 450;
        for (auto [prefix, field] : {std::pair{"mes", "value"}, {"temp", "t"}, {"pres", "pressure"}}) {
            auto* edit = new QLineEdit(rowsHolder_);
            edit->setObjectName(QString::fromLatin1(prefix) + QString::number(indx));
            edit->setGeometry(x, top, 100, kRowHeight);
            edit->setLayoutDirection(Qt::LeftToRight);
            edit->setText(shown(list, QString::fromLatin1(field)));
            edit->setReadOnly(viewer); // a viewer changes nothing
            edit->show();
            // The write-back filter goes first, so the placeholder's own exit
            // (installed after it, run before it) has put "0" in an empty edit.
            edit->installEventFilter(this);
            vesk::numberEdit(edit, vesk::SignRule::Leading, 3);
            vesk::placeholder(edit, u"0"_qs, vesk::PlaceholderKind::Batch);
            vesk::nextOnEnter(this, {edit});
            r.edits.push_back(edit);
            x += 100;
        }
        const vesk::Field previous = list.fieldByName(u"balance");
        r.panels.push_back(cell(previous.value().isNull() ? QString() : vesk::floatToStr(previous.asFloat()),
                                rowsHolder_, 750, top, 110, Qt::AlignRight));
    }
    rowsHolder_->resize(860, kRowHeight * n);
    // Across a row, then down: reading, temperature, pressure, next row's reading.
    QWidget* previous = data;
    for (int key : rows_.keys())
        for (QLineEdit* edit : rows_.find(key)->edits) {
            setTabOrder(previous, edit);
            previous = edit;
        }
    list.close();
}

void TfmCounters::FreePanels()
{
    // An edit that has the focus is left first, as the operator leaves it:
    // its value is written back before its row goes.
    if (QWidget* focused = QApplication::focusWidget(); focused && rowsHolder_->isAncestorOf(focused)) {
        focused->clearFocus();
        data->setFocus();
    }
    rows_.clear(); // exactly the rows built, whatever the server lists now
}

// ---- The day -------------------------------------------------------------------------

void TfmCounters::dataClick()
{
    FreePanels();
    if (vesk::forms::refused(openDay())) {
        // The staging rows still hold the former day: no rows are shown for this one.
        vesk::ui::showMessage(u"Сервер не открыл показания счетчиков за этот день: строки не подготовлены."_qs, this);
        return;
    }
    RefPanels();
}

// ---- Leaving a row edit ---------------------------------------------------------------

bool TfmCounters::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && rowsHolder_->isAncestorOf(edit))
            summaExit(edit);
    return QDialog::eventFilter(watched, event);
}

void TfmCounters::summaExit(QLineEdit* edit)
{
    if (edit->isReadOnly())
        return;
    // The placeholder put "0" into an edit left empty or holding "-"; a lone
    // comma is no number either, and is written back as 0.
    fuelentry::zeroIfNoNumber(edit);
    vesk::forms::VremUpdate(vremCounter(), edit);
}

// ---- Commit and close -----------------------------------------------------------------------

void TfmCounters::BOkClick()
{
    // The value being typed is written back before the day is committed.
    if (QWidget* focused = QApplication::focusWidget(); focused && rowsHolder_->isAncestorOf(focused)) {
        focused->clearFocus();
        BOk->setFocus();
    }
    const int rv = vesk::forms::execWrite(SQL->spSave_counter,
                                          {{u"@data", data->keyValue()}, {u"@user", OperatorContext.UserCode}});
    if (vesk::forms::refused(rv)) {
        vesk::ui::showMessage(u"Сервер не принял показания счетчиков за этот день: данные не сохранены."_qs, this);
        return;
    }
    mainFrame().RefConsumption();
    accept();
}

void TfmCounters::BCancelClick() { reject(); }

void TfmCounters::FormClose() { FreePanels(); }

void TfmCounters::done(int result)
{
    FormClose();
    QDialog::done(result);
}
