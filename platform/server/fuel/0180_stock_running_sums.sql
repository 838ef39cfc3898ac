-- The monthly stock snapshots also carry the running sums of their month
-- sums: per object, fuel and month, upto_X is the sum of X over that month
-- and every earlier month of the object and fuel (X: delivered, moved_in,
-- moved_out, consumed, corr1..4). So a period of several months reads two
-- rows per object and fuel, that of its last month and that of the month
-- before its first, and sums nothing (see Stock.h). The same triggers keep
-- them, in the same transaction: an entry adds its amount to its month's
-- running sums and to every later month's, as it does to their closing
-- stock; a change of an object's kind to or from warehouse moves the
-- running sums of its movements out along with the month sums.
ALTER TABLE stock_month ADD COLUMN upto_delivered REAL NOT NULL DEFAULT 0;
ALTER TABLE stock_month ADD COLUMN upto_moved_in REAL NOT NULL DEFAULT 0;
ALTER TABLE stock_month ADD COLUMN upto_moved_out REAL NOT NULL DEFAULT 0;
ALTER TABLE stock_month ADD COLUMN upto_consumed REAL NOT NULL DEFAULT 0;
ALTER TABLE stock_month ADD COLUMN upto_corr1 REAL NOT NULL DEFAULT 0;
ALTER TABLE stock_month ADD COLUMN upto_corr2 REAL NOT NULL DEFAULT 0;
ALTER TABLE stock_month ADD COLUMN upto_corr3 REAL NOT NULL DEFAULT 0;
ALTER TABLE stock_month ADD COLUMN upto_corr4 REAL NOT NULL DEFAULT 0;

DROP TRIGGER stock_change_apply;

-- A month that had no row starts from the closing stock and running sums of
-- the latest month before it.
CREATE TRIGGER stock_change_apply INSTEAD OF INSERT ON stock_change
BEGIN
    INSERT INTO stock_month (storage, fuel, month, closing, upto_delivered, upto_moved_in, upto_moved_out,
                             upto_consumed, upto_corr1, upto_corr2, upto_corr3, upto_corr4)
    SELECT NEW.storage, NEW.fuel, substr(NEW.data, 1, 7), COALESCE(b.closing, 0), COALESCE(b.upto_delivered, 0),
           COALESCE(b.upto_moved_in, 0), COALESCE(b.upto_moved_out, 0), COALESCE(b.upto_consumed, 0),
           COALESCE(b.upto_corr1, 0), COALESCE(b.upto_corr2, 0), COALESCE(b.upto_corr3, 0), COALESCE(b.upto_corr4, 0)
      FROM (SELECT 1) LEFT JOIN (SELECT m.closing, m.upto_delivered, m.upto_moved_in, m.upto_moved_out, m.upto_consumed,
                                        m.upto_corr1, m.upto_corr2, m.upto_corr3, m.upto_corr4
                                   FROM stock_month m
                                  WHERE m.storage = NEW.storage AND m.fuel = NEW.fuel
                                    AND m.month < substr(NEW.data, 1, 7)
                                  ORDER BY m.month DESC LIMIT 1) b
     WHERE NOT EXISTS (SELECT 1 FROM stock_month m
                        WHERE m.storage = NEW.storage AND m.fuel = NEW.fuel AND m.month = substr(NEW.data, 1, 7));
    UPDATE stock_month SET delivered = delivered + NEW.delivered, moved_in = moved_in + NEW.moved_in,
                           moved_out = moved_out + NEW.moved_out, consumed = consumed + NEW.consumed,
                           corr1 = corr1 + NEW.corr1, corr2 = corr2 + NEW.corr2,
                           corr3 = corr3 + NEW.corr3, corr4 = corr4 + NEW.corr4
     WHERE storage = NEW.storage AND fuel = NEW.fuel AND month = substr(NEW.data, 1, 7);
    UPDATE stock_month SET closing = closing + NEW.delta,
                           upto_delivered = upto_delivered + NEW.delivered, upto_moved_in = upto_moved_in + NEW.moved_in,
                           upto_moved_out = upto_moved_out + NEW.moved_out, upto_consumed = upto_consumed + NEW.consumed,
                           upto_corr1 = upto_corr1 + NEW.corr1, upto_corr2 = upto_corr2 + NEW.corr2,
                           upto_corr3 = upto_corr3 + NEW.corr3, upto_corr4 = upto_corr4 + NEW.corr4
     WHERE (NEW.delta <> 0 OR NEW.delivered <> 0 OR NEW.moved_in <> 0 OR NEW.moved_out <> 0 OR NEW.consumed <> 0
            OR NEW.corr1 <> 0 OR NEW.corr2 <> 0 OR NEW.corr3 <> 0 OR NEW.corr4 <> 0)
       AND storage = NEW.storage AND fuel = NEW.fuel AND month >= substr(NEW.data, 1, 7);
END;

DROP TRIGGER storage_type_stock;

CREATE TRIGGER storage_type_stock AFTER UPDATE OF type ON storage
WHEN (OLD.type = 2) IS NOT (NEW.type = 2)
BEGIN
    UPDATE stock_month
       SET delivered = delivered + x.amount, moved_in = moved_in - x.amount
      FROM (SELECT c.storage_in, c.fuel, substr(c.data, 1, 7) AS month,
                   CASE WHEN NEW.type = 2 THEN 1 ELSE -1 END * TOTAL(c.value) AS amount
              FROM coming c
             WHERE c.storage_out = NEW.code AND c.storage_in <> NEW.code
             GROUP BY c.storage_in, c.fuel, substr(c.data, 1, 7)) x
     WHERE stock_month.storage = x.storage_in AND stock_month.fuel = x.fuel AND stock_month.month = x.month;
    UPDATE stock_month
       SET upto_delivered = upto_delivered + y.amount, upto_moved_in = upto_moved_in - y.amount
      FROM (SELECT m.storage, m.fuel, m.month, CASE WHEN NEW.type = 2 THEN 1 ELSE -1 END * TOTAL(c.value) AS amount
              FROM coming c
              JOIN stock_month m ON m.storage = c.storage_in AND m.fuel = c.fuel AND m.month >= substr(c.data, 1, 7)
             WHERE c.storage_out = NEW.code AND c.storage_in <> NEW.code
             GROUP BY m.storage, m.fuel, m.month) y
     WHERE stock_month.storage = y.storage AND stock_month.fuel = y.fuel AND stock_month.month = y.month;
END;

-- The running sums of the rows a catalogue already holds.
UPDATE stock_month
   SET upto_delivered = x.delivered, upto_moved_in = x.moved_in, upto_moved_out = x.moved_out,
       upto_consumed = x.consumed, upto_corr1 = x.corr1, upto_corr2 = x.corr2, upto_corr3 = x.corr3,
       upto_corr4 = x.corr4
  FROM (SELECT storage, fuel, month, SUM(delivered) OVER w AS delivered, SUM(moved_in) OVER w AS moved_in,
               SUM(moved_out) OVER w AS moved_out, SUM(consumed) OVER w AS consumed, SUM(corr1) OVER w AS corr1,
               SUM(corr2) OVER w AS corr2, SUM(corr3) OVER w AS corr3, SUM(corr4) OVER w AS corr4
          FROM stock_month
        WINDOW w AS (PARTITION BY storage, fuel ORDER BY month ROWS UNBOUNDED PRECEDING)) x
 WHERE stock_month.storage = x.storage AND stock_month.fuel = x.fuel AND stock_month.month = x.month;

-- A month's rows of every object and fuel side by side, with all the
-- overview reads of them: the rows of one month, or of a period's last
-- month and the month before its first, are one short range however many
-- months of history the catalogue holds.
CREATE INDEX stock_month_by_month ON stock_month (month, storage, fuel, closing, delivered, moved_in, moved_out,
    consumed, corr1, corr2, corr3, corr4, last_data, last_value, upto_delivered, upto_moved_in, upto_moved_out,
    upto_consumed, upto_corr1, upto_corr2, upto_corr3, upto_corr4);
