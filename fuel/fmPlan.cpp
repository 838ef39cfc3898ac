#include "fuel/fmPlan.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "forms/FormHelpers.h"
#include "forms/Staging.h"
#include "format/NumberFormat.h"
#include "ui/Dialogs.h"
#include "ui/EntryControls.h"

#include <QEvent>
#include <QFontMetrics>
#include <algorithm>

#include <cmath>

TfmPlan* fmPlan = nullptr;

namespace {

// Index 0 is a filler, so a calendar month number can be used as the index directly.
const char* const kMonthNames[13] = {"",     "Январь",  "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                     "Июль", "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};

QLabel* label(const char* name, const QString& text, QWidget* parent = nullptr)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

vesk::ui::LookupList* lookup(const char* name, vesk::StoredProc& list, const QString& listField)
{
    auto* l = new vesk::ui::LookupList;
    l->setObjectName(QString::fromLatin1(name));
    l->setDropDownCount(30);
    l->setListSource(&SQL->source(list), u"code"_qs, listField);
    return l;
}

QVariant firstCode(vesk::StoredProc& list)
{
    return list.isOpen() && !list.isEmpty() ? list.value(0, list.fieldIndex(u"code")) : QVariant();
}

// A month as the arithmetic reads it: empty, or no number (a lone "," or "-"), counts 0.
double monthValue(const QLineEdit* edit)
{
    const QString t = edit->text().trimmed();
    if (t.isEmpty())
        return 0;
    return vesk::parseFloat(t).value_or(0);
}

double round3(double v) { return std::round(v * 1000) / 1000; }

} // namespace

TfmPlan::TfmPlan(QWidget* parent) : FixedForm(parent, QString(), 481, 420)
{
    setObjectName(u"fmPlan"_qs);
    City = place(lookup("City", SQL->spCity, u"city"_qs), 8, 8, 465, 23);
    Label1 = place(label("Label1", u"Объект"_qs), 8, 38, 120, 17);
    Storage = place(lookup("Storage", SQL->spStorage, u"full_name"_qs), 8, 56, 465, 23);
    Label2 = place(label("Label2", u"Вид топлива"_qs), 8, 84, 120, 17);
    fuel_type = place(lookup("fuel_type", SQL->spFuel_type, u"name"_qs), 8, 102, 200, 23);
    fuel = place(lookup("fuel", SQL->spFuel, u"name"_qs), 216, 102, 257, 23);
    Label3 = place(label("Label3", u"Лимит расхода котельного топлива"_qs), 8, 130, 300, 17);
    volume = place(new QLineEdit, 8, 148, 200, 23);
    volume->setObjectName(u"volume"_qs);
    volume->setMaxLength(50);
    vesk::numberEdit(volume, vesk::SignRule::None, 3);
    SpeedButton1 = place(new QToolButton, 212, 147, 25, 25);
    SpeedButton1->setObjectName(u"SpeedButton1"_qs);
    SpeedButton1->setText(u"÷"_qs);
    SpeedButton1->setToolTip(u"Разбить"_qs);

    // The months in two columns of label and edit, the half-year sums under
    // them. The labels' room is the designed 85 px or what the widest label
    // needs in its font; the box holds the sums' row whole; what the box
    // grows by widens and lengthens the form and moves the buttons down.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics plain(font()), strong(bold);
    int labelRoom = 85;
    for (int m = 1; m <= 12; ++m)
        labelRoom = std::max(labelRoom, plain.horizontalAdvance(QString::fromUtf8(kMonthNames[m])) + 5);
    for (const QString& text : {u"1 полугодие"_qs, u"2 полугодие"_qs})
        labelRoom = std::max(labelRoom, strong.horizontalAdvance(text) + 5);
    const int wider = labelRoom - 85;
    const int sumsRow = 20 + 26 * 6;
    const int boxHeight = std::max(196, sumsRow + 23 + 7);
    const int taller = boxHeight - 196;
    setFixedSize(481 + 2 * wider, 420 + taller);

    GroupBox1 = place(new QGroupBox(u"По месяцам"_qs), 8, 180, 465 + 2 * wider, boxHeight);
    GroupBox1->setObjectName(u"GroupBox1"_qs);
    auto monthEdit = [&](int m, int x, int y) {
        mesLabel[m] = label(qPrintable(u"LMes%1"_qs.arg(m)), QString::fromUtf8(kMonthNames[m]), GroupBox1);
        mesLabel[m]->setGeometry(x, y + 3, labelRoom - 5, 17);
        auto* e = new QLineEdit(GroupBox1);
        e->setObjectName(u"mes%1"_qs.arg(m));
        e->setGeometry(x + labelRoom, y, 130, 23);
        e->setMaxLength(50);
        vesk::numberEdit(e, vesk::SignRule::None, 3);
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, &TfmPlan::mesChange);
        mes[m] = e;
        staged_.add(m, e);
    };
    const int secondColumn = 240 + wider;
    for (int i = 0; i < 6; ++i) {
        monthEdit(7 + i, 8, 20 + 26 * i);
        monthEdit(1 + i, secondColumn, 20 + 26 * i);
    }
    auto halfYear = [&](const char* name, const QString& text, int x) {
        auto* l = label(qPrintable(QString::fromLatin1(name) + u"Label"_qs), text, GroupBox1);
        l->setGeometry(x, sumsRow + 3, labelRoom, 17);
        l->setFont(bold);
        auto* e = new QLineEdit(GroupBox1);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(x + labelRoom, sumsRow, 130, 23);
        e->setReadOnly(true);
        e->setFont(bold);
        e->setMaxLength(50);
        return e;
    };
    god2 = halfYear("god2", u"2 полугодие"_qs, 8);
    god1 = halfYear("god1", u"1 полугодие"_qs, secondColumn);

    BOk = place(new QPushButton(u"Применить"_qs), 8, 384 + taller, 105, 30);
    BOk->setObjectName(u"BOk"_qs);
    BCancel = place(new QPushButton(u"Отмена"_qs), width() - 8 - 105, 384 + taller, 105, 30);
    BCancel->setObjectName(u"BCancel"_qs);
    for (QPushButton* b : {BOk, BCancel})
        b->setAutoDefault(false);

    std::vector<QWidget*> order{Storage, fuel_type, fuel, volume};
    for (int m : {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6})
        order.push_back(mes[m]);
    order.insert(order.end(), {god2, god1, BOk, BCancel, City});
    for (size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    vesk::nextOnEnter(this, {City, Storage, fuel_type, fuel, volume, mes[7], mes[8], mes[9], mes[10], mes[11],
                             mes[12], mes[1], mes[2], mes[3], mes[4], mes[5], mes[6], god1, god2});

    connect(BOk, &QPushButton::clicked, this, &TfmPlan::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfmPlan::SpeedButton1Click);
    connect(City, &vesk::ui::LookupList::click, this, &TfmPlan::CityClick);
    connect(Storage, &vesk::ui::LookupList::click, this, &TfmPlan::StorageClick);
    connect(fuel_type, &vesk::ui::LookupList::click, this, &TfmPlan::fuel_typeClick);
    City->hide();
}

void TfmPlan::setReadOnlyMonths(bool readOnly, const std::array<double, 13>& months)
{
    readOnly_ = readOnly;
    // The values are only stored here; loadMonths puts them into the fields when the card is
    // shown. Without the second argument they are twelve zeros.
    given_ = months;
    for (int m = 1; m <= 12; ++m)
        mes[m]->setReadOnly(readOnly);
    volume->setReadOnly(readOnly);
    SpeedButton1->setEnabled(!readOnly);
}

void TfmPlan::showEvent(QShowEvent* event)
{
    FixedForm::showEvent(event);
    FormShow();
}

void TfmPlan::FormShow()
{
    // The settlement takes the focus only when it is in use; otherwise typing starts at the total.
    if (City->isEnabled() && City->isVisible())
        City->setFocus();
    else
        volume->setFocus();
    loadMonths();
}

void TfmPlan::loadMonths()
{
    // The months to the edits' three decimals, so that no edit empties a
    // value it could not hold; the total and the half-years are their sums.
    if (readOnly_) {
        for (int m = 1; m <= 12; ++m)
            mes[m]->setText(vesk::floatToStr(round3(given_[m])));
        mesChange();
        return;
    }
    staged_.forget();
    vesk::StoredProc& rows = SQL->spVrem_planned;
    if (rows.isOpen())
        for (rows.first(); !rows.eof(); rows.next()) {
            const int m = rows.fieldByName(u"mes").asInteger();
            if (m >= 1 && m <= 12)
                staged_.show(m, rows.fieldByName(u"value").asFloat());
        }
    mesChange();
}

// Adds up all twelve fields on each change instead of applying a difference. With July 10,
// December 5, January 20 and the rest empty, god2 becomes 15, god1 20 and volume 35, replacing
// whatever total was typed.
void TfmPlan::mesChange()
{
    double second = 0, first = 0;
    for (int m = 7; m <= 12; ++m)
        second += monthValue(mes[m]);
    for (int m = 1; m <= 6; ++m)
        first += monthValue(mes[m]);
    volume->setText(vesk::floatToStr(first + second));
    god2->setText(vesk::floatToStr(second));
    god1->setText(vesk::floatToStr(first));
}

void TfmPlan::mesExit(QLineEdit* edit)
{
    if (edit->text().trimmed().isEmpty())
        edit->setText(u"0"_qs);
    if (!readOnly_)
        staged_.write(edit);
}

bool TfmPlan::eventFilter(QObject* watched, QEvent* event)
{
    // The event is still passed on below, so the field handles its loss of focus as usual.
    if (event->type() == QEvent::FocusOut)
        for (int m = 1; m <= 12; ++m)
            if (watched == mes[m])
                mesExit(mes[m]);
    return FixedForm::eventFilter(watched, event);
}

void TfmPlan::SpeedButton1Click()
{
    if (readOnly_)
        return;
    // A total that is no number (empty, a lone ",") is not split.
    const QVariant total = vesk::forms::numberParam(volume->text());
    if (total.isNull()) {
        vesk::ui::showMessage(u"Неверный лимит: «%1»"_qs.arg(volume->text()), this);
        volume->setFocus();
        return;
    }
    // The split keeps the shares the months show, the one being typed included.
    staged_.writeShown();
    vesk::forms::execWrite(SQL->spRaz_planned, {{u"@code", Storage->keyValue()},
                                                {u"@value", total},
                                                {u"@user", OperatorContext.UserCode}});
    SQL->spVrem_planned.requery();
    loadMonths();
}

void TfmPlan::fuelOfStorage(const QVariant& fuelType, const QVariant& fuelCode)
{
    fuel_type->setKeyValue(fuelType);
    vesk::StoredProc& fuels = SQL->spFuel;
    // The fuels are requeried for the new kind before the fuel's key is set, so the key is looked
    // up in the right list.
    fuels.paramByName(u"@type") = fuelType;
    fuels.requery();
    fuel->setKeyValue(fuelCode);
}

void TfmPlan::CityClick()
{
    // Uses branch, which the opening window must have set. The first object found is then handled
    // as if it had been clicked; with no objects, StorageClick clears both fuel fields.
    vesk::forms::reopen(SQL->spStorage, {{u"@org", branch}, {u"@city", City->keyValue()}});
    Storage->setKeyValue(firstCode(SQL->spStorage));
    StorageClick();
}

void TfmPlan::StorageClick()
{
    vesk::StoredProc& objects = SQL->spStorage;
    if (!objects.isOpen() || objects.isEmpty()) {
        fuelOfStorage(QVariant(), QVariant());
        return;
    }
    fuelOfStorage(objects.fieldByName(u"code_fuel_type").value().raw(),
                  objects.fieldByName(u"code_fuel").value().raw());
}

void TfmPlan::fuel_typeClick()
{
    vesk::StoredProc& fuels = SQL->spFuel;
    fuels.paramByName(u"@type") = fuel_type->keyValue();
    fuels.requery();
    const vesk::StoredProc& objects = SQL->spStorage;
    // Returning to the object's own kind of fuel restores its own fuel; another kind takes the
    // first in its list. For an object with kind 2 and fuel 14, choosing 2 gives 14, and choosing
    // 3 gives the first fuel of kind 3.
    const bool own = objects.isOpen() && !objects.isEmpty()
                     && objects.fieldByName(u"code_fuel_type").value().raw() == fuel_type->keyValue();
    fuel->setKeyValue(own ? objects.fieldByName(u"code_fuel").value().raw() : firstCode(fuels));
}

void TfmPlan::BOkClick()
{
    // The month being typed in is written back before the card closes, and
    // so is every month that shows another number than its working row.
    for (int m = 1; m <= 12; ++m)
        if (focusWidget() == mes[m])
            mesExit(mes[m]);
    if (!readOnly_)
        staged_.writeShown();
    // The limit is the sum of its months: a total typed and not split is not
    // what would be saved.
    double months = 0;
    for (int m = 1; m <= 12; ++m)
        months += monthValue(mes[m]);
    if (!readOnly_ && round3(monthValue(volume)) != round3(months)) {
        vesk::ui::showMessage(u"Лимит не равен сумме по месяцам: нажмите «Разбить» или исправьте месяцы."_qs, this);
        volume->setFocus();
        return;
    }
    accept();
}

void TfmPlan::done(int result)
{
    // Accepting and rejecting both pass through done, so the settlement is hidden again either
    // way.
    FixedForm::done(result);
    FormClose();
}

void TfmPlan::FormClose() { City->hide(); }
