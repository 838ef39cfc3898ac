#include "MainMenus.h"

#include "fmMain.h"

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QWidget>

namespace vesk::mainwindow {

using forms::RoleCondition;

namespace {

// The fuel commands a branch workstation (roles 0 and 1) and the fuel
// viewer do not get; the loading information of the transport menu, which a
// branch workstation (roles 1 and 2) and the transport viewer do not get.
const forms::RoleConditions kFuelBranchOrViewer = RoleCondition::FuelBranch | RoleCondition::FuelViewer;
// A set of flags in which either one is enough: a rule built on it acts for a branch workstation
// as well as for a viewer.
const forms::RoleConditions kTransportBranchOrViewer =
    RoleCondition::TransportBranch | RoleCondition::TransportViewer;
// The member a rule leaves out keeps its empty default, which no condition can match, so this rule
// greys a control out but leaves it in sight.
const RoleRule kFuelOff{.offWhen = kFuelBranchOrViewer};
// Needs both sets: hiding and disabling are tested separately in applyRule, and neither brings the
// other with it there.
const RoleRule kFuelOffAndHidden{.offWhen = kFuelBranchOrViewer, .hiddenWhen = kFuelBranchOrViewer};
// The item leaves the menu, but applyRule does not touch its enabled state.
const RoleRule kFuelHidden{.hiddenWhen = kFuelBranchOrViewer};
const RoleRule kTransportOff{.offWhen = kTransportBranchOrViewer};

// Short names for the kind column. Command needs none, because lines leave it out or write {} for
// it.
constexpr ItemKind Sub = ItemKind::Submenu;
constexpr ItemKind Sep = ItemKind::Separator;

} // namespace

// The window's member and its object name.
#define ITEM(member) &TfmMain::member, #member

// The table is built on the first call and shared by later ones. Keep a submenu's line above the
// lines that name it as parent, and keep siblings in the order they are to appear. The parent is
// plain text that the compiler does not check: if Fuel_14 is renamed, ITEM changes its own name,
// but the "Fuel_14" in its children's lines must be changed by hand.
const std::vector<MenuItem>& menuItems()
{
    // The columns are positional: member and name (both from ITEM), parent, caption, command,
    // kind, rule, hidden, checkable. To reach a later column the earlier ones must be filled, and
    // {} as kind gives the enumerator of value 0, Command, so Command must stay first in ItemKind.
    // Fuel_22 ends in {}, {}, false, true: a command without a rule, not hidden, with a check
    // mark. Numbers in member names do not tell the command: Adm_Fuel_15 runs Fuel_17Click, and
    // TS_8 runs Fuel_13Click.
    static const std::vector<MenuItem> items = {
        // ---- M_Fuel: the fuel operators and the fuel viewer
        {ITEM(Fuel_1), "M_Fuel", u"Ввод приходов"_qs, u"Fuel_1Click"},
        {ITEM(Fuel_2), "M_Fuel", u"Ввод расходов"_qs, u"Fuel_2Click"},
        {ITEM(Fuel_3), "M_Fuel", u"Корректировка остатков"_qs, u"Fuel_3Click"},
        {ITEM(Fuel_4), "M_Fuel", u"Показания газовых счетчиков"_qs, u"Fuel_4Click"},
        {ITEM(Fuel_5), "M_Fuel", u"Температура"_qs, u"Fuel_5Click"},
        {ITEM(Fuel_6), "M_Fuel", u"Отчеты"_qs, nullptr, Sub},
        {ITEM(Fuel_7), "Fuel_6", u"Оперативная информация"_qs, u"Fuel_7Click"},
        {ITEM(Fuel_8), "Fuel_6", u"Отчет о расходе котельного топлива"_qs, u"Fuel_8Click"},
        {ITEM(Fuel_9), "Fuel_6", u"Отчет о показаниях счетчиков газовых котельных"_qs, u"Fuel_9Click"},
        {ITEM(Fuel_10), "Fuel_6", u"Акт на списание"_qs, u"Fuel_10Click"},
        {ITEM(Fuel_11), "Fuel_6", u"Форма №4 запасы (срочная)"_qs, u"Fuel_11Click"},
        {ITEM(Fuel_12), "Fuel_6", u"Реестр корректировок"_qs, u"Fuel_12Click"},
        {ITEM(Fuel_29), "Fuel_6", u"Отчет о работе программ"_qs, u"Fuel_29Click", {}, kFuelHidden},
        {ITEM(Fuel_14), "M_Fuel", u"Сервис"_qs, nullptr, Sub},
        {ITEM(Fuel_15), "Fuel_14", u"Ввод лимитов"_qs, u"Fuel_15Click"},
        {ITEM(Fuel_16), "Fuel_14", QString(), nullptr, Sep},
        {ITEM(Fuel_17), "Fuel_14", u"Объекты (Котельные, Склады)"_qs, u"Fuel_17Click"},
        {ITEM(Fuel_18), "Fuel_14", u"Просмотр занесённых данных"_qs, u"Fuel_18Click", {}, kFuelOffAndHidden},
        {ITEM(Fuel_27), "Fuel_14", u"Организации"_qs, u"Fuel_27Click", {}, {}, true},
        {ITEM(Fuel_19), "Fuel_14", u"Виды топлива"_qs, u"Fuel_19Click", {}, kFuelOff},
        {ITEM(Fuel_20), "Fuel_14", u"Мастера"_qs, u"Fuel_20Click"},
        {ITEM(Fuel_28), "Fuel_14", u"Порядок и отображение"_qs, u"Fuel_28Click"},
        {ITEM(Fuel_21), "Fuel_14", u"Настройки программы"_qs, u"Fuel_21Click"},
        {ITEM(Fuel_22), "Fuel_14", u"Отображение таблиц Приход / Расход"_qs, u"Fuel_22Click", {}, {}, false, true},
        {ITEM(Fuel_23), "M_Fuel", u"Справка"_qs, nullptr, Sub},
        {ITEM(Fuel_24), "Fuel_23", u"Инструкция к программе"_qs, u"Fuel_24Click"},
        {ITEM(Fuel_25), "Fuel_23", u"О программе"_qs, u"Fuel_25Click"},
        {ITEM(Fuel_13), "M_Fuel", u"Информация по загрузке"_qs, u"Fuel_13Click", {}, kFuelOff},
        {ITEM(Fuel_26), "M_Fuel", u"Выход"_qs, u"Fuel_26Click"},

        // ---- M_Transport: the transport operators and the transport viewer
        {ITEM(TS_1), "M_Transport", u"Путевой лист"_qs, u"TS_1Click", {}, {}, true},
        {ITEM(TS_2), "M_Transport", u"Транспорт"_qs, u"TS_2Click"},
        {ITEM(TS_3), "M_Transport", u"Стоимость транспорта"_qs, u"TS_3Click"},
        {ITEM(TS_4), "M_Transport", u"Нормы расхода ГСМ"_qs, u"TS_4Click"},
        {ITEM(TS_5), "M_Transport", u"Отчеты"_qs, nullptr, Sub},
        {ITEM(TS_6), "TS_5", u"Статистика транспорта"_qs, u"TS_6Click"},
        {ITEM(TS_7), "TS_5", u"Список транспортных средств"_qs, u"TS_7Click"},
        {ITEM(TS_8), "M_Transport", u"Информация по загрузке"_qs, u"Fuel_13Click", {}, kTransportOff},
        {ITEM(TS_9), "M_Transport", u"Сервис"_qs, nullptr, Sub},
        {ITEM(TS_10), "TS_9", u"Марки, модели ТС"_qs, u"TS_10Click"},
        {ITEM(TS_11), "TS_9", u"Маршруты"_qs, u"TS_11Click"},
        {ITEM(TS_12), "TS_9", u"Водители"_qs, u"TS_12Click"},
        {ITEM(TS_13), "TS_9", u"Материально-ответственные лица"_qs, u"TS_13Click"},
        {ITEM(TS_14), "M_Transport", u"Справка"_qs, nullptr, Sub},
        {ITEM(TS_15), "TS_14", u"Инструкция к программе"_qs, u"TS_15Click"},
        {ITEM(TS_16), "TS_14", u"О программе"_qs, u"Fuel_25Click"},
        {ITEM(TS_17), "M_Transport", u"Выход"_qs, u"Fuel_26Click"},

        // ---- M_Admin: the administrator's both subsystems; no role rule switches it
        {ITEM(Adm_Fuel_0), "M_Admin", u"Kormeda"_qs, nullptr, Sub},
        {ITEM(Adm_Fuel_1), "Adm_Fuel_0", u"Ввод приходов"_qs, u"Fuel_1Click"},
        {ITEM(Adm_Fuel_2), "Adm_Fuel_0", u"Ввод расходов"_qs, u"Fuel_2Click"},
        {ITEM(Adm_Fuel_3), "Adm_Fuel_0", u"Корректировка остатков"_qs, u"Fuel_3Click"},
        {ITEM(Adm_Fuel_4), "Adm_Fuel_0", u"Показания газовых счетчиков"_qs, u"Fuel_4Click"},
        {ITEM(Adm_Fuel_5), "Adm_Fuel_0", u"Температура"_qs, u"Fuel_5Click"},
        {ITEM(Adm_Fuel_6), "Adm_Fuel_0", u"Отчеты"_qs, nullptr, Sub},
        {ITEM(Adm_Fuel_7), "Adm_Fuel_6", u"Оперативная информация"_qs, u"Fuel_7Click"},
        {ITEM(Adm_Fuel_8), "Adm_Fuel_6", u"Отчет о расходе котельного топлива"_qs, u"Fuel_8Click"},
        {ITEM(Adm_Fuel_9), "Adm_Fuel_6", u"Отчет о показаниях счетчиков газовых котельных"_qs, u"Fuel_9Click"},
        {ITEM(Adm_Fuel_10), "Adm_Fuel_6", u"Акт на списание"_qs, u"Fuel_10Click"},
        {ITEM(Adm_Fuel_11), "Adm_Fuel_6", u"Форма №4 запасы (срочная)"_qs, u"Fuel_11Click"},
        {ITEM(Adm_Fuel_12), "Adm_Fuel_6", u"Реестр корректировок"_qs, u"Fuel_12Click"},
        {ITEM(Adm_Fuel_13), "Adm_Fuel_0", u"Сервис"_qs, nullptr, Sub},
        {ITEM(Adm_Fuel_14), "Adm_Fuel_13", u"Ввод лимитов"_qs, u"Fuel_15Click"},
        {ITEM(Adm_Fuel_15), "Adm_Fuel_13", u"Объекты (котельные, склады)"_qs, u"Fuel_17Click"},
        {ITEM(Adm_Fuel_19), "Adm_Fuel_13", u"Просмотр занесенных данных"_qs, u"Fuel_18Click"},
        {ITEM(Adm_Fuel_27), "Adm_Fuel_13", u"Организации"_qs, u"Fuel_27Click", {}, {}, true},
        {ITEM(Adm_Fuel_16), "Adm_Fuel_13", u"Виды топлива"_qs, u"Fuel_19Click"},
        {ITEM(Adm_Fuel_17), "Adm_Fuel_13", u"Мастера"_qs, u"Fuel_20Click"},
        {ITEM(Adm_Fuel_28), "Adm_Fuel_13", u"Порядок и отображение"_qs, u"Fuel_28Click"},
        {ITEM(Adm_Fuel_18), "Adm_Fuel_13", u"Отображение таблиц Приход / Расход"_qs, u"Fuel_22Click", {}, {}, false,
         true},
        {ITEM(Adm_TS_0), "M_Admin", u"Velunta"_qs, nullptr, Sub},
        {ITEM(Adm_TS_1), "Adm_TS_0", u"Путевой лист"_qs, u"TS_1Click", {}, {}, true},
        {ITEM(Adm_TS_2), "Adm_TS_0", u"Транспорт"_qs, u"TS_2Click"},
        {ITEM(Adm_TS_3), "Adm_TS_0", u"Стоимость транспорта"_qs, u"TS_3Click"},
        {ITEM(Adm_TS_4), "Adm_TS_0", u"Нормы расхода ГСМ"_qs, u"TS_4Click"},
        {ITEM(Adm_TS_5), "Adm_TS_0", u"Отчеты"_qs, nullptr, Sub},
        {ITEM(Adm_TS_6), "Adm_TS_5", u"Статистика транспорта"_qs, u"TS_6Click"},
        {ITEM(Adm_TS_7), "Adm_TS_5", u"Список транспортных средств"_qs, u"TS_7Click"},
        {ITEM(Adm_TS_8), "Adm_TS_0", u"Сервис"_qs, nullptr, Sub},
        {ITEM(Adm_TS_9), "Adm_TS_8", u"Марки, модели ТС"_qs, u"TS_10Click"},
        {ITEM(Adm_TS_10), "Adm_TS_8", u"Маршруты"_qs, u"TS_11Click"},
        {ITEM(Adm_TS_11), "Adm_TS_8", u"Водители"_qs, u"TS_12Click"},
        {ITEM(Adm_TS_12), "Adm_TS_8", u"Материально-ответственные лица"_qs, u"TS_13Click"},
        {ITEM(Adm_Navigation_0), "M_Admin", u"Завоз"_qs, nullptr, Sub, {}, true},
        {ITEM(Adm_Fuel_29), "M_Admin", u"Отчет о работе программ"_qs, u"Fuel_29Click"},
        {ITEM(Adm_1), "M_Admin", u"Информация по загрузке"_qs, u"Fuel_13Click"},
        {ITEM(Adm_2), "M_Admin", u"Настройки программы"_qs, u"Fuel_21Click"},
        {ITEM(Adm_3), "M_Admin", u"Справка"_qs, nullptr, Sub},
        {ITEM(Adm_4), "Adm_3", u"Инструкция к программе"_qs, u"Fuel_24Click", {}, {}, true},
        {ITEM(Adm_5), "Adm_3", u"О программе"_qs, u"Fuel_25Click"},
        {ITEM(Adm_6), "M_Admin", u"Выход"_qs, u"Fuel_26Click"},
    };
    // The vector is const and lives until the program ends, so references to its lines stay valid.
    return items;
}

const std::vector<ToolButton>& toolButtons()
{
    // The fuel buttons from x 492, 40 apart; the transport bar lies over them.
    auto fuel = [](int i) { return 492 + i * 40; };
    static const std::vector<ToolButton> buttons = {
        {ITEM(SBComing), false, fuel(0), u"Ввод приходов"_qs, u"Пр"_qs, "list-add", u"Fuel_1Click"},
        {ITEM(SBExpense), false, fuel(1), u"Ввод расходов"_qs, u"Рс"_qs, "list-remove", u"Fuel_2Click"},
        {ITEM(SBCorrection), false, fuel(2), u"Корректировка остатков"_qs, u"Кр"_qs, "accessories-text-editor", u"Fuel_3Click"},
        {ITEM(SBCounters), false, fuel(3), u"Показания газовых счетчиков"_qs, u"Сч"_qs, "utilities-system-monitor", u"Fuel_4Click"},
        {ITEM(SBTemter), false, fuel(4), u"Температура нас. пунктов"_qs, u"t°"_qs, "weather-snow", u"Fuel_5Click"},
        {ITEM(SBOper), false, fuel(5), u"Оперативная информация"_qs, u"Оп"_qs, "x-office-spreadsheet", u"Fuel_7Click"},
        {ITEM(SBShowExpense), false, fuel(6), u"Просмотр расхода"_qs, u"Гр"_qs, "x-office-presentation", u"N18Click"},
        {ITEM(SBReestrCorrection), false, fuel(7), u"Реестр корректировок"_qs, u"Рк"_qs, "x-office-document", u"Fuel_12Click"},
        {ITEM(SBIsp), false, fuel(8), u"Настройки программы"_qs, u"Нс"_qs, "preferences-system", u"Fuel_21Click",
         {.offWhen = RoleCondition::FuelViewer}},
        {ITEM(SBHelp), false, fuel(9), u"Инструкция к программе"_qs, u"?"_qs, "help-contents", u"Fuel_24Click"},
        {ITEM(SBInfo), false, fuel(10), u"О программе"_qs, u"i"_qs, "help-about", u"Fuel_25Click"},
        {ITEM(SBTransport), true, 0, u"Транспорт"_qs, u"ТС"_qs, "x-office-address-book", u"TS_2Click"},
        {ITEM(SBMarshrut), true, 40, u"Маршруты"_qs, u"Мр"_qs, "go-jump", u"TS_11Click"},
        {ITEM(SBDriver), true, 80, u"Водители"_qs, u"Вд"_qs, "system-users", u"TS_12Click"},
        {ITEM(SBWorth), true, 120, u"Стоимость транспорта"_qs, u"Ст"_qs, "accessories-calculator", u"TS_3Click"},
        {ITEM(SBGsm), true, 160, u"Нормы расхода ГСМ"_qs, u"Нр"_qs, "x-office-calendar", u"TS_4Click"},
        {ITEM(SBOtchetStat), true, 200, u"Статистика транспорта"_qs, u"Ст%"_qs, "x-office-presentation", u"TS_6Click"},
        {ITEM(SBOtchetTs), true, 240, u"Список транспортных средств"_qs, u"Сп"_qs, "x-office-spreadsheet", u"TS_7Click"},
        {ITEM(SBHelp_ts), true, 280, u"Инструкция к программе"_qs, u"?"_qs, "help-contents", u"TS_15Click"},
        {ITEM(SBInfo_ts), true, 320, u"О программе"_qs, u"i"_qs, "help-about", u"Fuel_25Click"},
    };
    return buttons;
}

#undef ITEM

QIcon toolIcon(const char* name)
{
    const QString icon = QString::fromLatin1(name);
    QIcon own;
    for (int size : {16, 24, 32}) {
        const QString file = u":/icons/%1x%1/%2.png"_qs.arg(size).arg(icon);
        if (QFile::exists(file))
            own.addFile(file, QSize(size, size));
    }
    return QIcon::fromTheme(icon, own);
}

// Works one way only: it never enables or shows anything, so a second call with other conditions
// does not undo the first. An empty rule leaves the action as it was.
void applyRule(QAction* action, const RoleRule& rule, forms::RoleConditions holding)
{
    // The & keeps the flags common to both sets, and one is enough: kFuelOff with only FuelBranch
    // holding leaves FuelBranch, so the action goes off; with only TransportViewer holding nothing
    // is left and it stays on.
    if (rule.offWhen & holding)
        action->setEnabled(false);
    // Not an else branch, since a rule such as kFuelOffAndHidden has to pass both tests.
    if (rule.hiddenWhen & holding)
        action->setVisible(false);
}

// The same logic for tool buttons, which are widgets and not actions. A QMenu is a widget too, but
// its entry in the parent menu is its menuAction(), so a rule on a submenu would have to go to the
// QAction overload; no Submenu line has a rule now.
void applyRule(QWidget* control, const RoleRule& rule, forms::RoleConditions holding)
{
    if (rule.offWhen & holding)
        control->setEnabled(false);
    // An explicit hide lasts: showing the parent bar later does not bring the button back.
    if (rule.hiddenWhen & holding)
        control->setVisible(false);
}

} // namespace vesk::mainwindow
