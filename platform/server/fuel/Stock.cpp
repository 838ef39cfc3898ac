#include "server/fuel/Stock.h"

#include <QStringList>
#include <cmath>

namespace vesk::server::fuel {

const QString& stockColumns()
{
    static const QString columns = QStringLiteral(R"sql(
        (SELECT TOTAL(c.value) FROM coming c
          WHERE c.storage_in = p.storage AND c.fuel = p.fuel AND c.data < :ds)
      - (SELECT TOTAL(c.value) FROM coming c
          WHERE c.storage_out = p.storage AND c.fuel = p.fuel AND c.storage_in <> p.storage AND c.data < :ds)
      - (SELECT TOTAL(e.value) FROM expense e
          WHERE e.storage = p.storage AND e.fuel = p.fuel AND e.data < :ds)
      + (SELECT TOTAL(CASE r.type WHEN 3 THEN -r.value ELSE r.value END) FROM correction r
          WHERE r.storage = p.storage AND r.fuel = p.fuel AND r.data < :ds) AS stock_before,
        (SELECT TOTAL(c.value) FROM coming c LEFT JOIN storage so ON so.code = c.storage_out
          WHERE c.storage_in = p.storage AND c.fuel = p.fuel AND c.data >= :ds AND c.data <= :dpo
            AND (c.storage_out IS NULL OR c.storage_out = c.storage_in OR so.type = 2)) AS stock_delivered,
        (SELECT TOTAL(c.value) FROM coming c JOIN storage so ON so.code = c.storage_out
          WHERE c.storage_in = p.storage AND c.fuel = p.fuel AND c.data >= :ds AND c.data <= :dpo
            AND c.storage_out <> c.storage_in AND so.type <> 2)
      - (SELECT TOTAL(c.value) FROM coming c
          WHERE c.storage_out = p.storage AND c.fuel = p.fuel AND c.storage_in <> p.storage
            AND c.data >= :ds AND c.data <= :dpo) AS stock_transferred,
        (SELECT TOTAL(e.value) FROM expense e
          WHERE e.storage = p.storage AND e.fuel = p.fuel AND e.data >= :ds AND e.data <= :dpo) AS stock_consumed,
        (SELECT TOTAL(CASE WHEN r.type = 1 THEN r.value ELSE 0 END) || ' '
             || TOTAL(CASE WHEN r.type = 2 THEN r.value ELSE 0 END) || ' '
             || TOTAL(CASE WHEN r.type = 3 THEN r.value ELSE 0 END) || ' '
             || TOTAL(CASE WHEN r.type = 4 THEN r.value ELSE 0 END)
           FROM correction r
          WHERE r.storage = p.storage AND r.fuel = p.fuel AND r.data >= :ds AND r.data <= :dpo) AS stock_corrections
)sql");
    return columns;
}

double round3(double v) { return std::round(v * 1000.0) / 1000.0; }

Stock readStock(const Statement& st, int first)
{
    // Corrections of the period by the component they correct: opening
    // stock, deliveries, consumption, transfers.
    const QStringList corrections = st.text(first + 4).split(u' ');
    auto correction = [&](int i) { return corrections.value(i).toDouble(); };
    Stock s;
    s.saldoN = round3(st.real(first) + correction(0));
    s.nach = round3(st.real(first + 1) + correction(1));
    s.perem = round3(st.real(first + 2) + correction(3));
    s.post = round3(st.real(first + 3) + correction(2));
    s.saldoK = round3(s.saldoN + s.nach + s.perem - s.post);
    return s;
}

} // namespace vesk::server::fuel
