// The cell maps of the six waybill forms, in the order of their writes.
// The templates (templates/List*.json) place their labels, lines and boxes
// around exactly these cells.

#include "waybills/WaybillPrint.h"

namespace vesk::waybills {

namespace {

// Each write starts as unconditional; the if... helpers below add the condition afterwards.
CellWrite make(QString cell, Rule rule, QStringList fields, QString pattern = {})
{
    return {std::move(cell), rule, std::move(fields), std::move(pattern), When::Always, QString()};
}
CellWrite plain(const char* cell, const char* field) { return make(QString::fromLatin1(cell), Rule::Plain, {QString::fromLatin1(field)}); }
CellWrite date(const char* cell, const char* field, const char* pattern)
{
    return make(QString::fromLatin1(cell), Rule::Date, {QString::fromLatin1(field)}, QString::fromLatin1(pattern));
}
CellWrite fuelCell(const QString& cell, const char* separator)
{
    // The order is fixed: the FuelCell rule takes the fuel's name from field 0 and the amount from
    // field 1. The separator travels in the pattern slot, which this rule does not use for a date.
    return make(cell, Rule::FuelCell, {u"fuel"_qs, u"vidano"_qs}, QString::fromLatin1(separator));
}
CellWrite hourSum(const char* cell, QStringList fields) { return make(QString::fromLatin1(cell), Rule::HourSum, std::move(fields)); }
CellWrite when(CellWrite w, When condition, const QString& field)
{
    // A write holds one condition, so wrapping it a second time replaces the first. A trailer
    // write passed through forTask, for example, would lose its pricep test for tasks 2 to 14.
    w.when = condition;
    w.condition = field;
    return w;
}
CellWrite ifNonZero(CellWrite w, const char* field) { return when(std::move(w), When::NonZero, QString::fromLatin1(field)); }
CellWrite ifZero(CellWrite w, const char* field) { return when(std::move(w), When::Zero, QString::fromLatin1(field)); }
// The one field pricep decides for each trailer cell; the model and numbers themselves may be Null
// and then just empty their cells.
CellWrite ifTrailer(CellWrite w) { return when(std::move(w), When::NotNull, u"pricep"_qs); }

QString n(int i) { return QString::number(i); }
// Task 1's fields carry no number: StreetA, StreetA2 ... StreetA14.
QString street(const char* stem, int task) { return QString::fromLatin1(stem) + (task == 1 ? QString() : n(task)); }
// Task 1 is always written; tasks 2 to 14 when their route is set.
CellWrite forTask(CellWrite w, int task)
{
    // Task 3 is tested by code_marshrut3. With 0 there its cells keep what the template has; a
    // Null counts as set, as with any NonZero condition.
    return task == 1 ? w : when(std::move(w), When::NonZero, u"code_marshrut"_qs + n(task));
}
CellWrite at(const QString& column, int row, Rule rule, QStringList fields)
{
    return make(column + n(row), rule, std::move(fields));
}

// The task rows of the front sides: kind of activity, points A and B,
// cargo, trips, distance, tonnes in the given columns, task n in row
// first + n - 1.
void frontTasks(std::vector<CellWrite>& out, int first, int tasks, const QStringList& columns)
{
    for (int t = 1; t <= tasks; ++t) {
        const int row = first + t - 1;
        // The position in this list ties a field to its column, so `columns` must name seven
        // columns in this order. Only the street fields drop the number for task 1: its others are
        // gruz1, ez1, km1 and tn1. The activity is the same vid_deyat in every row.
        const QStringList fields{u"vid_deyat"_qs, street("StreetA", t), street("StreetB", t),
                                 u"gruz"_qs + n(t), u"ez"_qs + n(t), u"km"_qs + n(t), u"tn"_qs + n(t)};
        for (int c = 0; c < columns.size(); ++c)
            out.push_back(forTask(at(columns[c], row, Rule::Plain, {fields[c]}), t));
    }
}

// Both variants share one sequence; the main window's adds the second fuel and the spid fallback
// at their places in it. The departure in AE30 is unconditional, so viezdGraf must hold a date,
// while vozrGraf is needed only when spid_posle differs from 0.
CellMap listAuto(PrintVariant variant)
{
    const bool main = variant == PrintVariant::MainWindow;
    std::vector<CellWrite> s{
        date("AD5", "data", "dd"), date("AI5", "data", "mmmm"), date("AU5", "data", "yyyy"),
        plain("R8", "org"), plain("V10", "marka"), plain("AI11", "gos_num"), plain("BP11", "inv_num"),
        plain("M12", "fio"), plain("S14", "prava"), plain("Q20", "vid_deyat"), plain("A22", "org"),
        plain("BU19", "spid_do"), plain("A27", "zadanie"), date("AE30", "viezdGraf", "HH:mm"),
        ifNonZero(date("AG35", "vozrGraf", "HH:mm"), "spid_posle"), plain("BF29", "fuel"),
    };
    if (main)
        s.push_back(ifNonZero(plain("BF30", "fuel2"), "code_fuel2"));
    s.push_back(ifNonZero(plain("BT45", "spid_posle"), "spid_posle"));
    // Pairs with the write just above: BT45 gets spid_posle, or spid while spid_posle is 0. In the
    // journal's variant the cell then keeps the template's content.
    if (main)
        s.push_back(ifZero(plain("BT45", "spid"), "spid_posle"));
    s.push_back(ifNonZero(plain("BT34", "vidano"), "vidano"));
    if (main)
        s.push_back(ifNonZero(plain("CA34", "vidano2"), "vidano2"));
    s.push_back(plain("BT37", "ost_do"));
    if (main)
        s.push_back(ifNonZero(plain("CA37", "ost_do2"), "ost_do2"));
    s.push_back(ifNonZero(plain("BT38", "ost_posle"), "ost_posle"));
    if (main)
        s.push_back(ifNonZero(plain("CA38", "ost_posle2"), "ost_posle2"));
    s.push_back(plain("BT39", "norma"));
    return {s};
}

// "Форма 4-С", front (ListGruz and ListGruzWatermark alike) and back.
CellMap listGruz(PrintVariant variant)
{
    const bool main = variant == PrintVariant::MainWindow;
    // The actual times carry the year in the main window's print and leave it out in the
    // journal's.
    const char* fact = main ? "dd.mm.yyyy HH:nn" : "dd.mm HH:nn";
    std::vector<CellWrite> front{
        date("BG5", "data", "dd"), date("BP5", "data", "mmmm"), date("CL5", "data", "yyyy"),
        plain("Q6", "org"), plain("Q13", "marka"), plain("AB14", "gos_num"), plain("CI14", "inv_num"),
        plain("I15", "fio"), plain("P17", "prava"),
        ifTrailer(plain("I21", "pricep_model")), ifTrailer(plain("AR21", "pricepGosNum")),
        ifTrailer(plain("CI21", "pricepNum")),
    };
    // Tasks 1 to 14 take rows 37 to 50, so task 3's cargo, for example, is gruz3 in DP39.
    frontTasks(front, 37, 14, {u"A"_qs, u"AT"_qs, u"CE"_qs, u"DP"_qs, u"FB"_qs, u"FL"_qs, u"FV"_qs});
    front.push_back(fuelCell(main ? u"N52"_qs : u"N48"_qs, " "));
    // The planned departure is spread over four cells, one pattern each. An empty viezdGraf
    // therefore stops the print at the first of them, DM14.
    for (const CellWrite& w : {date("DM14", "viezdGraf", "dd"), date("DT14", "viezdGraf", "mm"),
                               date("EA14", "viezdGraf", "HH"), date("EH14", "viezdGraf", "nn"),
                               plain("EV14", "spid_do")})
        front.push_back(w);
    // The main window's print needs viezdFakt filled in every case; the journal's asks for it only
    // when spid_posle differs from 0.
    front.push_back(main ? date("FH14", "viezdFakt", fact) : ifNonZero(date("FH14", "viezdFakt", fact), "spid_posle"));
    for (const CellWrite& w : {date("DM15", "vozrGraf", "dd"), date("DT15", "vozrGraf", "mm"),
                               date("EA15", "vozrGraf", "HH"), date("EH15", "vozrGraf", "nn")})
        front.push_back(w);
    // The two variants write the return in a different order, and only the main window's puts spid
    // into EV15 while spid_posle is 0.
    if (main) {
        front.push_back(ifNonZero(plain("EV15", "spid_posle"), "spid_posle"));
        front.push_back(ifZero(plain("EV15", "spid"), "spid_posle"));
        front.push_back(ifNonZero(date("FH15", "vozrFakt", fact), "spid_posle"));
    } else {
        front.push_back(ifNonZero(date("FH15", "vozrFakt", fact), "spid_posle"));
        front.push_back(ifNonZero(plain("EV15", "spid_posle"), "spid_posle"));
    }
    front.push_back(plain("CX24", "fuel"));
    front.push_back(plain("DO24", "vidano"));
    front.push_back(plain("DX24", "ost_do"));
    front.push_back(ifNonZero(plain("EG24", "ost_posle"), "ost_posle"));
    // The second fuel repeats the columns of row 24 two rows lower. Each cell has its own
    // condition, so a zero amount leaves that cell to the template without affecting its
    // neighbours.
    if (main) {
        front.push_back(ifNonZero(plain("CX26", "fuel2"), "code_fuel2"));
        front.push_back(ifNonZero(plain("DO26", "vidano2"), "vidano2"));
        front.push_back(ifNonZero(plain("DX26", "ost_do2"), "ost_do2"));
        front.push_back(ifNonZero(plain("EG26", "ost_posle2"), "ost_posle2"));
    }
    front.push_back(plain("EZ24", "norma"));
    front.push_back(ifNonZero(plain("FK24", "special_work"), "special_work"));
    front.push_back(ifNonZero(plain("FW24", "dvig"), "dvig"));

    std::vector<CellWrite> back;
    // Task 1 goes to A7 and task 14 to A20, each as one "A - B" line; a Null in either point
    // empties the whole line.
    for (int t = 1; t <= 14; ++t)
        back.push_back(forTask(at(u"A"_qs, 6 + t, Rule::RouteLine, {street("StreetA", t), street("StreetB", t)}), t));
    return {front, back};
}

// "Форма 4-П" and the customer's coupons (main window only).
CellMap listGruz4p()
{
    // No variant is taken, because waybillForm gives this form to the main window only. It has
    // room for two tasks, in rows 32 and 33, and the second depends on code_marshrut2; tasks 3 to
    // 14 are not printed here. The actual departure in FJ13 is required, the actual return in FJ14
    // only when spid_posle differs from 0.
    std::vector<CellWrite> s{
        date("BN5", "data", "dd"), date("BW5", "data", "mmmm"), date("CS5", "data", "yyyy"),
        plain("Q6", "org"), plain("P12", "marka"), plain("Z13", "gos_num"), plain("CF13", "inv_num"),
        plain("I14", "fio"), plain("O16", "prava"),
        ifTrailer(plain("I21", "pricep_model")), ifTrailer(plain("AR21", "pricepGosNum")),
        ifTrailer(plain("CI21", "pricepNum")),
        plain("A32", "vid_deyat"), plain("CF32", "ez1"),
        ifNonZero(plain("A33", "vid_deyat"), "code_marshrut2"), ifNonZero(plain("CF33", "ez2"), "code_marshrut2"),
        fuelCell(u"Y35"_qs, " "),
        date("DI13", "viezdGraf", "dd"), date("DQ13", "viezdGraf", "mm"), date("DY13", "viezdGraf", "HH"),
        date("EG13", "viezdGraf", "nn"), plain("EX13", "spid_do"), date("FJ13", "viezdFakt", "dd.mm.yyyy HH:nn"),
        date("DI14", "vozrGraf", "dd"), date("DQ14", "vozrGraf", "mm"), date("DY14", "vozrGraf", "HH"),
        date("EG14", "vozrGraf", "nn"),
        ifNonZero(plain("EX14", "spid_posle"), "spid_posle"), ifZero(plain("EX14", "spid"), "spid_posle"),
        ifNonZero(date("FJ14", "vozrFakt", "dd.mm.yyyy HH:nn"), "spid_posle"),
        plain("CS24", "fuel"), plain("DM24", "vidano"), plain("DW24", "ost_do"),
        ifNonZero(plain("EF24", "ost_posle"), "ost_posle"),
        ifNonZero(plain("CS26", "fuel2"), "code_fuel2"), ifNonZero(plain("DM26", "vidano2"), "vidano2"),
        ifNonZero(plain("DW26", "ost_do2"), "ost_do2"), ifNonZero(plain("EF26", "ost_posle2"), "ost_posle2"),
        plain("EW24", "norma"), ifNonZero(plain("FI24", "special_work"), "special_work"),
        ifNonZero(plain("FX24", "dvig"), "dvig"),
    };
    // The second sheet carries the same five fields twice, once in columns P, V and BO and once in
    // DH, DN and FG. A field added to one coupon has to be added to the other too.
    std::vector<CellWrite> coupons{
        plain("P36", "org"), plain("V38", "marka"), plain("BO38", "gos_num"),
        ifTrailer(plain("V39", "pricep_model")), ifTrailer(plain("BO39", "pricepGosNum")),
        plain("DH36", "org"), plain("DN38", "marka"), plain("FG38", "gos_num"),
        ifTrailer(plain("DN39", "pricep_model")), ifTrailer(plain("FG39", "pricepGosNum")),
    };
    return {s, coupons};
}

// The variants differ only in the pattern of the two actual times.
CellMap listTrakt(PrintVariant variant)
{
    const char* fact = variant == PrintVariant::MainWindow ? "dd.mm.yyyy HH:nn" : "dd.mm HH:nn";
    std::vector<CellWrite> front{
        date("DE9", "data", "dd"), date("DQ9", "data", "mmmm"), date("EG9", "data", "yyyy"),
        date("DE16", "data", "dd"), date("DR16", "data", "mmmm"), date("EH16", "data", "yyyy"),
        date("BZ7", "data", "mm"), date("CI7", "data", "yyyy"),
        plain("M8", "org"), plain("L10", "fio"), plain("O12", "marka"), plain("BZ12", "gos_num"),
        plain("BZ13", "inv_num"),
        ifTrailer(plain("I14", "pricep_model")), ifTrailer(plain("BZ14", "pricepGosNum")),
        ifTrailer(plain("BZ15", "pricepNum")),
        plain("AB21", "zadanie"),
    };
    // The columns follow the field order of frontTasks, not their order on the sheet: the distance
    // goes to BI, to the left of the cargo in BT. Sorting this list would put values under the
    // wrong headings.
    frontTasks(front, 25, 14, {u"A"_qs, u"U"_qs, u"AO"_qs, u"BT"_qs, u"CR"_qs, u"BI"_qs, u"DL"_qs});
    // Both actual times are unconditional here, so this form cannot be printed until viezdFakt and
    // vozrFakt are filled, even while spid_posle is 0.
    front.push_back(date("AA43", "viezdFakt", fact));
    front.push_back(date("CC43", "vozrFakt", fact));
    front.push_back(plain("ER25", "ost_do"));
    front.push_back(plain("ER26", "vidano"));
    front.push_back(ifNonZero(plain("ER27", "ost_posle"), "ost_posle"));

    // The two points have a cell each, so a Null in one leaves the other printed, unlike the
    // joined line on the back of ListGruz.
    std::vector<CellWrite> back;
    for (int t = 1; t <= 14; ++t) {
        const int row = 6 + t;
        back.push_back(forTask(at(u"A"_qs, row, Rule::Plain, {street("StreetA", t)}), t));
        back.push_back(forTask(at(u"M"_qs, row, Rule::Plain, {street("StreetB", t)}), t));
        back.push_back(forTask(at(u"Y"_qs, row, Rule::Plain, {u"gruz"_qs + n(t)}), t));
    }
    return {front, back};
}

CellMap listBus()
{
    std::vector<CellWrite> s{
        date("AL5", "data", "dd"), make(u"AT5"_qs, Rule::MonthInDate, {u"data"_qs}), date("BK5", "data", "yyyy"),
        plain("O6", "org"), plain("BM6", "marka"), plain("CA7", "gos_num"), plain("DB7", "inv_num"),
        plain("BH14", "fio"), plain("CS14", "prava"), plain("CG19", "zadanie"), plain("BH25", "org"),
        plain("CW25", "zadanie"), plain("FD10", "ost_do"), fuelCell(u"FD12"_qs, " - "),
        ifNonZero(plain("FD15", "ost_posle"), "ost_posle"), plain("FD20", "norma"),
    };
    // Each hour row twice, in FC and FW; the sums stand above what they add.
    const auto twice = [&s](int row, const CellWrite& w) {
        for (const char* column : {"FC", "FW"}) {
            CellWrite c = w;
            c.cell = QString::fromLatin1(column) + n(row);
            s.push_back(c);
        }
    };
    const auto hours = [&](int row, const char* field) { twice(row, ifNonZero(plain("", field), field)); };
    twice(34, hourSum("", {u"Lin"_qs, u"Zak1"_qs}));
    hours(36, "Lin");
    hours(38, "Zak1");
    hours(39, "Prost");
    hours(40, "PlanRez");
    hours(42, "ProstPoZak");
    hours(43, "Rem");
    hours(44, "Drug");
    twice(45, hourSum("", {u"Marsh1"_qs, u"Marsh2"_qs, u"Zak2"_qs, u"Noch"_qs, u"NolProb"_qs, u"Rab"_qs, u"Reys"_qs}));
    twice(46, hourSum("", {u"Marsh1"_qs, u"Marsh2"_qs, u"Zak2"_qs}));
    hours(47, "Marsh1");
    hours(48, "Marsh2");
    hours(49, "Zak2");
    hours(50, "Noch");
    hours(51, "NolProb");
    hours(52, "Rab");
    hours(53, "Reys");
    return {s};
}

} // namespace

const CellMap& cellMap(WaybillForm form, PrintVariant variant)
{
    // The maps are built once, on the first call, and live until the program ends, so the returned
    // reference stays valid for the caller.
    static const CellMap none;
    static const CellMap autoMain = listAuto(PrintVariant::MainWindow), autoJournal = listAuto(PrintVariant::Journal);
    static const CellMap gruzMain = listGruz(PrintVariant::MainWindow), gruzJournal = listGruz(PrintVariant::Journal);
    static const CellMap gruz4p = listGruz4p();
    static const CellMap traktMain = listTrakt(PrintVariant::MainWindow), traktJournal = listTrakt(PrintVariant::Journal);
    static const CellMap bus = listBus();
    const bool main = variant == PrintVariant::MainWindow;
    switch (form) {
    case WaybillForm::ListAuto: return main ? autoMain : autoJournal;
    case WaybillForm::ListGruz:
    // The form with the mark shares the map of the one without; the difference lies in the
    // template alone.
    case WaybillForm::ListGruzWatermark: return main ? gruzMain : gruzJournal;
    case WaybillForm::ListGruz4p: return gruz4p;
    case WaybillForm::ListTrakt: return main ? traktMain : traktJournal;
    case WaybillForm::ListBus: return bus;
    case WaybillForm::None: break;
    }
    return none;
}

} // namespace vesk::waybills
