#include "fuel/fmPlans.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "forms/FormHelpers.h"
#include "forms/FormRegistry.h"
#include "forms/MainFrame.h"
#include "fuel/ReferenceTexts.h"
#include "fuel/WriteRefusals.h"
#include "fuel/fmPlan.h"
#include "ui/Dialogs.h"

#include <QContextMenuEvent>
#include <QPointer>
#include <QScreen>

TfmPlans* fmPlans = nullptr;

using vesk::GridAlign;
using vesk::forms::execWrite;
using vesk::forms::refused;
using vesk::forms::reopen;

namespace {

// Compared as whole strings, colon included, with the region field of the server's rows. They
// decide both the colour of a row and whether isTotalRow bars its edit and delete, so a change of
// wording on one side alone would turn total rows into ordinary ones.
const QString kFuelTypeTotal = u"Итого по виду топлива:"_qs;
const QString kBranchTotal = u"Итого по филиалу:"_qs;
const QColor kFuelTypeTotalColor(153, 255, 255);
const QColor kBranchTotalColor(0, 255, 255);

// A closed or empty list gives a null key instead of a read of row 0, which would not exist; the
// lookup then simply has no choice.
QVariant firstCode(vesk::StoredProc& list)
{
    return list.isOpen() && !list.isEmpty() ? list.value(0, list.fieldIndex(u"code")) : QVariant();
}

// Reads the current row, so the caller must know that the list has one and must take the value
// before the list is moved or queried again.
QVariant rowValue(const vesk::StoredProc& list, const char* field)
{
    return list.fieldByName(QString::fromLatin1(field)).value().raw();
}

// What the opener set on the card's controls: which are shown and which
// enabled. Closing the card changes some of it (FormClose hides the
// settlements), so a card shown again after a refusal gets it back.
class ControlState {
public:
    explicit ControlState(QWidget& card)
    {
        for (QWidget* w : card.findChildren<QWidget*>()) {
            const bool explicitShow = w->testAttribute(Qt::WA_WState_ExplicitShowHide);
            controls_.push_back({w, explicitShow, explicitShow && w->isHidden(), w->testAttribute(Qt::WA_ForceDisabled)});
        }
    }
    void restore() const
    {
        for (const Control& c : controls_) {
            if (!c.widget)
                continue;
            if (c.explicitShow)
                c.widget->setVisible(!c.hidden);
            c.widget->setEnabled(!c.disabled);
        }
    }

private:
    struct Control {
        QPointer<QWidget> widget;
        bool explicitShow, hidden, disabled;
    };
    std::vector<Control> controls_;
};

} // namespace

TfmPlans::TfmPlans(QWidget* parent)
    : ListForm(parent, u"Лимиты расхода котельного топлива"_qs, kDesignedWidth, kDesignedHeight)
{
    setObjectName(u"fmPlans"_qs);
    Label1 = new QLabel(u"Сезон"_qs, topPanel());
    Label1->setGeometry(8, 12, 40, 17);
    season = new vesk::ui::LookupList(topPanel());
    season->setObjectName(u"season"_qs);
    season->setGeometry(52, 9, 150, 23);
    season->setListSource(&SQL->source(SQL->spSeason), u"code"_qs, u"name"_qs);
    Label2 = new QLabel(u"Филиал"_qs, topPanel());
    Label2->setGeometry(216, 12, 50, 17);
    org = new vesk::ui::LookupList(topPanel());
    org->setObjectName(u"org"_qs);
    org->setGeometry(270, 9, 420, 23);
    org->setDropDownCount(30);
    org->setListSource(&SQL->source(SQL->SpOrg), u"code"_qs, u"full_name"_qs);

    DBG_Plans = new vesk::DataGrid;
    DBG_Plans->setObjectName(u"DBG_Plans"_qs);
    DBG_Plans->setOptions(vesk::DataGrid::defaultOptions | vesk::GridOption::RowSelect
                          | vesk::GridOption::AlwaysShowSelection | vesk::GridOption::TitleSort);
    QFont title = font();
    title.setBold(true);
    DBG_Plans->setTitleFont(title);
    DBG_Plans->setTitleColor(QColor(128, 0, 0));
    std::vector<vesk::GridColumn> columns{
        {.field = u"region"_qs, .title = u"Регион"_qs},
        {.field = u"city"_qs, .title = u"Нас. пункт"_qs},
        {.field = u"name"_qs, .title = u"Наименование"_qs},
        {.field = u"fuel"_qs, .title = u"Вид топлива"_qs},
        {.field = u"value"_qs, .title = u"Всего"_qs, .align = GridAlign::Right},
    };
    const std::pair<int, const char*> months[] = {{7, "Июль"},    {8, "Август"}, {9, "Сентябрь"}, {10, "Октябрь"},
                                                  {11, "Ноябрь"}, {12, "Декабрь"}, {1, "Январь"}, {2, "Февраль"},
                                                  {3, "Март"},    {4, "Апрель"}, {5, "Май"},       {6, "Июнь"}};
    for (const auto& [m, name] : months)
        columns.push_back(
            {.field = u"mes%1"_qs.arg(m), .title = QString::fromUtf8(name), .align = GridAlign::Right});
    DBG_Plans->setColumns(std::move(columns));
    DBG_Plans->setDataSource(&SQL->source(SQL->spPlanned));
    DBG_Plans->setDrawColumnCell([](vesk::GridCell& cell) {
        const QString region = cell.value(u"region").toString();
        if (region == kFuelTypeTotal)
            cell.colors.background = kFuelTypeTotalColor;
        else if (region == kBranchTotal)
            cell.colors.background = kBranchTotalColor;
    });
    setBody(DBG_Plans);

    BitBtn1 = addButton("BitBtn1", u"Добавить"_qs, 8);
    BitBtn2 = addButton("BitBtn2", u"Редактировать"_qs, 118);
    BitBtn3 = addButton("BitBtn3", u"Удалить"_qs, 228);
    BitBtn4 = addButton("BitBtn4", u"Загрузка из Excel"_qs, 338, 140);
    LEhow = addCount();
    BExit = addExit();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_qs);
    N1 = PopupMenu1->addAction(u"Проверка наличия объектов"_qs);
    N1->setObjectName(u"N1"_qs);
    DBG_Plans->setPopupMenu(PopupMenu1);

    connect(season, &vesk::ui::LookupList::click, this, &TfmPlans::seasonClick);
    connect(org, &vesk::ui::LookupList::click, this, &TfmPlans::orgClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmPlans::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfmPlans::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfmPlans::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TfmPlans::BitBtn4Click);
    connect(DBG_Plans, &vesk::DataGrid::doubleClicked, this, &TfmPlans::BitBtn2Click);
    connect(N1, &QAction::triggered, this, &TfmPlans::N1Click);
    SyzeDbg_Plans();
}

bool TfmPlans::isTotalRow(const QString& region) { return region == kFuelTypeTotal || region == kBranchTotal; }

void TfmPlans::resizeEvent(QResizeEvent* event)
{
    ListForm::resizeEvent(event);
    SyzeDbg_Plans();
}

// Serves right clicks that reach the window itself; the grid was given the same menu through
// setPopupMenu.
void TfmPlans::contextMenuEvent(QContextMenuEvent* event) { PopupMenu1->popup(event->globalPos()); }

// The fixed columns take 150 + 170 + 170 + 75 + 12 × 75 = 1465 pixels, and 1513 leaves 48 more
// free. With a client width of 1900 the name gets 387; with 1600 the difference is 87, so
// kNameMinWidth, 150, applies. A change to a fixed width has to be carried into 1513 by hand.
void TfmPlans::SyzeDbg_Plans()
{
    // A resize can arrive while the constructor is still running; until the grid exists the
    // pointer is null and there is nothing to size.
    if (!DBG_Plans)
        return;
    DBG_Plans->setFieldWidths({{u"region"_qs, 150}, {u"city"_qs, 170}, {u"fuel"_qs, 170}, {u"value"_qs, 75}});
    for (int m = 1; m <= 12; ++m)
        DBG_Plans->setFieldWidths({{u"mes%1"_qs.arg(m), 75}});
    // Below the least width the name keeps it and the grid scrolls.
    DBG_Plans->setFieldWidths({{u"name"_qs, qMax(kNameMinWidth, DBG_Plans->clientWidth() - 1513)}});
}

void TfmPlans::showFromMain()
{
    reopen(SQL->SpOrg, {{u"@org", OperatorContext.PunktCode}});
    org->setKeyValue(vesk::forms::mainFrame().branchKey());
    SQL->spSeason.close();
    SQL->spSeason.open();
    season->setKeyValue(firstCode(SQL->spSeason));
    reopen(SQL->spPlanned, {{u"@season", season->keyValue()}, {u"@org", org->keyValue()}});
    showRowCount();
    // Its designed size where the screen has room for it, else the screen's
    // room, centred: the size and place it keeps where nothing maximises
    // it, and when restored.
    if (const QScreen* s = screen()) {
        const QSize frame = frameGeometry().size() - size();
        const QSize room = s->availableGeometry().size() - frame;
        setWindowState(windowState() & ~Qt::WindowMaximized);
        resize(std::min(kDesignedWidth, room.width()), std::min(kDesignedHeight, room.height()));
        // Centred on the screen, as a list that is not maximised opens.
        QRect placed(QPoint(), size() + frame);
        placed.moveCenter(s->availableGeometry().center());
        move(placed.topLeft());
    }
    setWindowState(windowState() | Qt::WindowMaximized);
    vesk::ui::showModal(*this);
    SQL->spPlanned.close();
    SQL->SpOrg.close();
    SQL->spSeason.close();
}

void TfmPlans::showRowCount()
{
    // Row 0 is read directly, so the operator's position in the grid neither matters nor changes.
    vesk::StoredProc& list = SQL->spPlanned;
    showCount(list.isEmpty() ? QString() : list.value(0, list.fieldIndex(u"count")).toString());
}

// Both keys are sent whichever lookup changed, which lets seasonClick and orgClick share it. Edit
// and delete leave the keys alone and call the dataset's own requery instead.
void TfmPlans::requery()
{
    vesk::StoredProc& list = SQL->spPlanned;
    list.paramByName(u"@season") = season->keyValue();
    list.paramByName(u"@org") = org->keyValue();
    list.requery();
}

void TfmPlans::seasonClick()
{
    requery();
    showRowCount();
}

void TfmPlans::orgClick()
{
    requery();
    showRowCount();
}

bool TfmPlans::CheckOrg()
{
    // A null key and the key 0 both mean that no single branch is chosen, and limits are not
    // added, edited or deleted then. The season is not checked here.
    const QVariant key = org->keyValue();
    if (key.isNull() || key.toLongLong() == 0) {
        vesk::ui::showMessage(u"Необходимо выбрать филиал!"_qs, this);
        return false;
    }
    return true;
}

QString TfmPlans::refusalOfLimit(const QString& vid)
{
    // The server refuses an add of a limit the season has (or of an object,
    // fuel or season that is not there), a change or delete of a limit that
    // is not there, and an operator no longer of a writing role.
    if (!fuelref::operatorWrites())
        return fuelref::refusalText(fuelref::Refusal::Role, false, QString(), QString());
    if (vid == u"i")
        return fuelref::duplicateRecord();
    return fuelref::refusalText(fuelref::Refusal::Gone, vid == u"d", u"Этот лимит удалён"_qs, QString());
}

std::optional<int> TfmPlans::commitThroughCard(const QString& vid, const QVariant& storage, const QVariant& fuel)
{
    TfmPlan& card = *fmPlan;
    const ControlState opened(card);
    while (vesk::ui::showModal(card) == QDialog::Accepted) {
        const int rv = execWrite(SQL->spUp_Planned, {{u"@storage", vid == u"i" ? card.Storage->keyValue() : storage},
                                                     {u"@season", season->keyValue()},
                                                     {u"@fuel", vid == u"i" ? card.fuel->keyValue() : fuel},
                                                     {u"@user", OperatorContext.UserCode},
                                                     {u"@vid", vid}});
        if (refused(rv)) {
            vesk::ui::showMessage(refusalOfLimit(vid), &card);
            // Shown again with the months as they were written back.
            if (SQL->spVrem_planned.isOpen())
                SQL->spVrem_planned.requery();
            opened.restore();
            continue;
        }
        return rv;
    }
    return std::nullopt;
}

// The lists are filled from the top down because each needs a key from the one before: the first
// city selects the storages, the first storage gives the fuel type, and the type selects the
// fuels.
void TfmPlans::BitBtn1Click()
{
    if (!CheckOrg())
        return;
    TfmPlan& card = *fmPlan;
    card.branch = org->keyValue();
    card.setReadOnlyMonths(false);
    // No object is chosen yet, hence 0 for code and fuel. This must run before spVrem_planned is
    // opened below, which reads the rows prepared for this user.
    execWrite(SQL->spOpen_planned, {{u"@code", 0},
                                    {u"@fuel", 0},
                                    {u"@season", season->keyValue()},
                                    {u"@user", OperatorContext.UserCode}});
    reopen(SQL->spVrem_planned, {{u"@user", OperatorContext.UserCode}});
    reopen(SQL->spCity, {{u"@org", org->keyValue()}});
    card.City->setVisible(true);
    card.City->setKeyValue(firstCode(SQL->spCity));
    reopen(SQL->spStorage, {{u"@org", org->keyValue()}, {u"@city", card.City->keyValue()}});
    card.Storage->setKeyValue(firstCode(SQL->spStorage));
    // A city without storages leaves type and fuel null, as there is no row to read them from; the
    // card still opens.
    const QVariant fuelType = SQL->spStorage.isEmpty() ? QVariant() : rowValue(SQL->spStorage, "code_fuel_type");
    const QVariant fuel = SQL->spStorage.isEmpty() ? QVariant() : rowValue(SQL->spStorage, "code_fuel");
    SQL->spFuel_type.close();
    SQL->spFuel_type.open();
    card.fuel_type->setKeyValue(fuelType);
    reopen(SQL->spFuel, {{u"@type", fuelType}});
    card.fuel->setKeyValue(fuel);
    card.setWindowTitle(u"Добавление лимитов"_qs);
    if (const std::optional<int> rv = commitThroughCard(u"i"_qs, {}, {})) {
        SQL->spPlanned.requery();
        showRowCount();
        // The new limit is not in the list until it has been queried again, so the scroll comes
        // last.
        SQL->ScrollPlan(*rv);
    }
    // Reached after a commit and after a cancel alike, so the card's lists never stay open behind
    // it.
    for (vesk::StoredProc* list : {&SQL->spFuel, &SQL->spFuel_type, &SQL->spCity, &SQL->spStorage,
                                   &SQL->spVrem_planned})
        list->close();
}

void TfmPlans::BitBtn2Click()
{
    if (!CheckOrg())
        return;
    vesk::StoredProc& list = SQL->spPlanned;
    if (!list.isOpen() || list.isEmpty())
        return;
    if (isTotalRow(list.fieldByName(u"region").asString())) {
        vesk::ui::showMessage(u"Необходимо выбрать объект!"_qs, this);
        return;
    }
    TfmPlan& card = *fmPlan;
    // Copied out of the row now, because the list is queried again after a commit while code is
    // still needed for the final scroll.
    const QVariant code = rowValue(list, "code");
    const QVariant fuel = rowValue(list, "code_fuel");
    const QVariant fuelType = rowValue(list, "code_fuel_type");
    card.branch = org->keyValue();
    // A card that cannot be saved only shows the limit: no working rows are written.
    const bool readOnly = !card.BOk->isEnabled();
    // Thirteen elements let the calendar month serve as the index, 1 to 12; element 0 stays
    // unused.
    std::array<double, 13> months{};
    for (int m = 1; m <= 12; ++m)
        months[m] = list.fieldByName(u"mes%1"_qs.arg(m)).asFloat();
    card.setReadOnlyMonths(readOnly, months);
    if (!readOnly) {
        execWrite(SQL->spOpen_planned, {{u"@code", code},
                                        {u"@fuel", fuel},
                                        {u"@season", season->keyValue()},
                                        {u"@user", OperatorContext.UserCode}});
        reopen(SQL->spVrem_planned, {{u"@user", OperatorContext.UserCode}});
    }
    // An edit takes its storages from a list for the whole branch, without a city, so the lookup
    // is pointed at another dataset before its key is set.
    card.Storage->setListSource(&SQL->source(SQL->spStorage_obj), u"code"_qs, u"full_name"_qs);
    reopen(SQL->spStorage_obj, {{u"@org", org->keyValue()}});
    card.Storage->setKeyValue(code);
    SQL->spFuel_type.close();
    SQL->spFuel_type.open();
    card.fuel_type->setKeyValue(fuelType);
    reopen(SQL->spFuel, {{u"@type", fuelType}});
    card.fuel->setKeyValue(fuel);
    // Object, type and fuel identify the limit being edited, so they are shown but locked, and the
    // city has no part in it.
    card.City->setEnabled(false);
    card.City->setVisible(false);
    for (QWidget* w : {static_cast<QWidget*>(card.Storage), static_cast<QWidget*>(card.fuel_type),
                       static_cast<QWidget*>(card.fuel)})
        w->setEnabled(false);
    card.setWindowTitle(u"Редактирование лимитов"_qs);
    if (commitThroughCard(u"u"_qs, code, fuel))
        list.requery();
    // The same card serves the add, which itself makes only the city visible again. Without this
    // step its other lookups would stay locked there.
    card.City->setEnabled(true);
    card.City->setVisible(true);
    for (QWidget* w : {static_cast<QWidget*>(card.Storage), static_cast<QWidget*>(card.fuel_type),
                       static_cast<QWidget*>(card.fuel)})
        w->setEnabled(true);
    for (vesk::StoredProc* l : {&SQL->spFuel, &SQL->spFuel_type, &SQL->spStorage_obj, &SQL->spVrem_planned})
        l->close();
    // The add relies on spStorage being the source here; it fills that dataset but does not set
    // the source again.
    card.Storage->setListSource(&SQL->source(SQL->spStorage), u"code"_qs, u"full_name"_qs);
    card.setReadOnlyMonths(false);
    // Runs after a cancel too, with the storage code taken from the row at the start.
    SQL->ScrollPlan(code.toInt());
}

void TfmPlans::BitBtn3Click()
{
    if (!CheckOrg())
        return;
    vesk::StoredProc& list = SQL->spPlanned;
    if (!list.isOpen() || list.isEmpty())
        return;
    // A total row is no limit: its delete is refused as its edit is.
    if (isTotalRow(list.fieldByName(u"region").asString())) {
        vesk::ui::showMessage(u"Необходимо выбрать объект!"_qs, this);
        return;
    }
    const QString question =
        u"Вы действительно хотите удалить лимит по котельной: "_qs + list.fieldByName(u"name").asString() + u"?"_qs;
    if (!fuelref::confirmed(question, this))
        return;
    const int rv = execWrite(SQL->spUp_Planned, {{u"@storage", rowValue(list, "code")},
                                                 {u"@season", season->keyValue()},
                                                 {u"@fuel", rowValue(list, "code_fuel")},
                                                 {u"@user", OperatorContext.UserCode},
                                                 {u"@vid", u"d"_qs}});
    if (refused(rv))
        vesk::ui::showMessage(refusalOfLimit(u"d"_qs), this);
    list.requery();
    showRowCount();
}

void TfmPlans::BitBtn4Click() { vesk::forms::registry().run(u"fmPlans.BitBtn4Click"); }

void TfmPlans::N1Click()
{
    vesk::StoredProc& check = SQL->spCheck_plan;
    reopen(check, {{u"@org", org->keyValue()}});
    if (check.isEmpty()) {
        vesk::ui::showMessage(u"Все объекты добавлены"_qs, this);
    } else {
        QString lines;
        // Each row adds one line, the object's name and its org_name, so two missing objects give
        // the heading followed by two entries.
        for (check.first(); !check.eof(); check.next())
            lines += check.fieldByName(u"name").asString() + u' ' + check.fieldByName(u"org_name").asString()
                     + u"\r\n"_qs;
        vesk::ui::showMessage(u"Не добавленные объекты: "_qs + lines, this);
    }
    check.close();
}
