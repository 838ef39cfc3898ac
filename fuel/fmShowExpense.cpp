#include "fuel/fmShowExpense.h"

#include "SQL1.h"
#include "format/Clock.h"
#include "format/DateTimeFormat.h"
#include "forms/FormHelpers.h"
#include "forms/MainFrame.h"
#include "fuel/TextRoom.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QStandardPaths>

TfmShowExpense* fmShowExpense = nullptr;

using vesk::GridAlign;
using vesk::forms::reopen;

namespace {

// The time is midnight, but digits written in the pattern stand as they are: 5 March 2024 with
// "dd/mm/yyyy 23:59:00" gives "05/03/2024 23:59:00". An end bound can so take in its whole last
// day.
QString startText(const QDate& d, const char16_t* pattern)
{
    return vesk::formatDateTime(pattern, QDateTime(d, QTime(0, 0)));
}

// Matched against the name field of the overview's rows to recognise totals. Unlike the total
// texts of the limits list they end without a colon, so the two pairs are not interchangeable.
const QString kFuelTypeTotal = u"Итого по виду топлива"_qs;
const QString kCityTotal = u"Итого по нас. пункту"_qs;

} // namespace

TfmShowExpense::TfmShowExpense(QWidget* parent)
    : FixedForm(parent, u"Просмотр ежедневного расхода"_qs, 984, 512)
{
    setObjectName(u"fmShowExpense"_qs);
    auto* Panel1 = place(new QWidget, 0, 0, 984, 41);
    Panel1->setObjectName(u"Panel1"_qs);
    auto* l1 = new QLabel(u" период с "_qs, Panel1);
    l1->setGeometry(8, 12, 70, 17);
    data_s = new vesk::ui::DateEdit(Panel1);
    data_s->setObjectName(u"data_s"_qs);
    data_s->setGeometry(80, 9, 110, 23);
    auto* l2 = new QLabel(u"по"_qs, Panel1);
    l2->setGeometry(198, 12, 20, 17);
    data_po = new vesk::ui::DateEdit(Panel1);
    data_po->setObjectName(u"data_po"_qs);
    data_po->setGeometry(222, 9, 110, 23);
    QFont bold = font();
    bold.setPointSize(12);
    bold.setBold(true);
    BSave = new QPushButton(u"Сохранить в файл"_qs, Panel1);
    BSave->setObjectName(u"BSave"_qs);
    BSave->setFont(bold);
    BSave->setGeometry(560, 5, 200, 31);
    BPrint = new QPushButton(u"Печать графика"_qs, Panel1);
    BPrint->setObjectName(u"BPrint"_qs);
    BPrint->setFont(bold);
    BPrint->setGeometry(770, 5, 200, 31);

    PageControl1 = place(new QTabWidget, 0, 41, 370, 471);
    PageControl1->setObjectName(u"PageControl1"_qs);
    DBGrid2 = new vesk::DataGrid;
    DBGrid2->setObjectName(u"DBGrid2"_qs);
    DBGrid2->setOptions(vesk::DataGrid::defaultOptions | vesk::GridOption::RowSelect);
    DBGrid2->setColumns({{.field = u"name"_qs, .title = u"Нас. пункт"_qs, .width = 200, .readOnly = true},
                         {.field = u"date"_qs, .title = u"Дата"_qs, .width = 62, .readOnly = true},
                         {.field = u"value"_qs, .title = u"Темп."_qs, .align = GridAlign::Right, .readOnly = true}});
    DBGrid2->setDataSource(&SQL->source(SQL->spShowTemperatures));
    DBGrid1 = new vesk::DataGrid;
    DBGrid1->setObjectName(u"DBGrid1"_qs);
    DBGrid1->setOptions(vesk::DataGrid::defaultOptions | vesk::GridOption::RowSelect);
    DBGrid1->setColumns({{.field = u"name"_qs, .title = u"Наименование"_qs, .width = 120, .readOnly = true},
                         {.field = u"fuel"_qs, .title = u"Вид топлива"_qs, .width = 93, .readOnly = true},
                         {.field = u"data"_qs, .title = u"Дата"_qs, .width = 69, .readOnly = true},
                         {.field = u"value"_qs, .title = u"Расход"_qs, .width = 43, .align = GridAlign::Right,
                          .readOnly = true}});
    DBGrid1->setDataSource(&SQL->source(SQL->spShowExpense));
    for (vesk::DataGrid* grid : {DBGrid2, DBGrid1})
        fuel::widenToTitles(*grid);
    PageControl1->addTab(DBGrid2, u"Температура нас. пунктов"_qs);
    PageControl1->addTab(DBGrid1, u"Данные по расходу"_qs);

    DBChart1 = place(new vesk::LineChart, 370, 41, 614, 471);
    DBChart1->setObjectName(u"DBChart1"_qs);
    DBChart1->addSeries(u"Расход"_qs, vesk::PointShape::Circle, QColor(220, 40, 40));
    DBChart1->addSeries(u"Лимит"_qs, vesk::PointShape::Rectangle, QColor(30, 90, 200));

    connect(data_s, &vesk::ui::DateEdit::dateCommitted, this, &TfmShowExpense::data_sChange);
    connect(data_po, &vesk::ui::DateEdit::dateCommitted, this, &TfmShowExpense::data_poChange);
    connect(BPrint, &QPushButton::clicked, this, &TfmShowExpense::BPrintClick);
    connect(BSave, &QPushButton::clicked, this, &TfmShowExpense::BSaveClick);
}

void TfmShowExpense::N18Click()
{
    if (vesk::forms::mainFrame().overviewGrid()->selectedField() != u"name") {
        vesk::ui::showMessage(u"Необходимо выбрать Наименование"_qs, this);
        return;
    }
    openForRow();
}

void TfmShowExpense::DBGrid1DblClick_name() { openForRow(); }

void TfmShowExpense::openForRow()
{
    vesk::forms::MainFrame& frame = vesk::forms::mainFrame();
    vesk::StoredProc& overview = SQL->spConsumption;
    // Without a current row there is nothing to show, and the window does not open.
    if (!overview.isOpen() || overview.isEmpty())
        return;
    auto field = [&](const char16_t* name) { return overview.fieldByName(name).value().raw(); };
    const QString name = overview.fieldByName(u"name").asString();
    const QDate start = frame.periodStart(), end = frame.periodEnd();
    // The row's name decides how wide the query is. A fuel type total sends its code_org, a
    // settlement total its code_city, and any other row sends 0 for both, leaving @code and @fuel
    // to select the object.
    reopen(SQL->spShowExpense, {{u"@data_s", startText(start, u"dd/mm/yyyy")},
                                {u"@data_po", startText(end, u"dd/mm/yyyy 23:59:00")},
                                {u"@code", field(u"code")},
                                {u"@fuel", field(u"code_fuel")},
                                {u"@org", name == kFuelTypeTotal ? field(u"code_org") : QVariant(0)},
                                {u"@code_city", name == kCityTotal ? field(u"code_city") : QVariant(0)}});
    {
        // Setting the dates would otherwise run data_sChange and data_poChange, which query both
        // datasets, while the temperatures still have the parameters of the previous opening.
        const QSignalBlocker a(data_s), b(data_po);
        data_s->setDate(start);
        data_po->setDate(end);
    }
    shownStart_ = start;
    shownEnd_ = end;
    // The branch is sent for every kind of row here. The settlement is sent too, except for a fuel
    // type total, where 0 replaces it because that row spans more than one settlement.
    reopen(SQL->spShowTemperatures, {{u"@data_s", startText(start, u"dd/mm/yyyy 00:00:00")},
                                     {u"@data_po", startText(end, u"dd/mm/yyyy 23:59:00")},
                                     {u"@org", field(u"code_org")},
                                     {u"@code_city", name == kFuelTypeTotal ? QVariant(0) : field(u"code_city")}});
    PageControl1->setCurrentIndex(0);
    // Both datasets have to be open by now: the show event draws the chart from them. They are
    // closed once the operator leaves the window.
    vesk::ui::showModal(*this);
    SQL->spShowExpense.close();
    SQL->spShowTemperatures.close();
}

void TfmShowExpense::showEvent(QShowEvent* event)
{
    FixedForm::showEvent(event);
    // Qt does not support exceptions leaving an event handler, so the drawing is called through
    // vesk::guarded.
    vesk::guarded([this] { FormShow(); });
}

void TfmShowExpense::FormShow()
{
    refill();
    setTitle();
}

// A null gives no point, not a point at zero, so the lines may differ in length: three days with
// consumption 5, null, 7 and a limit of 6 on each give two points and three. Rows are read by
// index, which leaves the grid's current row where it is.
void TfmShowExpense::refill()
{
    std::vector<vesk::ChartPoint> burnt, limit;
    vesk::StoredProc& rows = SQL->spShowExpense;
    if (rows.isOpen()) {
        const int data = rows.fieldIndex(u"data"), value = rows.fieldIndex(u"value"),
                  plan = rows.fieldIndex(u"plan_day");
        for (int r = 0; r < rows.recordCount(); ++r) {
            const QDateTime day = rows.value(r, data).toDateTime();
            if (const QVariant v = rows.value(r, value); !v.isNull())
                burnt.push_back({day, v.toDouble()});
            if (const QVariant v = rows.value(r, plan); !v.isNull())
                limit.push_back({day, v.toDouble()});
        }
    }
    // Set even when there are no points, so that the lines of an earlier object or period
    // disappear.
    DBChart1->setPoints(kConsumption, std::move(burnt));
    DBChart1->setPoints(kLimit, std::move(limit));
}

// Name and fuel come from the current consumption row and are blank without rows, while the period
// comes from the pickers. It therefore has to run after the pickers hold the accepted dates and
// the rows have been read.
void TfmShowExpense::setTitle()
{
    vesk::StoredProc& rows = SQL->spShowExpense;
    const bool any = rows.isOpen() && !rows.isEmpty();
    const QString name = any ? rows.fieldByName(u"name").asString() : QString();
    const QString fuel = any ? rows.fieldByName(u"fuel").asString() : QString();
    DBChart1->setTitle(name + u", топливо: "_qs + fuel + u" период с "_qs + data_s->date().toString(u"dd.MM.yyyy"_qs)
                       + u"г. по "_qs + data_po->date().toString(u"dd.MM.yyyy"_qs) + u"г."_qs);
}

bool TfmShowExpense::periodSound(vesk::ui::DateEdit* changed)
{
    // Equal dates are a valid period of one day.
    if (data_s->date() <= data_po->date())
        return true;
    vesk::ui::showMessage(u"Дата начала периода не может быть позже даты его окончания!"_qs, this);
    // Putting the date back must not count as a change by the operator, or the handler would run
    // again and query for a period already shown.
    const QSignalBlocker quiet(changed);
    // With 1 to 10 March shown, a start of 15 March is refused and the picker returns to 1 March;
    // the datasets were not touched.
    changed->setDate(changed == data_s ? shownStart_ : shownEnd_);
    return false;
}

void TfmShowExpense::data_sChange()
{
    if (!periodSound(data_s))
        return;
    // Each dataset keeps the text form openForRow gave it: consumption gets the bare date,
    // temperatures the date with 00:00:00.
    SQL->spShowExpense.paramByName(u"@data_s") = startText(data_s->date(), u"dd/mm/yyyy");
    SQL->spShowExpense.requery();
    SQL->spShowTemperatures.paramByName(u"@data_s") = startText(data_s->date(), u"dd/mm/yyyy 00:00:00");
    SQL->spShowTemperatures.requery();
    // Remembered after both queries, so if one of them throws, the previous start remains the date
    // to return to.
    shownStart_ = data_s->date();
    refill();
    setTitle();
}

void TfmShowExpense::data_poChange()
{
    if (!periodSound(data_po))
        return;
    // The end bound has the same text in both datasets, so one loop serves them; the start needs
    // two different forms.
    for (vesk::StoredProc* list : {&SQL->spShowExpense, &SQL->spShowTemperatures}) {
        list->paramByName(u"@data_po") = startText(data_po->date(), u"dd/mm/yyyy 23:59:00");
        list->requery();
    }
    shownEnd_ = data_po->date();
    refill();
    setTitle();
}

void TfmShowExpense::BPrintClick()
{
    if (vesk::ui::messageBox(u"Вы действительно хотите распечатать график?"_qs, u"Печать"_qs,
                             vesk::ui::BoxIcon::Information, QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    QPrinter& printer = this->printer();
    const QPageLayout::Orientation kept = printer.pageLayout().orientation();
    printer.setPageOrientation(QPageLayout::Landscape);
    // The desktop's print dialog, with its printers and, where the system
    // has one, printing to a PDF file.
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(u"PrintDialog"_qs);
    const bool chosen = vesk::ui::showModal(dialog) == QDialog::Accepted;
    struct Restore {
        QPrinter& p;
        QPageLayout::Orientation o;
        ~Restore() { p.setPageOrientation(o); }
    } restore{printer, kept};
    if (!chosen)
        return;
    DBChart1->print(printer, QMarginsF(0.15, 0.05, 0.15, 0.09));
    vesk::ui::showMessage(u"Печать завершена."_qs, this);
}

void TfmShowExpense::BSaveClick()
{
    static QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString preset = vesk::currentDateTime().toString(u"dd-MM-yyyy-hh-mm"_qs);
    QString chosen = vesk::ui::openFileName({vesk::ui::FileRequest::Save, u"Сохранить график"_qs,
                                             QDir(folder).filePath(preset),
                                             u"Bitmap (*.bmp);;PNG (*.png)"_qs, false},
                                            this);
    if (chosen.isEmpty())
        return;
    // One extension: the one chosen when it is .bmp or .png, else .bmp.
    const QString suffix = QFileInfo(chosen).suffix().toLower();
    if (suffix != u"bmp" && suffix != u"png")
        chosen += u".bmp"_qs;
    // The question concerns the file that is written.
    if (QFileInfo::exists(chosen)
        && vesk::ui::messageBox(u"Файл «%1» уже существует. Заменить его?"_qs.arg(QFileInfo(chosen).fileName()),
                                u"Сохранить график"_qs, vesk::ui::BoxIcon::Question,
                                QMessageBox::Yes | QMessageBox::No, this)
               != QMessageBox::Yes)
        return;
    DBChart1->saveImage(chosen);
    folder = QFileInfo(chosen).absolutePath();
}
