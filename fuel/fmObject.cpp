/*
 * Builds the object card and keeps its dependent lookups in step: choosing a region reloads the
 * cities, and choosing a fuel type reloads the fuels. The lookups read shared lists of SQL, so the
 * opener must have those lists open, and a choice made here changes the parameters of spCities and
 * spFuel themselves. The card closes with accept or reject and writes nothing, leaving the public
 * widgets to be read afterwards. The first focus is chosen at each showing from
 * OperatorContext.PunktCode.
 */
#include "fuel/fmObject.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "forms/FormHelpers.h"
#include "ui/EntryControls.h"

TfmObject* fmObject = nullptr;

namespace {

// Each lookup stores the code field as its key and shows name. It is made without a parent, and
// the constructor passes it straight to place().
vesk::ui::LookupList* lookup(const char* name, vesk::StoredProc& list, int rows = 30)
{
    auto* l = new vesk::ui::LookupList;
    l->setObjectName(QString::fromLatin1(name));
    l->setDropDownCount(rows);
    l->setListSource(&SQL->source(list), u"code"_qs, u"name"_qs);
    return l;
}

QLabel* label(const char* name, const QString& text)
{
    auto* l = new QLabel(text);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Reads row 0 directly and leaves the list's cursor alone. A closed or empty list gives a null
// value, which leaves the lookup without a choice.
QVariant firstCode(vesk::StoredProc& list)
{
    return list.isOpen() && !list.isEmpty() ? list.value(0, list.fieldIndex(u"code")) : QVariant();
}

} // namespace

TfmObject::TfmObject(QWidget* parent) : FixedForm(parent, QString(), 497, 330)
{
    setObjectName(u"fmObject"_qs);
    Label2 = place(label("Label2", u"Регион"_qs), 8, 8, 230, 17);
    Region = place(lookup("Region", SQL->spRegions), 8, 26, 235, 23);
    Label3 = place(label("Label3", u"Нас.пункт"_qs), 254, 8, 230, 17);
    City = place(lookup("City", SQL->spCities), 254, 26, 235, 23);
    Label1 = place(label("Label1", u"Тип объекта"_qs), 8, 54, 230, 17);
    storage_type = place(lookup("storage_type", SQL->spStorage_type, 8), 8, 72, 235, 23);
    Label7 = place(label("Label7", u"Наименование"_qs), 8, 100, 230, 17);
    ename = place(new QLineEdit, 8, 118, 481, 23);
    ename->setObjectName(u"ename"_qs);
    ename->setMaxLength(150);
    Label8 = place(label("Label8", u"Идентификационный код"_qs), 254, 54, 230, 17);
    eNum = place(new QLineEdit, 254, 72, 235, 23);
    eNum->setObjectName(u"eNum"_qs);
    eNum->setMaxLength(50);
    Label4 = place(label("Label4", u"Вид топлива"_qs), 8, 146, 230, 17);
    fuel_type = place(lookup("fuel_type", SQL->spFuel_type), 8, 164, 235, 23);
    fuel = place(lookup("fuel", SQL->spFuel), 254, 164, 235, 23);
    Label5 = place(label("Label5", u"Мастер"_qs), 8, 192, 230, 17);
    Master = place(lookup("Master", SQL->spMasters), 8, 210, 235, 23);
    Label6 = place(label("Label6", u"Единица изм."_qs), 254, 192, 230, 17);
    Ed = place(lookup("Ed", SQL->spEd), 254, 210, 235, 23);
    Label9 = place(label("Label9", u"Величина мёртвой зоны"_qs), 8, 238, 230, 17);
    volume = place(new QLineEdit, 8, 256, 235, 23);
    volume->setObjectName(u"volume"_qs);
    volume->setMaxLength(50);
    vesk::numberEdit(volume, vesk::SignRule::None, 3);
    vesk::placeholder(volume, u"0"_qs);
    ChActive = place(new QCheckBox(u"Активный"_qs), 254, 258, 235, 20);
    ChActive->setObjectName(u"ChActive"_qs);
    BOk = place(new QPushButton(u"Применить"_qs), 8, 292, 105, 30);
    BOk->setObjectName(u"BOk"_qs);
    BCancel = place(new QPushButton(u"Отмена"_qs), 384, 292, 105, 30);
    BCancel->setObjectName(u"BCancel"_qs);
    for (QPushButton* b : {BOk, BCancel})
        b->setAutoDefault(false);

    // Tab follows this array pair by pair, so its order is the tab order, whatever the positions
    // on the card. Enter has an order of its own below: it starts at ename and leaves out the
    // buttons, ChActive and Ed.
    QWidget* order[] = {storage_type, ename, eNum, Region, City, fuel_type, fuel, Master, BOk, BCancel, volume,
                        ChActive, Ed};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    vesk::nextOnEnter(this, {ename, eNum, storage_type, Region, City, fuel_type, fuel, Master, volume});

    connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Region, &vesk::ui::LookupList::click, this, &TfmObject::RegionClick);
    connect(fuel_type, &vesk::ui::LookupList::click, this, &TfmObject::fuel_typeClick);
}

void TfmObject::showEvent(QShowEvent* event)
{
    // The base class handles the event first, and the focus is set afterwards on a form that is
    // being shown.
    FixedForm::showEvent(event);
    FormShow();
}

void TfmObject::FormShow()
{
    // With a nonzero PunktCode the operator starts at volume, otherwise at storage_type, the first
    // field in the tab order.
    if (OperatorContext.PunktCode != 0)
        volume->setFocus();
    else
        storage_type->setFocus();
}

void TfmObject::RegionClick()
{
    vesk::StoredProc& cities = SQL->spCities;
    cities.paramByName(u"@region") = Region->keyValue();
    cities.requery();
    // The previous city belongs to the old region's list, so the first city of the new one
    // replaces it, or nothing if the region has none. This must follow the requery.
    City->setKeyValue(firstCode(cities));
}

void TfmObject::fuel_typeClick()
{
    vesk::StoredProc& fuels = SQL->spFuel;
    fuels.paramByName(u"@type") = fuel_type->keyValue();
    // The fuels have to be reloaded before the choice below, as firstCode reads the new list.
    fuels.requery();
    // The object under the list's cursor keeps its own fuel when its kind is chosen again.
    const vesk::StoredProc& objects = SQL->spStorage_obj;
    // Compares the chosen type with that of the current row of spStorage_obj. If that object has
    // type 2 and fuel 7, choosing type 2 brings back fuel 7, while choosing type 3 selects the
    // first fuel of type 3. With no object row the first fuel is taken.
    const bool own = objects.isOpen() && !objects.isEmpty()
                     && objects.fieldByName(u"code_fuel_type").value().raw() == fuel_type->keyValue();
    fuel->setKeyValue(own ? objects.fieldByName(u"code_fuel").value().raw() : firstCode(fuels));
}
