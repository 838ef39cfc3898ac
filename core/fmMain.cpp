// The main window's frame: tool bar, menus, pages, roles, the branch and
// period handlers, the loading panel and the background load. The fuel page
// is in fmMainFuelPage.cpp, the transport page in fmMainTransportPage.cpp.

#include "fmMain.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "fmAbout.h"
#include "fmAuth.h"
#include "fmInfo.h"
#include "fmOrder.h"
#include "fmSettings.h"
#include "format/DateTimeFormat.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/FixedForm.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QTabBar>
#include <QThread>
#include <QVBoxLayout>

TfmMain* fmMain = nullptr;

namespace {

const QString kNotChosen = u"Не выбрано"_qs;

QToolButton* toolButton(QWidget* parent, const char* name, const QString& hint, const QString& face, int x)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, 3, 38, 38);
    b->setAutoRaise(true); // flat
    b->setToolTip(hint);
    b->setText(face);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// The list's row whose key field equals the key, else its current row.
void locate(vesk::Dataset& list, QStringView keyField, int key)
{
    const int column = list.fieldIndex(keyField);
    for (int r = 0; column >= 0 && r < list.recordCount(); ++r) {
        const QVariant v = list.value(r, column);
        if (!v.isNull() && v.toLongLong() == key) {
            list.setCurrentRow(r);
            return;
        }
    }
}

QString currentText(vesk::Dataset& list, QStringView field)
{
    return list.isOpen() && !list.isEmpty() ? list.fieldByName(field).asString() : QString();
}

} // namespace

// ---- TRadioGroup ---------------------------------------------------------------

TRadioGroup::TRadioGroup(const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(parent), buttons_(new QButtonGroup(this))
{
    setFlat(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 6, 2);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        buttons_->addButton(b, i);
        grid->addWidget(b, i / columns, i % columns);
    }
}

int TRadioGroup::ItemIndex() const { return buttons_->checkedId(); }

void TRadioGroup::setItemIndex(int index)
{
    if (QAbstractButton* b = buttons_->button(index))
        b->setChecked(true);
}

// ---- Creation ----------------------------------------------------------------

TfmMain::TfmMain(QWidget* parent) : GuardedHandlers(parent)
{
    setObjectName(u"fmMain"_qs);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);

    createToolBar();
    layout->addWidget(Panel1);

    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName(u"PageControl1"_qs);
    TS_Fuel = new QWidget;
    TS_Fuel->setObjectName(u"TS_Fuel"_qs);
    TS_Transport = new QWidget;
    TS_Transport->setObjectName(u"TS_Transport"_qs);
    TS_Navigation = new QWidget;
    TS_Navigation->setObjectName(u"TS_Navigation"_qs);
    PageControl1->addTab(TS_Fuel, u"Топливо"_qs);
    PageControl1->addTab(TS_Transport, u"Транспорт"_qs);
    PageControl1->addTab(TS_Navigation, u"Завоз"_qs);
    layout->addWidget(PageControl1, 1);
    createFuelPage();
    createTransportPage();
    // As designed: the transport page is active until the role says otherwise.
    PageControl1->setCurrentWidget(TS_Transport);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfmMain::PageControl1Change);

    createMenus();

    // The status bar: the overview's row count, then operator and role. The
    // first panel has room for its text.
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(u"StatusBar1"_qs);
    statusPanels_[0] = new QLabel(StatusBar1);
    statusPanels_[0]->setMinimumWidth(160);
    statusPanels_[1] = new QLabel(StatusBar1);
    statusPanels_[1]->setMinimumWidth(400);
    StatusBar1->addWidget(statusPanels_[0]);
    StatusBar1->addWidget(statusPanels_[1], 1);
    setStatusBar(StatusBar1);

    Panel2 = new QLabel(u"Идёт загрузка данных..."_qs, this);
    Panel2->setObjectName(u"Panel2"_qs);
    Panel2->setGeometry(0, 0, 300, 70);
    Panel2->setAlignment(Qt::AlignCenter);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel2->setAutoFillBackground(true);
    Panel2->setFont(vesk::ui::pixelFont(15, true));
    Panel2->installEventFilter(this);
    Panel2->hide();

    // What the data module's detail links change on this window.
    SQL->showCountersPanel = [this](bool countersInFront) {
        expenseOrCounters_->setCurrentWidget(countersInFront ? P_Counters : P_Expense);
    };
    SQL->showPrintFormChoice = [this](bool visible) { RadioGroup1->setVisible(visible); };

    built_ = true;
    FormCreate();
}

TfmMain::~TfmMain()
{
    waitForBackgroundLoad();
    if (SQL) {
        SQL->showCountersPanel = nullptr;
        SQL->showPrintFormChoice = nullptr;
    }
}

void TfmMain::createToolBar()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(u"Panel1"_qs);
    Panel1->setFixedHeight(44);

    Org = new vesk::ui::LookupList(Panel1);
    Org->setObjectName(u"Org"_qs);
    Org->setGeometry(6, 10, 260, 24);
    Org->setDropDownCount(30);
    Org->setListSource(&SQL->source(SQL->spOrg_main), u"code"_qs, u"name"_qs);
    connect(Org, &vesk::ui::LookupList::click, this, &TfmMain::OrgClick);

    for (QDateEdit** picker : {&data_s, &data_po}) {
        *picker = new QDateEdit(Panel1);
        (*picker)->setCalendarPopup(true);
        (*picker)->setDisplayFormat(u"dd.MM.yyyy"_qs);
    }
    data_s->setObjectName(u"data_s"_qs);
    data_po->setObjectName(u"data_po"_qs);
    data_s->setGeometry(274, 10, 100, 24);
    data_po->setGeometry(380, 10, 100, 24);
    connect(data_s, &QDateEdit::dateChanged, this, &TfmMain::data_sChange);
    connect(data_po, &QDateEdit::dateChanged, this, &TfmMain::data_poChange);

    const int x0 = 492;
    auto at = [x0](int i) { return x0 + i * 40; };
    SBComing = toolButton(Panel1, "SBComing", u"Ввод приходов"_qs, u"Пр"_qs, at(0));
    SBExpense = toolButton(Panel1, "SBExpense", u"Ввод расходов"_qs, u"Рс"_qs, at(1));
    SBCorrection = toolButton(Panel1, "SBCorrection", u"Корректировка остатков"_qs, u"Кр"_qs, at(2));
    SBCounters = toolButton(Panel1, "SBCounters", u"Показания газовых счетчиков"_qs, u"Сч"_qs, at(3));
    SBTemter = toolButton(Panel1, "SBTemter", u"Температура нас. пунктов"_qs, u"t°"_qs, at(4));
    SBOper = toolButton(Panel1, "SBOper", u"Оперативная информация"_qs, u"Оп"_qs, at(5));
    SBShowExpense = toolButton(Panel1, "SBShowExpense", u"Просмотр расхода"_qs, u"Гр"_qs, at(6));
    SBReestrCorrection = toolButton(Panel1, "SBReestrCorrection", u"Реестр корректировок"_qs, u"Рк"_qs, at(7));
    SBIsp = toolButton(Panel1, "SBIsp", u"Настройки программы"_qs, u"Нс"_qs, at(8));
    SBHelp = toolButton(Panel1, "SBHelp", u"Инструкция к программе"_qs, u"?"_qs, at(9));
    SBInfo = toolButton(Panel1, "SBInfo", u"О программе"_qs, u"i"_qs, at(10));
    connect(SBComing, &QToolButton::clicked, this, &TfmMain::Fuel_1Click);
    connect(SBExpense, &QToolButton::clicked, this, &TfmMain::Fuel_2Click);
    connect(SBCorrection, &QToolButton::clicked, this, &TfmMain::Fuel_3Click);
    connect(SBCounters, &QToolButton::clicked, this, &TfmMain::Fuel_4Click);
    connect(SBTemter, &QToolButton::clicked, this, &TfmMain::Fuel_5Click);
    connect(SBOper, &QToolButton::clicked, this, &TfmMain::Fuel_7Click);
    connect(SBShowExpense, &QToolButton::clicked, this, &TfmMain::N18Click);
    connect(SBReestrCorrection, &QToolButton::clicked, this, &TfmMain::Fuel_12Click);
    connect(SBIsp, &QToolButton::clicked, this, &TfmMain::Fuel_21Click);
    connect(SBHelp, &QToolButton::clicked, this, &TfmMain::Fuel_24Click);
    connect(SBInfo, &QToolButton::clicked, this, &TfmMain::Fuel_25Click);

    // The transport tool bar lies over the fuel buttons and hides them when shown.
    P_Transport = new QWidget(Panel1);
    P_Transport->setObjectName(u"P_Transport"_qs);
    P_Transport->setGeometry(x0, 0, 11 * 40, 44);
    P_Transport->setAutoFillBackground(true);
    SBTransport = toolButton(P_Transport, "SBTransport", u"Транспорт"_qs, u"ТС"_qs, 0);
    SBMarshrut = toolButton(P_Transport, "SBMarshrut", u"Маршруты"_qs, u"Мр"_qs, 40);
    SBDriver = toolButton(P_Transport, "SBDriver", u"Водители"_qs, u"Вд"_qs, 80);
    SBWorth = toolButton(P_Transport, "SBWorth", u"Стоимость транспорта"_qs, u"Ст"_qs, 120);
    SBGsm = toolButton(P_Transport, "SBGsm", u"Нормы расхода ГСМ"_qs, u"Нр"_qs, 160);
    SBOtchetStat = toolButton(P_Transport, "SBOtchetStat", u"Статистика транспорта"_qs, u"Ст%"_qs, 200);
    SBOtchetTs = toolButton(P_Transport, "SBOtchetTs", u"Список транспортных средств"_qs, u"Сп"_qs, 240);
    SBHelp_ts = toolButton(P_Transport, "SBHelp_ts", u"Инструкция к программе"_qs, u"?"_qs, 280);
    SBInfo_ts = toolButton(P_Transport, "SBInfo_ts", u"О программе"_qs, u"i"_qs, 320);
    connect(SBTransport, &QToolButton::clicked, this, &TfmMain::TS_2Click);
    connect(SBMarshrut, &QToolButton::clicked, this, &TfmMain::TS_11Click);
    connect(SBDriver, &QToolButton::clicked, this, &TfmMain::TS_12Click);
    connect(SBWorth, &QToolButton::clicked, this, &TfmMain::TS_3Click);
    connect(SBGsm, &QToolButton::clicked, this, &TfmMain::TS_4Click);
    connect(SBOtchetStat, &QToolButton::clicked, this, &TfmMain::TS_6Click);
    connect(SBOtchetTs, &QToolButton::clicked, this, &TfmMain::TS_7Click);
    connect(SBHelp_ts, &QToolButton::clicked, this, &TfmMain::TS_15Click);
    connect(SBInfo_ts, &QToolButton::clicked, this, &TfmMain::Fuel_25Click);
}

void TfmMain::createMenus()
{
    auto bar = [this](const char* name) {
        auto* b = new QMenuBar;
        b->setObjectName(QString::fromLatin1(name));
        b->setNativeMenuBar(false);
        return b;
    };
    auto item = [this](auto* parent, const char* name, const QString& caption, void (TfmMain::*handler)()) {
        QAction* a = parent->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (handler)
            connect(a, &QAction::triggered, this, handler);
        return a;
    };
    auto sub = [](auto* parent, const char* name, const QString& caption) {
        QMenu* m = parent->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };

    M_Fuel = bar("M_Fuel");
    Fuel_1 = item(M_Fuel, "Fuel_1", u"Ввод приходов"_qs, &TfmMain::Fuel_1Click);
    Fuel_2 = item(M_Fuel, "Fuel_2", u"Ввод расходов"_qs, &TfmMain::Fuel_2Click);
    Fuel_3 = item(M_Fuel, "Fuel_3", u"Корректировка остатков"_qs, &TfmMain::Fuel_3Click);
    Fuel_4 = item(M_Fuel, "Fuel_4", u"Показания газовых счетчиков"_qs, &TfmMain::Fuel_4Click);
    Fuel_5 = item(M_Fuel, "Fuel_5", u"Температура"_qs, &TfmMain::Fuel_5Click);
    Fuel_6 = sub(M_Fuel, "Fuel_6", u"Отчеты"_qs);
    Fuel_7 = item(Fuel_6, "Fuel_7", u"Оперативная информация"_qs, &TfmMain::Fuel_7Click);
    Fuel_8 = item(Fuel_6, "Fuel_8", u"Отчет о расходе котельного топлива"_qs, &TfmMain::Fuel_8Click);
    Fuel_9 = item(Fuel_6, "Fuel_9", u"Отчет о показаниях счетчиков газовых котельных"_qs, &TfmMain::Fuel_9Click);
    Fuel_10 = item(Fuel_6, "Fuel_10", u"Акт на списание"_qs, &TfmMain::Fuel_10Click);
    Fuel_11 = item(Fuel_6, "Fuel_11", u"Форма №4 запасы (срочная)"_qs, &TfmMain::Fuel_11Click);
    Fuel_12 = item(Fuel_6, "Fuel_12", u"Реестр корректировок"_qs, &TfmMain::Fuel_12Click);
    Fuel_29 = item(Fuel_6, "Fuel_29", u"Отчет о работе программ"_qs, &TfmMain::Fuel_29Click);
    Fuel_14 = sub(M_Fuel, "Fuel_14", u"Сервис"_qs);
    Fuel_15 = item(Fuel_14, "Fuel_15", u"Ввод лимитов"_qs, &TfmMain::Fuel_15Click);
    Fuel_16 = Fuel_14->addSeparator();
    Fuel_16->setObjectName(u"Fuel_16"_qs);
    Fuel_17 = item(Fuel_14, "Fuel_17", u"Объекты (Котельные, Склады)"_qs, &TfmMain::Fuel_17Click);
    Fuel_18 = item(Fuel_14, "Fuel_18", u"Просмотр занесённых данных"_qs, &TfmMain::Fuel_18Click);
    Fuel_27 = item(Fuel_14, "Fuel_27", u"Организации"_qs, &TfmMain::Fuel_27Click);
    Fuel_27->setVisible(false);
    Fuel_19 = item(Fuel_14, "Fuel_19", u"Виды топлива"_qs, &TfmMain::Fuel_19Click);
    Fuel_20 = item(Fuel_14, "Fuel_20", u"Мастера"_qs, &TfmMain::Fuel_20Click);
    Fuel_28 = item(Fuel_14, "Fuel_28", u"Порядок и отображение"_qs, &TfmMain::Fuel_28Click);
    Fuel_21 = item(Fuel_14, "Fuel_21", u"Настройки программы"_qs, &TfmMain::Fuel_21Click);
    Fuel_22 = item(Fuel_14, "Fuel_22", u"Отображение таблиц Приход / Расход"_qs, &TfmMain::Fuel_22Click);
    Fuel_23 = sub(M_Fuel, "Fuel_23", u"Справка"_qs);
    Fuel_24 = item(Fuel_23, "Fuel_24", u"Инструкция к программе"_qs, &TfmMain::Fuel_24Click);
    Fuel_25 = item(Fuel_23, "Fuel_25", u"О программе"_qs, &TfmMain::Fuel_25Click);
    Fuel_13 = item(M_Fuel, "Fuel_13", u"Информация по загрузке"_qs, &TfmMain::Fuel_13Click);
    Fuel_26 = item(M_Fuel, "Fuel_26", u"Выход"_qs, &TfmMain::Fuel_26Click);

    M_Transport = bar("M_Transport");
    TS_1 = item(M_Transport, "TS_1", u"Путевой лист"_qs, &TfmMain::TS_1Click);
    TS_1->setVisible(false);
    TS_2 = item(M_Transport, "TS_2", u"Транспорт"_qs, &TfmMain::TS_2Click);
    TS_3 = item(M_Transport, "TS_3", u"Стоимость транспорта"_qs, &TfmMain::TS_3Click);
    TS_4 = item(M_Transport, "TS_4", u"Нормы расхода ГСМ"_qs, &TfmMain::TS_4Click);
    TS_5 = sub(M_Transport, "TS_5", u"Отчеты"_qs);
    TS_6 = item(TS_5, "TS_6", u"Статистика транспорта"_qs, &TfmMain::TS_6Click);
    TS_7 = item(TS_5, "TS_7", u"Список транспортных средств"_qs, &TfmMain::TS_7Click);
    TS_8 = item(M_Transport, "TS_8", u"Информация по загрузке"_qs, &TfmMain::Fuel_13Click);
    TS_9 = sub(M_Transport, "TS_9", u"Сервис"_qs);
    TS_10 = item(TS_9, "TS_10", u"Марки, модели ТС"_qs, &TfmMain::TS_10Click);
    TS_11 = item(TS_9, "TS_11", u"Маршруты"_qs, &TfmMain::TS_11Click);
    TS_12 = item(TS_9, "TS_12", u"Водители"_qs, &TfmMain::TS_12Click);
    TS_13 = item(TS_9, "TS_13", u"Материально-ответственные лица"_qs, &TfmMain::TS_13Click);
    TS_14 = sub(M_Transport, "TS_14", u"Справка"_qs);
    TS_15 = item(TS_14, "TS_15", u"Инструкция к программе"_qs, &TfmMain::TS_15Click);
    TS_16 = item(TS_14, "TS_16", u"О программе"_qs, &TfmMain::Fuel_25Click);
    TS_17 = item(M_Transport, "TS_17", u"Выход"_qs, &TfmMain::Fuel_26Click);

    M_Admin = bar("M_Admin");
    Adm_Fuel_0 = sub(M_Admin, "Adm_Fuel_0", u"Kormeda"_qs);
    Adm_Fuel_1 = item(Adm_Fuel_0, "Adm_Fuel_1", u"Ввод приходов"_qs, &TfmMain::Fuel_1Click);
    Adm_Fuel_2 = item(Adm_Fuel_0, "Adm_Fuel_2", u"Ввод расходов"_qs, &TfmMain::Fuel_2Click);
    Adm_Fuel_3 = item(Adm_Fuel_0, "Adm_Fuel_3", u"Корректировка остатков"_qs, &TfmMain::Fuel_3Click);
    Adm_Fuel_4 = item(Adm_Fuel_0, "Adm_Fuel_4", u"Показания газовых счетчиков"_qs, &TfmMain::Fuel_4Click);
    Adm_Fuel_5 = item(Adm_Fuel_0, "Adm_Fuel_5", u"Температура"_qs, &TfmMain::Fuel_5Click);
    Adm_Fuel_6 = sub(Adm_Fuel_0, "Adm_Fuel_6", u"Отчеты"_qs);
    Adm_Fuel_7 = item(Adm_Fuel_6, "Adm_Fuel_7", u"Оперативная информация"_qs, &TfmMain::Fuel_7Click);
    Adm_Fuel_8 = item(Adm_Fuel_6, "Adm_Fuel_8", u"Отчет о расходе котельного топлива"_qs, &TfmMain::Fuel_8Click);
    Adm_Fuel_9 = item(Adm_Fuel_6, "Adm_Fuel_9", u"Отчет о показаниях счетчиков газовых котельных"_qs,
                      &TfmMain::Fuel_9Click);
    Adm_Fuel_10 = item(Adm_Fuel_6, "Adm_Fuel_10", u"Акт на списание"_qs, &TfmMain::Fuel_10Click);
    Adm_Fuel_11 = item(Adm_Fuel_6, "Adm_Fuel_11", u"Форма №4 запасы (срочная)"_qs, &TfmMain::Fuel_11Click);
    Adm_Fuel_12 = item(Adm_Fuel_6, "Adm_Fuel_12", u"Реестр корректировок"_qs, &TfmMain::Fuel_12Click);
    Adm_Fuel_13 = sub(Adm_Fuel_0, "Adm_Fuel_13", u"Сервис"_qs);
    Adm_Fuel_14 = item(Adm_Fuel_13, "Adm_Fuel_14", u"Ввод лимитов"_qs, &TfmMain::Fuel_15Click);
    Adm_Fuel_15 = item(Adm_Fuel_13, "Adm_Fuel_15", u"Объекты (котельные, склады)"_qs, &TfmMain::Fuel_17Click);
    Adm_Fuel_19 = item(Adm_Fuel_13, "Adm_Fuel_19", u"Просмотр занесенных данных"_qs, &TfmMain::Fuel_18Click);
    Adm_Fuel_27 = item(Adm_Fuel_13, "Adm_Fuel_27", u"Организации"_qs, &TfmMain::Fuel_27Click);
    Adm_Fuel_27->setVisible(false);
    Adm_Fuel_16 = item(Adm_Fuel_13, "Adm_Fuel_16", u"Виды топлива"_qs, &TfmMain::Fuel_19Click);
    Adm_Fuel_17 = item(Adm_Fuel_13, "Adm_Fuel_17", u"Мастера"_qs, &TfmMain::Fuel_20Click);
    Adm_Fuel_28 = item(Adm_Fuel_13, "Adm_Fuel_28", u"Порядок и отображение"_qs, &TfmMain::Fuel_28Click);
    Adm_Fuel_18 = item(Adm_Fuel_13, "Adm_Fuel_18", u"Отображение таблиц Приход / Расход"_qs,
                       &TfmMain::Fuel_22Click);
    Adm_TS_0 = sub(M_Admin, "Adm_TS_0", u"Velunta"_qs);
    Adm_TS_1 = item(Adm_TS_0, "Adm_TS_1", u"Путевой лист"_qs, &TfmMain::TS_1Click);
    Adm_TS_1->setVisible(false);
    Adm_TS_2 = item(Adm_TS_0, "Adm_TS_2", u"Транспорт"_qs, &TfmMain::TS_2Click);
    Adm_TS_3 = item(Adm_TS_0, "Adm_TS_3", u"Стоимость транспорта"_qs, &TfmMain::TS_3Click);
    Adm_TS_4 = item(Adm_TS_0, "Adm_TS_4", u"Нормы расхода ГСМ"_qs, &TfmMain::TS_4Click);
    Adm_TS_5 = sub(Adm_TS_0, "Adm_TS_5", u"Отчеты"_qs);
    Adm_TS_6 = item(Adm_TS_5, "Adm_TS_6", u"Статистика транспорта"_qs, &TfmMain::TS_6Click);
    Adm_TS_7 = item(Adm_TS_5, "Adm_TS_7", u"Список транспортных средств"_qs, &TfmMain::TS_7Click);
    Adm_TS_8 = sub(Adm_TS_0, "Adm_TS_8", u"Сервис"_qs);
    Adm_TS_9 = item(Adm_TS_8, "Adm_TS_9", u"Марки, модели ТС"_qs, &TfmMain::TS_10Click);
    Adm_TS_10 = item(Adm_TS_8, "Adm_TS_10", u"Маршруты"_qs, &TfmMain::TS_11Click);
    Adm_TS_11 = item(Adm_TS_8, "Adm_TS_11", u"Водители"_qs, &TfmMain::TS_12Click);
    Adm_TS_12 = item(Adm_TS_8, "Adm_TS_12", u"Материально-ответственные лица"_qs, &TfmMain::TS_13Click);
    Adm_Navigation_0 = sub(M_Admin, "Adm_Navigation_0", u"Завоз"_qs);
    Adm_Navigation_0->menuAction()->setVisible(false);
    Adm_Fuel_29 = item(M_Admin, "Adm_Fuel_29", u"Отчет о работе программ"_qs, &TfmMain::Fuel_29Click);
    Adm_1 = item(M_Admin, "Adm_1", u"Информация по загрузке"_qs, &TfmMain::Fuel_13Click);
    Adm_2 = item(M_Admin, "Adm_2", u"Настройки программы"_qs, &TfmMain::Fuel_21Click);
    Adm_3 = sub(M_Admin, "Adm_3", u"Справка"_qs);
    Adm_4 = item(Adm_3, "Adm_4", u"Инструкция к программе"_qs, &TfmMain::Fuel_24Click);
    Adm_4->setVisible(false);
    Adm_5 = item(Adm_3, "Adm_5", u"О программе"_qs, &TfmMain::Fuel_25Click);
    Adm_6 = item(M_Admin, "Adm_6", u"Выход"_qs, &TfmMain::Fuel_26Click);

    M_Navigation = bar("M_Navigation");

    // The check marks are set here, by Fuel_22Click, and by nothing else.
    for (QAction* a : {Fuel_22, Adm_Fuel_18})
        a->setCheckable(true);

    // The window shows one bar at a time; the others stay alive for a later switch.
    menuHolder_ = new QWidget(this);
    menus_ = new QStackedLayout(menuHolder_);
    for (QMenuBar* b : {M_Fuel, M_Transport, M_Admin, M_Navigation})
        menus_->addWidget(b);
    setMenuWidget(menuHolder_);
    setMenu(M_Fuel); // the design-time menu
}

QMenuBar* TfmMain::Menu() const { return qobject_cast<QMenuBar*>(menus_->currentWidget()); }

void TfmMain::setMenu(QMenuBar* menu) { menus_->setCurrentWidget(menu); }

void TfmMain::FormCreate()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    resize(area.width(), area.height());
    P_Coming->setFixedWidth(P_Consumption->width() / 2);

    vesk::StoredProc& settings = SQL->spIspolnitel;
    settings.open();
    const std::pair<const char*, int> hidable[] = {{"tip", 0}, {"region", 1}, {"post_mes", 11},
                                                   {"den", 13}, {"ost", 14}, {"zone", 15}};
    for (const auto& [field, column] : hidable)
        if (settings.fieldByName(QString::fromLatin1(field)).asString() == u"1")
            DBGrid1->setColumnVisible(column, false);
    if (settings.fieldByName(u"tab").asString() == u"1") {
        const int h = height();
        Splitter1->setSizes({h / 2, std::max(0, h - h / 2)});
    } else {
        Panel->hide(); // the splitter's handle goes with it
    }
    tablesShown_ = !Panel->isHidden();
    Fuel_22->setChecked(tablesShown_);
    Adm_Fuel_18->setChecked(tablesShown_);
    settings.close();
    Splitter2->setSizes({height() / 2, std::max(0, height() - height() / 2)});
}

// ---- Show ----------------------------------------------------------------------

void TfmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    FormShow();
}

bool TfmMain::fuelRole() const
{
    const int r = OperatorContext.RoleCode;
    return r == rlFuel || r == rlAdmin || r == rlFuelView;
}

bool TfmMain::transportRole() const
{
    const int r = OperatorContext.RoleCode;
    return r == rlAdmin || r == rlTransport || r == rlTransportView;
}

QString TfmMain::periodStartText() const { return vesk::formatDateTime(u"dd/mm/yyyy", data_s->date()); }

QString TfmMain::periodEndText() const
{
    return vesk::formatDateTime(u"dd/mm/yyyy 23:59:00", data_po->date());
}

void TfmMain::FormShow()
{
    const int punkt = OperatorContext.PunktCode;

    vesk::StoredProc& branches = SQL->SpOrg;
    branches.close();
    branches.refreshParameters();
    branches.paramByName(u"@org") = punkt;
    branches.open();
    locate(branches, u"code", punkt);
    setWindowTitle(u"Vesk. Версия от "_qs + OperatorContext.BuildDate + u" ("_qs + currentText(branches, u"full_name")
                   + u")"_qs);
    branches.close();

    vesk::StoredProc& list = SQL->spOrg_main;
    list.close();
    list.refreshParameters();
    list.paramByName(u"@org") = punkt;
    list.open();
    Org->setKeyValue(punkt);

    {
        // Not the operator's changes: the period handlers do not run.
        const QSignalBlocker s(data_s);
        const QSignalBlocker po(data_po);
        const QDate today = QDate::currentDate();
        data_s->setDate(QDate(today.year(), today.month(), 1));
        data_po->setDate(today);
    }

    setStatusText(1, u"Пользователь: "_qs + currentText(SQL->spUsers, u"name") + u" Вид: "_qs
                         + currentText(SQL->spRole, u"name"));

    applyRole();

    if (fuelRole()) {
        for (vesk::StoredProc* detail : {&SQL->spComing, &SQL->spExpense, &SQL->spCounters}) {
            detail->close();
            detail->refreshParameters();
            detail->paramByName(u"@storage") = 0;
            if (detail != &SQL->spCounters)
                detail->paramByName(u"@fuel") = 0;
            detail->paramByName(u"@data_s") = periodStartText();
            detail->paramByName(u"@data_po") = periodEndText();
            detail->open();
        }
    }
    if (transportRole()) {
        vesk::StoredProc& waybills = SQL->spTRoute;
        waybills.close();
        waybills.refreshParameters();
        waybills.paramByName(u"@code_ts") = 0;
        waybills.paramByName(u"@data_s") = periodStartText();
        waybills.paramByName(u"@data_po") = periodEndText();
        waybills.open();
        vesk::StoredProc& vehicles = SQL->spTConsumption;
        vehicles.close();
        vehicles.refreshParameters();
        vehicles.paramByName(u"@org") = Org->keyValue();
        vehicles.paramByName(u"@data_s") = periodStartText();
        vehicles.paramByName(u"@data_po") = periodEndText();
        vehicles.open();
        SQL->RefRadioGroup1();
    }

    ShowLoading();
    startBackgroundLoad();
    FormResize();
}

// ---- Roles ---------------------------------------------------------------------

void TfmMain::setPageTabs(bool fuel, bool transport, bool navigation)
{
    // With no tab shown the bar goes, and the active page fills the control.
    PageControl1->tabBar()->setVisible(fuel || transport || navigation);
    if (!(fuel || transport || navigation))
        return;
    PageControl1->setTabVisible(PageControl1->indexOf(TS_Fuel), fuel);
    PageControl1->setTabVisible(PageControl1->indexOf(TS_Transport), transport);
    PageControl1->setTabVisible(PageControl1->indexOf(TS_Navigation), navigation);
}

bool TfmMain::pageTabShown(QWidget* page) const
{
    return !PageControl1->tabBar()->isHidden() && PageControl1->isTabVisible(PageControl1->indexOf(page));
}

void TfmMain::applyRole()
{
    const int role = OperatorContext.RoleCode;
    const bool branch = OperatorContext.PunktCode != 0;
    // Setting the page in code is not the operator's page change.
    const QSignalBlocker block(PageControl1);

    RadioGroup1->setItemIndex(0);

    auto fuelBlock = [this] {
        setPageTabs(false, false, false);
        PageControl1->setCurrentWidget(TS_Fuel);
        P_Transport->hide();
        setMenu(M_Fuel);
    };
    auto transportBlock = [this] {
        setPageTabs(false, false, false);
        PageControl1->setCurrentWidget(TS_Transport);
        setMenu(M_Transport);
    };
    // The commands a branch workstation or a fuel viewer does not get.
    auto fuelRestrictions = [this] {
        Fuel_13->setEnabled(false);
        Fuel_18->setEnabled(false);
        Fuel_18->setVisible(false);
        Fuel_19->setEnabled(false);
        Fuel_29->setVisible(false);
    };

    if (role == rlFuel || role == rlAdmin) {
        fuelBlock();
        if (branch)
            fuelRestrictions();
    }
    if (role == rlAdmin || role == rlTransport) {
        transportBlock();
        if (branch)
            TS_8->setEnabled(false);
    }
    if (role == rlFuelView) {
        fuelBlock();
        fuelRestrictions();
        SBIsp->setEnabled(false);
    }
    if (role == rlTransportView) {
        transportBlock();
        TS_8->setEnabled(false);
    }
    if (role == rlAdmin) {
        setPageTabs(true, true, false);
        PageControl1->setCurrentWidget(TS_Fuel);
        setMenu(M_Admin);
        P_Transport->hide();
    }
    applyRoleToOtherForms();
}

bool TfmMain::settingsButtonEnabled(int role, int punkt, int user)
{
    return user == 0 || ((role == rlFuel || role == rlAdmin) && punkt != 0);
}

// ---- The read-only switches of the other forms ---------------------------------
// Applied once, at the first show, with the window's own switches; never
// undone. Each form's switches join here when the form is built: the
// settings dialog's "Применить" follows settingsButtonEnabled(); the lists
// and cards lose their writing buttons by these four conditions.
void TfmMain::applyRoleToOtherForms()
{
    const int role = OperatorContext.RoleCode;
    const int punkt = OperatorContext.PunktCode;
    fmSettings->BOk->setEnabled(settingsButtonEnabled(role, punkt, OperatorContext.UserCode));
    // The lists and cards with writing buttons join here as they are built,
    // switched by role: fuel on a branch, fuel viewer, transport on a branch,
    // transport viewer.
}

// ---- Background load -----------------------------------------------------------

void TfmMain::setOverviewParameters()
{
    vesk::StoredProc& overview = SQL->spConsumption;
    overview.close();
    overview.refreshParameters();
    overview.paramByName(u"@org") = Org->keyValue();
    overview.paramByName(u"@data_s") = periodStartText();
    overview.paramByName(u"@data_po") = periodEndText();
    overview.paramByName(u"@user") = OperatorContext.UserCode;
}

void TfmMain::startBackgroundLoad()
{
    waitForBackgroundLoad();
    loadedRows_ = {};
    loadError_ = nullptr;
    // Everything the worker needs is taken here, on the main thread; the
    // worker runs the query through a session of its own and touches no
    // control.
    std::optional<vesk::StoredProc::FetchRequest> request;
    if (fuelRole()) {
        setOverviewParameters();
        request = SQL->spConsumption.prepareFetch();
    }
    worker_ = QThread::create([this, request = std::move(request)] {
        if (!request)
            return;
        try {
            loadedRows_ = vesk::StoredProc::fetch(*request);
        } catch (...) {
            loadError_ = std::current_exception();
        }
    });
    worker_->setObjectName(u"BackgroundWorker1"_qs);
    connect(worker_, &QThread::finished, this, &TfmMain::BackgroundWorker1WorkComplete, Qt::QueuedConnection);
    worker_->start();
}

void TfmMain::waitForBackgroundLoad()
{
    if (worker_)
        BackgroundWorker1WorkComplete();
}

void TfmMain::BackgroundWorker1WorkComplete()
{
    if (!worker_)
        return; // already completed by a wait
    worker_->wait();
    worker_->deleteLater();
    worker_ = nullptr;

    HideLoading();
    if (loadError_) {
        std::exception_ptr error = std::exchange(loadError_, nullptr);
        vesk::ui::guarded([&] { std::rethrow_exception(error); });
    } else if (fuelRole()) {
        SQL->spConsumption.adopt(std::move(loadedRows_));
    }
    loadedRows_ = {};

    vesk::ui::guarded([this] {
        SQL->spIspolnitel.open();
        if (fuelRole()) {
            applySavedSortAndFilter();
            setStatusText(0, u"Кол-во записей: "_qs + QString::number(SQL->spConsumption.recordCount()));
            if (SQL->spConsumption.isOpen())
                SQL->spConsumptionAfterScroll();
        }
    });
    SQL->spIspolnitel.close();
    checkVersion();
}

void TfmMain::applySavedSortAndFilter()
{
    vesk::StoredProc& settings = SQL->spIspolnitel;
    const bool branch = OperatorContext.PunktCode != 0;
    const QString por[3] = {settings.fieldByName(u"por1").asString(), settings.fieldByName(u"por2").asString(),
                            settings.fieldByName(u"por3").asString()};
    if (branch && por[0] != u"default" && por[1] != u"default" && por[2] != u"default") {
        QList<vesk::SortKey> keys;
        for (const QString& name : por) {
            // A stored value that names no column of the overview sorts by nothing.
            const int column = GetIndexByName(name);
            if (column >= 0)
                keys.append({DBGrid1->column(column).field, Qt::AscendingOrder});
        }
        DBGrid1->sortBy(keys);
    }
    const QString filter = fuelFilterText(branch, settings.fieldByName(u"fuel1").asString(),
                                          settings.fieldByName(u"fuel2").asString());
    DBGrid1->setFilterText(4, filter);
    DBGrid1->applyFilter();
}

QString TfmMain::fuelFilterText(bool branchWorkstation, const QString& fuel1, const QString& fuel2)
{
    if (fuel1 == kNotChosen)
        return {};
    if (branchWorkstation && fuel2 == kNotChosen)
        return fuel1;
    return fuel1 + u" OR "_qs + fuel2;
}

void TfmMain::checkVersion()
{
    vesk::StoredProc& version = SQL->spVer;
    version.close();
    version.refreshParameters();
    version.open();
    const QString data = currentText(version, u"data");
    if (data != OperatorContext.BuildDate)
        vesk::ui::messageBox(u"Доступна новая версия программы Vesk от "_qs + data + u" Проверьте Вашу\r\n"_qs
                                 + u"электронную почту или позвоните "_qs + currentText(version, u"phone"),
                             u"Внимание"_qs, vesk::ui::BoxIcon::None, QMessageBox::Ok, this);
    version.close();
}

// ---- Shared routines -----------------------------------------------------------

void TfmMain::ShowLoading()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    Panel2->move(screen.width() / 2 - Panel2->width() / 2, screen.height() / 2 - Panel2->height() / 2);
    Panel2->raise();
    Panel2->show();
    Panel2->repaint(); // seen before the long operation that follows blocks the window
}

void TfmMain::HideLoading()
{
    Panel2->hide();
    repaint();
}

void TfmMain::RefConsumption()
{
    waitForBackgroundLoad();
    setOverviewParameters();
    SQL->spConsumption.open();
}

bool TfmMain::CheckOrg()
{
    if (Org->keyValue().toInt() != 0)
        return true;
    vesk::ui::showMessage(u"Выберите филиал"_qs, this);
    return false;
}

int TfmMain::GetIndexByName(const QString& name) const
{
    int found = -1;
    for (int c = 0; c < DBGrid1->columnCount(); ++c)
        if (DBGrid1->column(c).field == name)
            found = c;
    return found;
}

QString TfmMain::statusText(int panel) const { return statusPanels_[panel]->text(); }

void TfmMain::setStatusText(int panel, const QString& text) { statusPanels_[panel]->setText(text); }

// ---- Branch and period ---------------------------------------------------------

void TfmMain::OrgClick()
{
    ShowLoading();
    if (fuelRole()) {
        RefConsumption();
        setStatusText(0, u"Кол-во записей: "_qs + QString::number(SQL->spConsumption.recordCount()));
    }
    if (transportRole()) {
        SQL->spTConsumption.paramByName(u"@org") = Org->keyValue();
        SQL->spTConsumption.requery();
        SQL->RefRadioGroup1();
    }
    HideLoading();
}

void TfmMain::data_sChange() { reloadForPeriod(true); }

void TfmMain::data_poChange() { reloadForPeriod(false); }

void TfmMain::reloadForPeriod(bool startChanged)
{
    ShowLoading();
    if (fuelRole()) {
        waitForBackgroundLoad();
        vesk::StoredProc& overview = SQL->spConsumption;
        const int object = overview.isOpen() ? overview.fieldByName(u"code").asInteger() : 0;
        const int fuel = overview.isOpen() ? overview.fieldByName(u"code_fuel").asInteger() : 0;
        overview.close();
        overview.refreshParameters();
        overview.paramByName(u"@org") = Org->keyValue();
        overview.paramByName(u"@data_s") = periodStartText();
        if (startChanged && data_po->date() < data_s->date()) {
            const QSignalBlocker block(data_po);
            data_po->setDate(data_s->date());
        }
        overview.paramByName(u"@data_po") = periodEndText();
        overview.paramByName(u"@user") = OperatorContext.UserCode;
        overview.open();
        SQL->ScrollConsumption(object, fuel);
        for (vesk::StoredProc* detail : {&SQL->spComing, &SQL->spExpense, &SQL->spCounters}) {
            if (!detail->isOpen())
                continue;
            if (startChanged)
                detail->paramByName(u"@data_s") = periodStartText();
            detail->paramByName(u"@data_po") = periodEndText();
            detail->requery();
        }
    }
    if (transportRole()) {
        for (vesk::StoredProc* list : {&SQL->spTConsumption, &SQL->spTRoute}) {
            if (startChanged)
                list->paramByName(u"@data_s") = periodStartText();
            else
                list->paramByName(u"@data_po") = periodEndText();
        }
        SQL->spTConsumption.requery();
        SQL->spTRoute.requery();
        SQL->RefRadioGroup1();
    }
    HideLoading();
}

// ---- Pages, panels, exit -------------------------------------------------------

void TfmMain::PageControl1Change() { P_Transport->setVisible(PageControl1->currentWidget() == TS_Transport); }

void TfmMain::Fuel_22Click()
{
    tablesShown_ = !tablesShown_;
    Fuel_22->setChecked(tablesShown_);
    Adm_Fuel_18->setChecked(tablesShown_);
    Panel->setVisible(tablesShown_);
}

void TfmMain::Panel2Click() { HideLoading(); }

bool TfmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel2 && event->type() == QEvent::MouseButtonRelease) {
        vesk::guarded([this] { Panel2Click(); });
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfmMain::Fuel_26Click() { close(); }

void TfmMain::closeEvent(QCloseEvent* event)
{
    waitForBackgroundLoad(); // the worker ends before the window goes
    QMainWindow::closeEvent(event);
}

void TfmMain::FormDestroy()
{
    waitForBackgroundLoad();
    if (!fmAuth)
        return;
    const vesk::ParameterFile file = fmAuth->parameterFile();
    file.write(OperatorContext);
    file.removeWorkingCopy();
}

void TfmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TfmMain::FormResize()
{
    if (!built_)
        return;
    // The grids' client widths are read after the layouts have placed them.
    centralWidget()->layout()->activate();
    SyzeDbg();
    P_Coming->setFixedWidth(P_Consumption->width() / 2);
    Panel->layout()->activate();
    SyzeDbg_Coming();
    SyzeDbg_Expense();
    SyzeDbg_Counters();
    SyzeDbg_Transport();
    SyzeDbg_tRoute();
    Splitter2->setSizes({height() / 2, std::max(0, Splitter2->height() - height() / 2)});
}

// ---- Commands of the dialogs built alongside ------------------------------------

void TfmMain::Fuel_21Click() { fmSettings->showFromMain(); }
void TfmMain::Fuel_28Click() { fmOrder->showFromMain(Org->keyValue(), [this] { OrgClick(); }); }
void TfmMain::Fuel_13Click() { fmInfo->showFromMain(); }
void TfmMain::Fuel_24Click() { vesk::help::showFuelHelp(); }
void TfmMain::TS_15Click() { vesk::help::showTransportHelp(); }
void TfmMain::Fuel_25Click() { fmAbout->showFromMain(); }

// ---- Commands still to come: present and inert ----------------------------------

void TfmMain::Fuel_1Click() {}  // deliveries and transfers
void TfmMain::Fuel_2Click() {}  // batch daily consumption
void TfmMain::Fuel_3Click() {}  // stock corrections
void TfmMain::Fuel_4Click() {}  // batch gas-meter readings
void TfmMain::Fuel_5Click() {}  // settlement temperatures
void TfmMain::Fuel_7Click() {}  // operational information report
void TfmMain::Fuel_8Click() {}  // fuel consumption report
void TfmMain::Fuel_9Click() {}  // gas-meter readings report
void TfmMain::Fuel_10Click() {} // write-off act
void TfmMain::Fuel_11Click() {} // stock form 4
void TfmMain::Fuel_12Click() {} // corrections register
void TfmMain::Fuel_29Click() {} // program-work report
void TfmMain::Fuel_15Click() {} // consumption limits
void TfmMain::Fuel_17Click() {} // objects
void TfmMain::Fuel_18Click() {} // entry log
void TfmMain::Fuel_27Click() {} // organizations
void TfmMain::Fuel_19Click() {} // fuels
void TfmMain::Fuel_20Click() {} // masters
void TfmMain::TS_1Click() {}    // waybill journal
void TfmMain::TS_2Click() {}    // vehicle register
void TfmMain::TS_3Click() {}    // vehicle cost
void TfmMain::TS_4Click() {}    // fuel-use norms
void TfmMain::TS_6Click() {}    // vehicle statistics report
void TfmMain::TS_7Click() {}    // vehicle list report
void TfmMain::TS_10Click() {}   // makes and models
void TfmMain::TS_11Click() {}   // routes
void TfmMain::TS_12Click() {}   // drivers
void TfmMain::TS_13Click() {}   // materially responsible persons
