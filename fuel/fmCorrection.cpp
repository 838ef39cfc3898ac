// "Корректировка", the stock correction card.

#include "fuel/fmCorrection.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "format/Clock.h"
#include "forms/FormHelpers.h"
#include "forms/MainFrame.h"
#include "format/NumberFormat.h"
#include "ui/Dialogs.h"
#include "ui/EntryControls.h"

TfmCorrection* fmCorrection = nullptr;

using vesk::forms::currentValue;
using vesk::forms::firstValue;
using vesk::forms::mainFrame;
using vesk::forms::reopen;
using vesk::forms::rerun;
using vesk::ui::LookupList;

namespace {

// The correction card's captions are 14 pixels high and its lists drop 8 rows.
QLabel* label(const QString& text, QWidget* form, int x, int y, int width = 200)
{
    return fuelentry::label(text, form, x, y, width, 14);
}
LookupList* lookup(const char* name, QWidget* form, vesk::Dataset& list, const QString& shown, int rows = 8)
{
    return fuelentry::lookup(name, form, list, shown, rows);
}

// The key in spCorrection of the reason the operator writes out. With it txt is enabled and must
// be filled; with any other key the caption of the chosen reason is saved.
constexpr int kReasonInWords = 5;

// A label drawn as a sunken field for figures the operator reads but cannot type, used for balance
// and balance_af. It takes no focus, so keyboard movement passes it by.
QLabel* panel(const char* name, QWidget* form)
{
    auto* p = new QLabel(form);
    p->setObjectName(QString::fromLatin1(name));
    p->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    p->setFocusPolicy(Qt::NoFocus);
    return p;
}

// The component a type of correction shows: 1 opening stock, 2 deliveries,
// 3 consumption, 4 transfers; none for any other type.
std::optional<double> componentOf(int type, const fuelentry::StockFigures& s)
{
    // The figure chosen here is the one the typed quantity is added to. An empty result makes
    // RefBalanceAf leave the shown amount alone.
    switch (type) {
    case 1: return s.saldoN;
    case 2: return s.nach;
    case 3: return s.post;
    case 4: return s.perem;
    default: return std::nullopt;
    }
}

} // namespace

TfmCorrection::TfmCorrection(QWidget* parent) : FixedForm(parent, u"Корректировка"_qs, 519, 249)
{
    setObjectName(u"fmCorrection"_qs);
    QFont f(u"Tahoma"_qs);
    f.setPointSize(8);
    setFont(f);

    label(u"Тип корректировки"_qs, this, 8, 4);
    Correction_type = place(lookup("Correction_type", this, SQL->spCorrection_type, u"name"_qs), 8, 18, 503, 23);
    label(u"Объект"_qs, this, 8, 44);
    City = place(lookup("City", this, SQL->spCity, u"city"_qs, 30), 8, 58, 170, 23);
    Storage = place(lookup("Storage", this, SQL->spStorage, u"full_name"_qs, 30), 182, 58, 329, 23);
    label(u"Вид топлива"_qs, this, 8, 84);
    fuel_type = place(lookup("fuel_type", this, SQL->spFuel_type_storage, u"name"_qs, 30), 8, 98, 170, 23);
    fuel = place(lookup("fuel", this, SQL->spFuel_storage, u"name"_qs, 30), 182, 98, 329, 23);
    label(u"Дата"_qs, this, 8, 124);
    data = place(new QDateTimeEdit, 8, 138, 100, 23);
    data->setObjectName(u"data"_qs);
    data->setDisplayFormat(u"dd.MM.yyyy"_qs);
    data->setCalendarPopup(true);
    label(u"Остаток"_qs, this, 114, 124);
    balance = place(panel("balance", this), 114, 138, 100, 23);
    label(u"Кол-во"_qs, this, 220, 124);
    volume = place(new QLineEdit, 220, 138, 100, 23);
    volume->setObjectName(u"volume"_qs);
    volume->setMaxLength(50);
    label(u"Отображаемое кол-во"_qs, this, 326, 124);
    balance_af = place(panel("balance_af", this), 326, 138, 185, 23);
    label(u"Основание корректировки"_qs, this, 8, 164);
    Correction = place(lookup("Correction", this, SQL->spCorrection, u"name"_qs), 8, 178, 330, 23);
    BOk = place(new QPushButton(u"Применить"_qs), 345, 177, 80, 25);
    BOk->setObjectName(u"BOk"_qs);
    BCancel = place(new QPushButton(u"Отмена"_qs), 431, 177, 80, 25);
    BCancel->setObjectName(u"BCancel"_qs);
    for (QPushButton* b : {BOk, BCancel})
        b->setAutoDefault(false);
    txt = place(new QPlainTextEdit, 6, 204, 508, 44);
    txt->setObjectName(u"txt"_qs);
    // The box stands off the form's bottom edge as far as off its left one,
    // so no rounding of a scaled display lays its frame on the window's edge.
    setFixedSize(width(), txt->y() + txt->height() + txt->x());

    // A correction may be negative: the minus as the first character.
    vesk::numberEdit(volume, vesk::SignRule::Leading, 3);
    vesk::placeholder(volume, u"0"_qs);
    vesk::nextOnEnter(this, {Correction_type, Correction, City, Storage, fuel_type, fuel, data, volume});
    QWidget* order[] = {Correction_type, Storage, fuel_type, fuel, data, volume, txt, BOk, BCancel, City, Correction};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(Correction_type, &LookupList::click, this, &TfmCorrection::Correction_typeClick);
    connect(City, &LookupList::click, this, &TfmCorrection::CityClick);
    connect(Storage, &LookupList::click, this, &TfmCorrection::StorageClick);
    connect(fuel_type, &LookupList::click, this, &TfmCorrection::fuel_typeClick);
    connect(fuel, &LookupList::click, this, &TfmCorrection::fuelClick);
    connect(Correction, &LookupList::click, this, &TfmCorrection::CorrectionClick);
    connect(volume, &QLineEdit::textChanged, this, &TfmCorrection::volumeChange);
    connect(BOk, &QPushButton::clicked, this, &TfmCorrection::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &TfmCorrection::BCancelClick);
}

// ---- Openers -------------------------------------------------------------------------

void TfmCorrection::prepare(const QVariant& type, const QVariant& city, const QVariant& storage,
                            const QVariant& kind, const QVariant& fuelCode)
{
    const QVariant org = mainFrame().branchKey();
    reopen(SQL->spCorrection_type, {});
    Correction_type->setKeyValue(type.isNull() ? firstValue(SQL->spCorrection_type) : type);
    reopen(SQL->spCity, {{u"@org", org}});
    City->setKeyValue(city.isNull() ? firstValue(SQL->spCity) : city);
    reopen(SQL->spStorage, {{u"@org", org}, {u"@city", City->heldKey()}});
    Storage->setKeyValue(storage.isNull() ? firstValue(SQL->spStorage) : storage);
    reopen(SQL->spFuel_type_storage,
           {{u"@storage", Storage->heldKey()}, {u"@storage_in", Storage->heldKey()}, {u"@vid", 0}, {u"@type", 0}});
    fuel_type->setKeyValue(kind.isNull() ? firstValue(SQL->spFuel_type_storage) : kind);
    reopen(SQL->spFuel_storage, {{u"@storage", Storage->heldKey()},
                                 {u"@storage_in", Storage->heldKey()},
                                 {u"@vid", 1},
                                 {u"@type", fuel_type->heldKey()}});
    fuel->setKeyValue(fuelCode.isNull() ? firstValue(SQL->spFuel_storage) : fuelCode);
    fillingVolume_ = true;
    volume->setText(u"0"_qs);
    fillingVolume_ = false;
    readFigures();
    balance_af->clear();
    RefBalanceAf();
    data->setDateTime(vesk::currentDateTime());
    txt->clear();
    txt->setEnabled(false);
    reopen(SQL->spCorrection, {{u"@type", Correction_type->heldKey()}});
    Correction->setKeyValue(firstValue(SQL->spCorrection));
    CorrectionClick();
}

void TfmCorrection::closeLists()
{
    // Called once the dialog has ended, saved or cancelled, since the lookups show these datasets
    // while the card is open. The next prepare opens the lists again.
    for (vesk::StoredProc* list : {&SQL->spBalance_af, &SQL->spFuel_storage, &SQL->spFuel_type_storage, &SQL->spCity,
                                   &SQL->spStorage, &SQL->spCorrection_type, &SQL->spCorrection})
        list->close();
}

void TfmCorrection::Fuel_3Click()
{
    if (!mainFrame().CheckOrg())
        return;
    // Nothing is preset, so each list starts on its first row.
    prepare({}, {}, {}, {}, {});
    // Noted before the card is shown, because a save reloads the overview and its current row is
    // then lost.
    const fuelentry::OverviewRowKey row = fuelentry::currentOverviewRow();
    vesk::ui::showModal(*this);
    closeLists();
    fuelentry::returnToOverviewRow(row);
}

void TfmCorrection::DBGrid1DblClick_saldo_n()
{
    if (!mainFrame().CheckOrg())
        return;
    const vesk::Dataset& row = SQL->spConsumption;
    // Without this test the null keys of such a row would reach prepare, which reads null as "take
    // the first row", and the card would open on an object the operator did not click.
    if (currentValue(row, u"code").isNull()) // a total row
        return;
    // An opening-stock correction of the row's own object and fuel.
    prepare(QVariant(1), currentValue(row, u"code_city"), currentValue(row, u"code"), currentValue(row, u"type"),
            currentValue(row, u"code_fuel"));
    vesk::ui::showModal(*this);
    closeLists();
    // Not moved back: a saved correction reloaded the overview.
}

// ---- Cascades ------------------------------------------------------------------------

void TfmCorrection::CityClick()
{
    // A choice runs down the chain: settlement, object, kind of fuel, fuel, then the stock
    // figures. Each handler reloads the next list, selects its first row and calls the next
    // handler itself, so a change at the top never leaves a lower list showing rows of the old
    // choice.
    rerun(SQL->spStorage, {{u"@org", mainFrame().branchKey()}, {u"@city", City->heldKey()}});
    Storage->setKeyValue(firstValue(SQL->spStorage));
    StorageClick();
}

void TfmCorrection::StorageClick()
{
    // Just the object changes; @vid and @type were set in prepare and are not passed again.
    rerun(SQL->spFuel_type_storage, {{u"@storage", Storage->heldKey()}, {u"@storage_in", Storage->heldKey()}});
    fuel_type->setKeyValue(firstValue(SQL->spFuel_type_storage));
    fuel_typeClick();
}

void TfmCorrection::fuel_typeClick()
{
    // Here @type is the chosen kind, which must already be selected; @vid is still the 1 given in
    // prepare.
    rerun(SQL->spFuel_storage,
          {{u"@storage", Storage->heldKey()}, {u"@storage_in", Storage->heldKey()}, {u"@type", fuel_type->heldKey()}});
    fuel->setKeyValue(firstValue(SQL->spFuel_storage));
    fuelClick();
}

void TfmCorrection::fuelClick()
{
    // The figures come first, since RefBalanceAf adds the quantity to whatever figures_ holds.
    readFigures();
    RefBalanceAf();
}

void TfmCorrection::Correction_typeClick()
{
    // The object and fuel have not changed, so the figures already read are used with another
    // component and the server is not asked for the stock again.
    RefBalanceAf();
    const int type = fuelentry::keyInt(Correction_type->heldKey());
    // The same range as in componentOf. For a type outside it both the shown amount and the list
    // of reasons stay as they were.
    if (type < 1 || type > 4)
        return;
    rerun(SQL->spCorrection, {{u"@type", type}});
    Correction->setKeyValue(firstValue(SQL->spCorrection));
    CorrectionClick();
}

void TfmCorrection::CorrectionClick()
{
    // Text already typed is kept when another reason disables the field, but BOkClick sends it
    // just for the written reason.
    txt->setEnabled(fuelentry::keyInt(Correction->heldKey()) == kReasonInWords);
}

// ---- The shown amount ------------------------------------------------------------------

void TfmCorrection::readFigures()
{
    // The result is kept for the later keystrokes. It may be empty, and RefBalanceAf then does
    // nothing.
    figures_ = fuelentry::readStock(Storage->heldKey(), fuel->heldKey());
    balance->setText(fuelentry::stockText(figures_));
}

void TfmCorrection::volumeChange()
{
    if (fillingVolume_)
        return;
    const QString t = volume->text();
    // A lone comma or minus is the start of a number, so the last amount stays until a digit
    // follows. An empty balance means there is no stock to add to.
    if (t.isEmpty() || t == u"," || t == u"-" || balance->text().isEmpty())
        return;
    RefBalanceAf();
}

void TfmCorrection::RefBalanceAf()
{
    // The figures were read once for the chosen object and fuel; the
    // quantity is added here, keystroke by keystroke, with no server call.
    if (!figures_)
        return;
    const std::optional<double> component = componentOf(fuelentry::keyInt(Correction_type->heldKey()), *figures_);
    const std::optional<double> quantity = fuelentry::numberOf(volume->text());
    if (!component || !quantity)
        return; // another type, or no number yet: the last figure stays
    // The quantity is a signed change and not a new total: with type 1, an opening stock of 100
    // and a quantity of -30.5, the amount shown is 69.5. With type 3 the same quantity would be
    // added to the consumption.
    balance_af->setText(vesk::floatToStr(*component + *quantity));
}

// ---- Save ------------------------------------------------------------------------------

void TfmCorrection::BOkClick()
{
    const bool inWords = fuelentry::keyInt(Correction->heldKey()) == kReasonInWords;
    if (inWords && txt->toPlainText().trimmed().isEmpty()) {
        vesk::ui::showMessage(u"Введите основание корректировки"_qs, this);
        return;
    }
    if (data->date() > vesk::currentDate()) {
        vesk::ui::showMessage(fuelentry::futureDateMessage(), this);
        data->setFocus();
        return;
    }
    if (!fuelentry::choicesMade(this, {{Storage, u"объект («Объект»)"_qs},
                                       {fuel, u"топливо («Вид топлива»)"_qs}}))
        return;
    const std::optional<QString> quantity = fuelentry::quantityParam(volume, this);
    if (!quantity)
        return;
    const int rv = vesk::forms::execWrite(SQL->spInsert_correction,
                                          {{u"@type", Correction_type->heldKey()},
                                           {u"@storage", Storage->keyValue()},
                                           {u"@fuel_type", fuel_type->heldKey()},
                                           {u"@fuel", fuel->keyValue()},
                                           {u"@data", fuelentry::entryDateText(data->dateTime())},
                                           {u"@value", *quantity},
                                           {u"@txt", inWords ? txt->toPlainText() : Correction->currentText()},
                                           {u"@User", OperatorContext.UserCode}});
    if (vesk::forms::refused(rv)) {
        vesk::ui::showMessage(u"Сервер не принял корректировку: данные не сохранены."_qs, this);
        return;
    }
    mainFrame().RefConsumption();
    accept();
}

void TfmCorrection::BCancelClick() { reject(); }
