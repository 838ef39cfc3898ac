#include "fmSettings.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "forms/FormHelpers.h"
#include "ui/Dialogs.h"
#include "ui/EntryControls.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>

TfmSettings* fmSettings = nullptr;

namespace {

// Stored values of the sort boxes, in item order.
const QStringList kSortValues = {u"default"_qs, u"city"_qs, u"name"_qs, u"fuel"_qs};

// The signatory edits show and save one blank for "nothing entered".
const QString kBlank = u" "_qs;

// The box is created without a parent; the constructor's setParent call places it in its group and
// gives that group ownership.
QComboBox* makeBox(const QStringList& items)
{
    auto* box = new QComboBox;
    box->setEditable(true);
    // Typed text must not become a new item, because item positions are what tie the captions to
    // the stored values.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->setMaxVisibleItems(items.size());
    return box;
}

// An index of -1 comes from a stored text that matches no item. The box then has no selection, and
// its edit text is cleared so nothing shown earlier stays.
void select(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    if (index < 0)
        box->setEditText(QString());
}

QPushButton* makeButton(const QString& text)
{
    auto* b = new QPushButton(text);
    // Enter in an edit must not press a button of the dialog.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The order must match kSortValues: item 1 shows "Нас. пункт" and is stored as "city". Inserting
// or moving a caption here alone would save the wrong key.
const QStringList& TfmSettings::sortItems()
{
    static const QStringList items = {u"По умолчанию"_qs, u"Нас. пункт"_qs, u"Наименование"_qs, u"Вид топлива"_qs};
    return items;
}

// These captions are themselves the stored values. If one is reworded, a row saved with the old
// text no longer matches and its box opens empty.
const QStringList& TfmSettings::fuelItems()
{
    // Fixed in the program, not read from the fuel reference data.
    static const QStringList items = {
        u"Не выбрано"_qs,
        u"Аркагалинский уголь"_qs,
        u"Верхнеаркагалинский уголь"_qs,
        u"Джебарики-Хаинский уголь"_qs,
        u"Дизельное топливо"_qs,
        u"Дрова"_qs,
        u"Зырянский уголь"_qs,
        u"Кангаласский уголь"_qs,
        u"Кемпендяйский уголь"_qs,
        u"Кировский уголь"_qs,
        u"Конденсат газовый стабильный"_qs,
        u"Нерюнгринский уголь"_qs,
        u"Природный газ"_qs,
        u"Райчихинский уголь"_qs,
        u"Сангарский уголь"_qs,
        u"Сырая нефть"_qs,
        u"Харбалахский уголь"_qs,
        u"Черемховский уголь"_qs,
        u"Чульманский уголь"_qs,
    };
    return items;
}

// value() accepts an index out of range, so the -1 of selectedIndex can be passed straight in
// without a check.
QString TfmSettings::GetNameByIndex(int index) { return kSortValues.value(index); }

// The comparison is case-sensitive: "name" gives 2, "Name" gives -1.
int TfmSettings::GetIndexByName(const QString& name) { return int(kSortValues.indexOf(name)); }

QString TfmSettings::GetNameByIndexFuel(int index) { return fuelItems().value(index); }

// Undoes GetNameByIndexFuel for the valid items: 4 gives "Дизельное топливо", and that text gives
// 4 again.
int TfmSettings::GetIndexByNameFuel(const QString& name) { return int(fuelItems().indexOf(name)); }

int TfmSettings::selectedIndex(const QComboBox* box)
{
    // The text is looked up instead of taking currentIndex, which need not follow what was typed.
    // "Дрова" gives 5, while "дрова" gives -1.
    return box->findText(box->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

TfmSettings::TfmSettings(QWidget* parent) : FixedForm(parent, u"Настройки программы"_qs, 600, 426)
{
    setObjectName(u"fmSettings"_qs);

    GroupBox1 = place(new QGroupBox(u"Данные для автозаполнения в отчетах"_qs), 8, 6, 584, 134);
    auto text = [this](QGroupBox* box, QLabel*& label, QLineEdit*& edit, const QString& caption,
                       const char* name, int x, int y) {
        label = new QLabel(caption, box);
        label->setGeometry(x, y + 3, 96, 17);
        edit = new QLineEdit(box);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setGeometry(x + 98, y, 180, 23);
        label->setBuddy(edit);
        vesk::placeholder(edit, kBlank);
    };
    text(GroupBox1, Label1, dir, u"Директор: "_qs, "dir", 10, 24);
    text(GroupBox1, Label2, inj, u"Гл. Инженер: "_qs, "inj", 10, 51);
    text(GroupBox1, Label3, buh, u"Гл. Бухгалтер: "_qs, "buh", 10, 78);
    text(GroupBox1, Label4, eko, u"Гл. Экономист: "_qs, "eko", 10, 105);
    text(GroupBox1, Label5, isp, u"Исполнитель: "_qs, "isp", 298, 24);
    text(GroupBox1, Label6, tel, u"Телефон: "_qs, "tel", 298, 51);
    text(GroupBox1, Label7, email, u"Эл. почта"_qs, "email", 298, 78);

    GroupBox2 = place(new QGroupBox(u"Настройка сортировки и отображения данных на главной форме"_qs), 8, 146,
                      584, 232);
    Label8 = new QLabel(u"Сортировка"_qs, GroupBox2);
    Label8->setGeometry(10, 29, 86, 17);
    por1 = makeBox(sortItems());
    por2 = makeBox(sortItems());
    por3 = makeBox(sortItems());
    BitBtn1 = makeButton(u"По умолчанию"_qs);
    // The three sort lists are 118 px wide or as wide as their longest
    // item needs in the form's font, the button takes the rest of the row
    // or what its caption needs; the form widens by what the row outgrows.
    int sortWidth = 118;
    {
        // What the style leaves of a list's width for its text (the frame
        // and the arrow take the rest; the text stands 1 px off each side).
        QStyleOptionComboBox opt;
        opt.initFrom(por1);
        opt.rect = QRect(0, 0, 118, 23);
        opt.subControls = QStyle::SC_All;
        const int field =
            por1->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, por1).width();
        const int overhead = 118 - field + 2;
        const QFontMetrics fm(GroupBox2->font());
        for (int i = 0; i < por1->count(); ++i)
            sortWidth = std::max(sortWidth, fm.horizontalAdvance(por1->itemText(i)) + overhead);
    }
    int x = 98;
    for (QComboBox* box : {por1, por2, por3}) {
        box->setParent(GroupBox2);
        box->setGeometry(x, 26, sortWidth, 23);
        x += sortWidth + 6;
    }
    BitBtn1->setParent(GroupBox2);
    const int buttonWidth = std::max(574 - x, QFontMetrics(BitBtn1->font()).horizontalAdvance(BitBtn1->text()) + 12);
    BitBtn1->setGeometry(x, 25, buttonWidth, 25);
    const int wider = x + buttonWidth - 574;
    Label9 = new QLabel(u"Вид топлива"_qs, GroupBox2);
    Label9->setGeometry(10, 63, 86, 17);
    fuel1 = makeBox(fuelItems());
    fuel2 = makeBox(fuelItems());
    fuel1->setParent(GroupBox2);
    fuel1->setGeometry(98, 60, 232, 23);
    fuel2->setParent(GroupBox2);
    fuel2->setGeometry(338, 60, 236, 23);
    CheckBox1 = new QCheckBox(u"Отображать таблицы Приход/Перемещение и Расход"_qs, GroupBox2);
    CheckBox1->setGeometry(10, 94, 560, 20);

    GroupBox3 = new QGroupBox(u"Скрыть отображение столбцов на главной форме"_qs, GroupBox2);
    GroupBox3->setGeometry(10, 122, 564, 98);
    auto check = [this](QCheckBox*& box, const QString& caption, const char* name, int x, int y) {
        box = new QCheckBox(caption, GroupBox3);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(x, y, 170, 20);
    };
    check(chTip, u"Тип"_qs, "chTip", 12, 26);
    check(chRegion, u"Регион"_qs, "chRegion", 196, 26);
    check(chPost_mes, u"%"_qs, "chPost_mes", 380, 26);
    check(chDen, u"Запас в сутках"_qs, "chDen", 12, 60);
    check(chOst, u"Обеспеченность"_qs, "chOst", 196, 60);
    check(chZone, u"Мертвая зона"_qs, "chZone", 380, 60);

    BOk = place(makeButton(u"Применить"_qs), 8, 388, 110, 30);
    BCancel = place(makeButton(u"Отмена"_qs), 482, 388, 110, 30);
    if (wider > 0) {
        setFixedSize(width() + wider, height());
        for (QWidget* w : {static_cast<QWidget*>(GroupBox1), static_cast<QWidget*>(GroupBox2),
                           static_cast<QWidget*>(GroupBox3), static_cast<QWidget*>(fuel2)})
            w->resize(w->width() + wider, w->height());
        BCancel->move(BCancel->x() + wider, BCancel->y());
    }

    por1->setObjectName(u"por1"_qs);
    por2->setObjectName(u"por2"_qs);
    por3->setObjectName(u"por3"_qs);
    fuel1->setObjectName(u"fuel1"_qs);
    fuel2->setObjectName(u"fuel2"_qs);
    BitBtn1->setObjectName(u"BitBtn1"_qs);
    CheckBox1->setObjectName(u"CheckBox1"_qs);
    BOk->setObjectName(u"BOk"_qs);
    BCancel->setObjectName(u"BCancel"_qs);

    // The buttons first, then each group box in its own order (the first
    // group's edits go alphabetically by name).
    const QList<QWidget*> order = {BOk,   BCancel, buh,   dir,   eko,       email,   inj,
                                   isp,   tel,     por1,  por2,  por3,      fuel1,   fuel2,
                                   BitBtn1, CheckBox1, chTip, chRegion, chPost_mes, chDen, chOst, chZone};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(BOk, &QPushButton::clicked, this, &TfmSettings::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &TfmSettings::BCancelClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmSettings::BitBtn1Click);
}

// Needs spIspolnitel to be open on its row, which showFromMain sees to. Every control is
// overwritten, so nothing from an earlier showing remains.
void TfmSettings::fillFromSettingsRow()
{
    vesk::StoredProc& row = SQL->spIspolnitel;
    auto textOf = [&row](const char* field) { return row.fieldByName(QString::fromLatin1(field)).asString(); };
    dir->setText(textOf("dir"));
    inj->setText(textOf("inj"));
    buh->setText(textOf("buh"));
    eko->setText(textOf("eko"));
    isp->setText(textOf("isp"));
    tel->setText(textOf("tel"));
    email->setText(textOf("email"));
    // A stored "fuel" becomes index 3 and selects "Вид топлива"; an empty or unknown key becomes
    // -1 and leaves the box blank.
    select(por1, GetIndexByName(textOf("por1")));
    select(por2, GetIndexByName(textOf("por2")));
    select(por3, GetIndexByName(textOf("por3")));
    select(fuel1, GetIndexByNameFuel(textOf("fuel1")));
    select(fuel2, GetIndexByNameFuel(textOf("fuel2")));
    // Flags travel as numbers and are read back as the text "1".
    CheckBox1->setChecked(textOf("tab") == u"1");
    // Any text other than "1", an empty one included, leaves the box unticked.
    chTip->setChecked(textOf("tip") == u"1");
    chRegion->setChecked(textOf("region") == u"1");
    chPost_mes->setChecked(textOf("post_mes") == u"1");
    chDen->setChecked(textOf("den") == u"1");
    chOst->setChecked(textOf("ost") == u"1");
    chZone->setChecked(textOf("zone") == u"1");
}

void TfmSettings::showFromMain()
{
    // Every opening reads the row again, so a cancelled dialog leaves no trace.
    vesk::forms::reopen(SQL->spIspolnitel, {});
    fillFromSettingsRow();
    BOk->setFocus(); // the first of the tab order, as at every opening
    vesk::ui::showModal(*this);
    // The controls hold their own copies of the values, so the row is needed only for filling
    // them; it is closed once the modal dialog ends.
    SQL->spIspolnitel.close();
}

void TfmSettings::BOkClick()
{
    // Written as 1 or 0 to suit fillFromSettingsRow, which compares the text with "1".
    const auto flag = [](const QCheckBox* box) { return box->isChecked() ? 1 : 0; };
    // A sort box showing "Нас. пункт" goes through index 1 to "city". Typed text that is no item
    // goes through -1 to an empty string, and the box opens blank next time.
    const int rv = vesk::forms::execWrite(SQL->spUp_ispolnitel,
                                          {{u"@dir", dir->text()},
                                           {u"@inj", inj->text()},
                                           {u"@buh", buh->text()},
                                           {u"@eko", eko->text()},
                                           {u"@isp", isp->text()},
                                           {u"@tel", tel->text()},
                                           {u"@email", email->text()},
                                           {u"@por1", GetNameByIndex(selectedIndex(por1))},
                                           {u"@por2", GetNameByIndex(selectedIndex(por2))},
                                           {u"@por3", GetNameByIndex(selectedIndex(por3))},
                                           {u"@fuel1", GetNameByIndexFuel(selectedIndex(fuel1))},
                                           {u"@fuel2", GetNameByIndexFuel(selectedIndex(fuel2))},
                                           {u"@tab", flag(CheckBox1)},
                                           {u"@tip", flag(chTip)},
                                           {u"@region", flag(chRegion)},
                                           {u"@post_mes", flag(chPost_mes)},
                                           {u"@den", flag(chDen)},
                                           {u"@ost", flag(chOst)},
                                           {u"@zone", flag(chZone)}});
    if (vesk::forms::refused(rv)) {
        // Nothing was saved: the dialog stays open with what was entered.
        vesk::ui::showMessage(u"Изменения не сохранены: роль пользователя не позволяет их вносить."_qs, this);
        // Leaving here skips both the restart notice and the closing.
        return;
    }
    vesk::ui::showMessage(u"Для вступления изменений в силу, необходимо перезапустить программу."_qs, this);
    close();
}

// Closes without writing, so the stored row keeps its values.
void TfmSettings::BCancelClick() { close(); }

// Item 0 is "По умолчанию" in the sort boxes and "Не выбрано" in the fuel boxes. The edits and
// check boxes keep their state, and nothing is saved until BOk is pressed.
void TfmSettings::BitBtn1Click()
{
    for (QComboBox* box : {por1, por2, por3, fuel1, fuel2})
        select(box, 0);
}
