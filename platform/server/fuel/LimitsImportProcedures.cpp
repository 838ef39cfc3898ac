// Procedures of the limits import: one imported sheet row into the
// operator's staging rows (vrem_excel) with the settlement, object and fuel
// the server finds for it, the preview, the rows it could not place, the
// names left to match, the candidates of a name, the operator's matches
// (vrem_chekExcel) and their use, and the commit of the rows as the
// season's limits.
//
// How a row is placed, within the branch it was imported for: the fuel by
// its name; the settlement by its name; the object by its identification
// code when the row has one that an object of the branch holds and the
// row's object name is that object's, else (no code, or one no object of
// the branch holds) by its name in the row's settlement, else by its name
// when one object of the branch alone bears it. A row whose code an object
// holds under another name is placed nowhere. Names are compared without
// regard to letter case and surrounding or doubled blanks.

#include "server/fuel/FuelFamilies.h"

#include "server/fuel/RowChecks.h"

namespace vesk::server::fuel {

using FT = FieldType;

namespace {

const int kSeasonMonths[12] = {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6};

QString folded(const QString& s) { return s.simplified().toCaseFolded(); }

// The codes of `sql`'s rows (code, name) by folded name, in the order the
// rows come, kept for the batch under `key` (which names the query and its
// values): the import writes none of the tables it looks in.
using NameIndex = QHash<QString, std::vector<qint64>>;

const NameIndex& namesOf(ProcedureContext& c, const QString& key, const QString& sql,
                         std::initializer_list<QVariant> binds)
{
    std::any& kept = c.kept(key);
    if (!kept.has_value()) {
        NameIndex index;
        Statement st = c.sql(sql);
        st.bindAll(binds);
        while (st.step())
            index[folded(st.text(1))].push_back(st.integer(0));
        kept = std::move(index);
    }
    return std::any_cast<const NameIndex&>(kept);
}

// The first code among those of `names` whose name folds to `name`;
// `unique` asks that no other bears it.
std::optional<qint64> findByName(const NameIndex& names, const QString& name, bool unique = false)
{
    if (name.isEmpty())
        return std::nullopt;
    const auto it = names.constFind(folded(name));
    if (it == names.cend() || (unique && it->size() > 1))
        return std::nullopt;
    return it->front();
}

// Whether branch `org` is, read once for the batch.
bool branchExists(ProcedureContext& c, qint64 org)
{
    std::any& kept = c.kept(u"org "_qs + QString::number(org));
    if (!kept.has_value())
        kept = rowExists(c, u"SELECT 1 FROM org WHERE code = ?"_qs, {org});
    return std::any_cast<bool>(kept);
}

// One sheet row (columns B to R), placed as the file's head tells. A row
// without an object name is refused (-1), as is a branch of 0 or one that
// is not.
void usp_import_excel_plan(ProcedureContext& c)
{
    const qint64 user = c.integer("@user").value_or(-1);
    const qint64 org = c.integer("@org").value_or(0);
    const QString city = c.text("@city").simplified();
    const QString storage = c.text("@storage").simplified();
    const QString number = c.text("@number").simplified();
    const QString fuel = c.text("@fuel").simplified();
    if (org <= 0 || storage.isEmpty() || !branchExists(c, org)) {
        c.setReturn(-1);
        return;
    }
    static const char* const kMonthParams[13] = {nullptr, "@mes1", "@mes2", "@mes3", "@mes4", "@mes5", "@mes6",
                                                 "@mes7", "@mes8", "@mes9", "@mes10", "@mes11", "@mes12"};
    std::vector<QVariant> months(13);
    for (int m = 1; m <= 12; ++m)
        if (const auto v = c.number(kMonthParams[m]))
            months[m] = *v;
    const auto summa = c.number("@summa");

    const QString branch = QString::number(org);
    const auto codeFuel = findByName(namesOf(c, u"fuel"_qs, u"SELECT code, name FROM fuel"_qs, {}), fuel);
    const auto codeCity = findByName(
        namesOf(c, u"city "_qs + branch, u"SELECT code, name FROM city WHERE org = ?"_qs, {org}), city);
    std::optional<qint64> codeStorage;
    // An object of the branch holds the row's code: the row is that object's
    // when its name is that object's too; a name that is another's, or none,
    // leaves the row without an object (an error row), never placed by name.
    bool codeHeld = false;
    if (!number.isEmpty()) {
        Statement st = c.sql(u"SELECT code, name FROM storage WHERE org = ? AND num = ? AND num <> ''"_qs);
        st.bindAll({org, number});
        if (st.step()) {
            codeHeld = true;
            if (folded(st.text(1)) == folded(storage))
                codeStorage = st.integer(0);
        }
    }
    if (!codeHeld && codeCity)
        codeStorage = findByName(namesOf(c, u"storage "_qs + branch + u' ' + QString::number(*codeCity),
                                         u"SELECT code, name FROM storage WHERE org = ? AND city = ?"_qs,
                                         {org, *codeCity}),
                                 storage);
    if (!codeHeld && !codeStorage)
        codeStorage = findByName(
            namesOf(c, u"storage "_qs + branch, u"SELECT code, name FROM storage WHERE org = ?"_qs, {org}), storage,
            true);

    // The sheet row: the one after the operator's last imported row.
    Statement last = c.sql(u"SELECT row_no FROM vrem_excel WHERE code_operator = ? ORDER BY indx DESC LIMIT 1"_qs);
    last.bindAll({user});
    const qint64 rowNo = last.step() ? last.integer(0) + 1 : 21;
    auto opt = [](const std::optional<qint64>& v) { return v ? QVariant(*v) : QVariant(); };
    auto textOrNull = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    c.db.run(u"INSERT INTO vrem_excel (code_operator, org, row_no, city, storage, number, fuel, summa, "
             "mes1, mes2, mes3, mes4, mes5, mes6, mes7, mes8, mes9, mes10, mes11, mes12, "
             "code_city, code_storage, code_fuel) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
             "?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23)"_qs,
             {user, org, rowNo, textOrNull(city), storage, textOrNull(number), textOrNull(fuel),
              summa ? QVariant(*summa) : QVariant(), months[1], months[2], months[3], months[4], months[5], months[6],
              months[7], months[8], months[9], months[10], months[11], months[12], opt(codeCity), opt(codeStorage),
              opt(codeFuel)});
}

// The preview: the operator's imported rows in sheet order, the settlement
// found or matched for them (else as read), the object's name and code as
// the workbook gives them (`Storage`, `number`) and the name of the object
// the row was found or matched with (`Object`, Null for none).
void usp_excel_plan(ProcedureContext& c)
{
    QString months;
    for (int m : kSeasonMonths)
        months += u", v.mes%1 AS mes%1"_qs.arg(m);
    TypeHints hints{{u"summa"_qs, FT::Float}, {u"Object"_qs, FT::Text}};
    for (int m = 1; m <= 12; ++m)
        hints.emplace_back(u"mes%1"_qs.arg(m), FT::Float);
    c.select(u"SELECT COALESCE(ci.name, v.city) AS City, v.storage AS Storage, v.number, s.name AS Object, "
             "v.fuel, v.summa"_qs + months
                 + u" FROM vrem_excel v LEFT JOIN storage s ON s.code = v.code_storage "
                   "LEFT JOIN city ci ON ci.code = v.code_city WHERE v.code_operator = ? ORDER BY v.indx"_qs,
             {c.integer("@user").value_or(-1)}, hints);
}

// The rows the server could not place: `code` the staging row, `name` the
// sheet row and what was not found, or, for a row whose code an object of
// the branch holds under another name, the name and code of the row and that
// object's name.
void usp_error_excel_plan(ProcedureContext& c)
{
    c.select(u"SELECT v.indx AS code, 'Строка ' || v.row_no || ': ' || substr("
             "CASE WHEN v.code_storage IS NULL AND held.name IS NOT NULL THEN '; объект «' || v.storage || "
             "  '» и код «' || v.number || '» не совпадают: код у объекта «' || held.name || '»' "
             "WHEN v.code_storage IS NULL THEN '; объект «' || v.storage || '»' || "
             "  CASE WHEN v.number IS NULL THEN '' ELSE ' (код «' || v.number || '»)' END || ' не найден' "
             "ELSE '' END || "
             "CASE WHEN v.code_storage IS NULL AND v.code_city IS NULL THEN "
             "  CASE WHEN v.city IS NULL THEN '; не указан нас. пункт' "
             "  ELSE '; нас. пункт «' || v.city || '» не найден' END ELSE '' END || "
             "CASE WHEN v.code_fuel IS NULL THEN "
             "  CASE WHEN v.fuel IS NULL THEN '; не указан вид топлива' "
             "  ELSE '; вид топлива «' || v.fuel || '» не найден' END ELSE '' END, 3) AS name "
             "FROM vrem_excel v LEFT JOIN storage held ON held.code = (SELECT s.code FROM storage s "
             "WHERE s.org = v.org AND s.num = v.number AND s.num <> '' LIMIT 1) "
             "WHERE v.code_operator = ? AND (v.code_storage IS NULL OR v.code_fuel IS NULL) ORDER BY v.indx"_qs,
             {c.integer("@user").value_or(-1)}, {{u"code"_qs, FT::Integer}});
}

// The imported names without an object and not matched yet, once each:
// `code` the first staging row, `code1` the name, `code2` the number.
void usp_list_excel_plan(ProcedureContext& c)
{
    c.select(u"SELECT storage || CASE WHEN number IS NULL THEN '' ELSE ' (' || number || ')' END AS f_name, "
             "MIN(indx) AS code, storage AS code1, number AS code2 FROM vrem_excel v "
             "WHERE code_operator = ?1 AND code_storage IS NULL AND NOT EXISTS (SELECT 1 FROM vrem_chekExcel m "
             "WHERE m.code_operator = ?1 AND m.name_old IS v.storage AND m.num_old IS v.number) "
             "GROUP BY storage, number ORDER BY MIN(indx)"_qs,
             {c.integer("@user").value_or(-1)}, {{u"code"_qs, FT::Integer}});
}

// The branch's objects a staging row @code may be matched with, those of
// the row's settlement first.
void usp_chek_excel(ProcedureContext& c)
{
    c.select(u"SELECT s.name || CASE WHEN s.num = '' THEN '' ELSE ' (' || s.num || ')' END || ', ' || ci.name "
             "AS f_name, s.name, s.num, s.code FROM storage s JOIN city ci ON ci.code = s.city "
             "WHERE s.org = ?2 ORDER BY (s.city IS (SELECT code_city FROM vrem_excel WHERE indx = ?1)) DESC, "
             "ci.name, s.name, s.code"_qs,
             {c.integer("@code").value_or(0), c.integer("@org").value_or(0)}, {{u"code"_qs, FT::Integer}});
}

// The operator's matches.
void usp_checked_excel(ProcedureContext& c)
{
    c.select(u"SELECT name_old || CASE WHEN num_old IS NULL THEN '' ELSE ' (' || num_old || ')' END || ' → ' || "
             "name_new || CASE WHEN COALESCE(num_new, '') = '' THEN '' ELSE ' (' || num_new || ')' END AS name, "
             "code, name_old, num_old, name_new, num_new, indx FROM vrem_chekExcel WHERE code_operator = ? "
             "ORDER BY indx"_qs,
             {c.integer("@user").value_or(-1)}, {{u"code"_qs, FT::Integer}, {u"indx"_qs, FT::Integer}});
}

// Gives each imported row without an object the object its name and
// number were matched with (an object of the branch @org), and its settlement.
void usp_post_chek_excel(ProcedureContext& c)
{
    const qint64 user = c.integer("@user").value_or(-1);
    const qint64 org = c.integer("@org").value_or(0);
    const QString matched = u"(SELECT m.storage FROM vrem_chekExcel m JOIN storage s ON s.code = m.storage "
                            "WHERE m.code_operator = ?1 AND s.org = ?2 AND m.name_old IS v.storage "
                            "AND m.num_old IS v.number ORDER BY m.indx DESC LIMIT 1)"_qs;
    c.db.run(u"UPDATE vrem_excel AS v SET code_storage = "_qs + matched
                 + u", code_city = (SELECT city FROM storage WHERE code = "_qs + matched
                 + u") WHERE v.code_operator = ?1 AND v.code_storage IS NULL AND "_qs + matched + u" IS NOT NULL"_qs,
             {user, org});
}

// Commits the operator's placed rows (object and fuel found) as limits of
// @season: the season's limits of each object named are replaced by the
// imported ones, an empty month is 0; of two rows for one object and fuel
// the lower one counts. Returns the number of limits written; refused (-1)
// for a season that is not.
void usp_save_excel(ProcedureContext& c)
{
    const qint64 season = c.integer("@season").value_or(0);
    const qint64 user = c.integer("@user").value_or(-1);
    if (!rowExists(c, u"SELECT 1 FROM season WHERE code = ?"_qs, {season})) {
        c.setReturn(-1);
        return;
    }
    const QString placed = u"FROM vrem_excel v JOIN storage s ON s.code = v.code_storage AND s.org = v.org "
                           "WHERE v.code_operator = ?2 AND v.code_fuel IS NOT NULL"_qs;
    c.db.run(u"DELETE FROM planned WHERE season = ?1 AND storage IN (SELECT v.code_storage "_qs + placed + u")"_qs,
             {season, user});
    QString cols, vals, set;
    for (int m = 1; m <= 12; ++m) {
        cols += u", mes%1"_qs.arg(m);
        vals += u", COALESCE(v.mes%1, 0)"_qs.arg(m);
        set += u"%1mes%2 = excluded.mes%2"_qs.arg(m == 1 ? u""_qs : u", "_qs).arg(m);
    }
    c.db.run(u"INSERT INTO planned (season, storage, fuel"_qs + cols + u") SELECT ?1, v.code_storage, v.code_fuel"_qs
                 + vals + u" "_qs + placed + u" ORDER BY v.indx ON CONFLICT (season, storage, fuel) DO UPDATE SET "_qs
                 + set,
             {season, user});
    Statement n = c.sql(u"SELECT COUNT(*) FROM (SELECT DISTINCT v.code_storage, v.code_fuel "_qs + placed + u")"_qs);
    n.bindAll({season, user});
    n.step();
    c.setReturn(int(n.integer(0)));
}

} // namespace

void registerLimitsImportProcedures(ProcedureTable& t)
{
    std::vector<ParamDecl> row{in("@city", FT::Text, 250), in("@storage", FT::Text, 250), in("@number", FT::Text, 250),
                               in("@fuel", FT::Text, 250), in("@summa", FT::Float)};
    for (int m : kSeasonMonths)
        row.push_back(in(QByteArray("@mes" + QByteArray::number(m)).constData(), FT::Float));
    row.push_back(in("@user", FT::Integer));
    row.push_back(in("@org", FT::Integer));
    t.add({
        {u"usp_import_excel_plan"_qs, row, Access::Write, usp_import_excel_plan},
        {u"usp_excel_plan"_qs, {in("@user", FT::Integer)}, Access::Read, usp_excel_plan},
        {u"usp_error_excel_plan"_qs, {in("@user", FT::Integer)}, Access::Read, usp_error_excel_plan},
        {u"usp_list_excel_plan"_qs, {in("@user", FT::Integer)}, Access::Read, usp_list_excel_plan},
        {u"usp_chek_excel"_qs, {in("@code", FT::Integer), in("@org", FT::Integer)}, Access::Read, usp_chek_excel},
        {u"usp_checked_excel"_qs, {in("@user", FT::Integer)}, Access::Read, usp_checked_excel},
        {u"usp_post_chek_excel"_qs, {in("@user", FT::Integer), in("@org", FT::Integer)}, Access::Write,
         usp_post_chek_excel},
        {u"usp_save_excel"_qs, {in("@season", FT::Integer), in("@user", FT::Integer)}, Access::Write,
         usp_save_excel},
    });
}

} // namespace vesk::server::fuel
