-- The monthly stock snapshots also carry each month's own sums of the
-- figures the overview shows, so that a period's whole months are read from
-- the snapshots and only the entries at its edges are summed (see Stock.h).
-- Per object, fuel and month, over the entries dated in that month:
--   delivered  movements in whose source is empty, the object itself or a
--              warehouse
--   moved_in   movements in from another object that is not a warehouse
--   moved_out  movements out to another object
--   consumed   consumption
--   corr1..4   corrections of the opening stock, deliveries, consumption,
--              transfers (as entered, signed)
--   last_data, last_value  the month's latest consumption entry
-- so that the month's change of stock (closing less the closing before) is
-- delivered + moved_in - moved_out - consumed + corr1 + corr2 - corr3 + corr4.
-- The same triggers keep them, in the same transaction, and a change of an
-- object's kind to or from warehouse moves its movements out between the
-- destination's delivered and moved_in.
ALTER TABLE stock_month ADD COLUMN delivered REAL NOT NULL DEFAULT 0;
ALTER TABLE stock_month ADD COLUMN moved_in REAL NOT NULL DEFAULT 0;
ALTER TABLE stock_month ADD COLUMN moved_out REAL NOT NULL DEFAULT 0;
ALTER TABLE stock_month ADD COLUMN consumed REAL NOT NULL DEFAULT 0;
ALTER TABLE stock_month ADD COLUMN corr1 REAL NOT NULL DEFAULT 0;
ALTER TABLE stock_month ADD COLUMN corr2 REAL NOT NULL DEFAULT 0;
ALTER TABLE stock_month ADD COLUMN corr3 REAL NOT NULL DEFAULT 0;
ALTER TABLE stock_month ADD COLUMN corr4 REAL NOT NULL DEFAULT 0;
-- The month's latest consumption entry (its day and quantity), empty when
-- the month has none.
ALTER TABLE stock_month ADD COLUMN last_data TEXT;
ALTER TABLE stock_month ADD COLUMN last_value REAL;

DROP TRIGGER coming_stock_insert;
DROP TRIGGER coming_stock_delete;
DROP TRIGGER coming_stock_update;
DROP TRIGGER expense_stock_insert;
DROP TRIGGER expense_stock_delete;
DROP TRIGGER expense_stock_update;
DROP TRIGGER correction_stock_insert;
DROP TRIGGER correction_stock_delete;
DROP TRIGGER correction_stock_update;
DROP TRIGGER stock_change_apply;
DROP VIEW stock_change;

-- One change of an object's stock by `delta` on the day `data`, with its
-- share of the month's sums (`sign` 1 adds an entry, -1 takes it back);
-- inserting into this view applies it to the snapshots.
CREATE VIEW stock_change AS
    SELECT storage, fuel, month AS data, closing AS delta, delivered, moved_in, moved_out, consumed,
           corr1, corr2, corr3, corr4
    FROM stock_month WHERE 0;

CREATE TRIGGER stock_change_apply INSTEAD OF INSERT ON stock_change
BEGIN
    INSERT INTO stock_month (storage, fuel, month, closing)
    SELECT NEW.storage, NEW.fuel, substr(NEW.data, 1, 7),
           COALESCE((SELECT m.closing FROM stock_month m
                      WHERE m.storage = NEW.storage AND m.fuel = NEW.fuel AND m.month < substr(NEW.data, 1, 7)
                      ORDER BY m.month DESC LIMIT 1), 0)
    WHERE NOT EXISTS (SELECT 1 FROM stock_month m
                       WHERE m.storage = NEW.storage AND m.fuel = NEW.fuel AND m.month = substr(NEW.data, 1, 7));
    UPDATE stock_month SET delivered = delivered + NEW.delivered, moved_in = moved_in + NEW.moved_in,
                           moved_out = moved_out + NEW.moved_out, consumed = consumed + NEW.consumed,
                           corr1 = corr1 + NEW.corr1, corr2 = corr2 + NEW.corr2,
                           corr3 = corr3 + NEW.corr3, corr4 = corr4 + NEW.corr4
     WHERE storage = NEW.storage AND fuel = NEW.fuel AND month = substr(NEW.data, 1, 7);
    UPDATE stock_month SET closing = closing + NEW.delta
     WHERE NEW.delta <> 0 AND storage = NEW.storage AND fuel = NEW.fuel AND month >= substr(NEW.data, 1, 7);
END;

-- A movement for its destination, `sign` 1 added or -1 taken back: a
-- delivery when the source is empty, the destination itself or a warehouse,
-- else a transfer in.
CREATE VIEW coming_change AS
    SELECT storage_out, storage_in, fuel, data, value, 1 AS sign FROM coming WHERE 0;

CREATE TRIGGER coming_change_apply INSTEAD OF INSERT ON coming_change
BEGIN
    INSERT INTO stock_change
    SELECT NEW.storage_in, NEW.fuel, NEW.data, NEW.sign * NEW.value,
           CASE WHEN x.delivery THEN NEW.sign * NEW.value ELSE 0 END,
           CASE WHEN x.delivery OR NOT x.known THEN 0 ELSE NEW.sign * NEW.value END, 0, 0, 0, 0, 0, 0
    FROM (SELECT NEW.storage_out IS NULL OR NEW.storage_out = NEW.storage_in
                 OR (SELECT so.type FROM storage so WHERE so.code = NEW.storage_out) = 2 AS delivery,
                 EXISTS (SELECT 1 FROM storage so WHERE so.code = NEW.storage_out) AS known) x;
    INSERT INTO stock_change
    SELECT NEW.storage_out, NEW.fuel, NEW.data, -NEW.sign * NEW.value, 0, 0, NEW.sign * NEW.value, 0, 0, 0, 0, 0
     WHERE NEW.storage_out IS NOT NULL AND NEW.storage_out <> NEW.storage_in;
END;

CREATE TRIGGER coming_stock_insert AFTER INSERT ON coming
BEGIN
    INSERT INTO coming_change VALUES (NEW.storage_out, NEW.storage_in, NEW.fuel, NEW.data, NEW.value, 1);
END;

CREATE TRIGGER coming_stock_delete AFTER DELETE ON coming
BEGIN
    INSERT INTO coming_change VALUES (OLD.storage_out, OLD.storage_in, OLD.fuel, OLD.data, OLD.value, -1);
END;

CREATE TRIGGER coming_stock_update AFTER UPDATE OF storage_out, storage_in, fuel, data, value ON coming
BEGIN
    INSERT INTO coming_change VALUES (OLD.storage_out, OLD.storage_in, OLD.fuel, OLD.data, OLD.value, -1);
    INSERT INTO coming_change VALUES (NEW.storage_out, NEW.storage_in, NEW.fuel, NEW.data, NEW.value, 1);
END;

-- The latest consumption entry of an object, fuel and month, read again
-- from the entries after one of them changed.
CREATE VIEW expense_last AS SELECT storage, fuel, month FROM stock_month WHERE 0;

CREATE TRIGGER expense_last_apply INSTEAD OF INSERT ON expense_last
BEGIN
    UPDATE stock_month
       SET last_data = (SELECT MAX(e.data) FROM expense e WHERE e.storage = NEW.storage AND e.fuel = NEW.fuel
                           AND e.data >= NEW.month || '-01' AND e.data < NEW.month || '-32'),
           last_value = (SELECT e.value FROM expense e WHERE e.storage = NEW.storage AND e.fuel = NEW.fuel
                            AND e.data >= NEW.month || '-01' AND e.data < NEW.month || '-32'
                          ORDER BY e.data DESC LIMIT 1)
     WHERE storage = NEW.storage AND fuel = NEW.fuel AND month = NEW.month;
END;

CREATE TRIGGER expense_stock_insert AFTER INSERT ON expense
BEGIN
    INSERT INTO stock_change VALUES (NEW.storage, NEW.fuel, NEW.data, -NEW.value, 0, 0, 0, NEW.value, 0, 0, 0, 0);
    INSERT INTO expense_last VALUES (NEW.storage, NEW.fuel, substr(NEW.data, 1, 7));
END;

CREATE TRIGGER expense_stock_delete AFTER DELETE ON expense
BEGIN
    INSERT INTO stock_change VALUES (OLD.storage, OLD.fuel, OLD.data, OLD.value, 0, 0, 0, -OLD.value, 0, 0, 0, 0);
    INSERT INTO expense_last VALUES (OLD.storage, OLD.fuel, substr(OLD.data, 1, 7));
END;

CREATE TRIGGER expense_stock_update AFTER UPDATE OF storage, fuel, data, value ON expense
BEGIN
    INSERT INTO stock_change VALUES (OLD.storage, OLD.fuel, OLD.data, OLD.value, 0, 0, 0, -OLD.value, 0, 0, 0, 0);
    INSERT INTO stock_change VALUES (NEW.storage, NEW.fuel, NEW.data, -NEW.value, 0, 0, 0, NEW.value, 0, 0, 0, 0);
    INSERT INTO expense_last VALUES (OLD.storage, OLD.fuel, substr(OLD.data, 1, 7));
    INSERT INTO expense_last VALUES (NEW.storage, NEW.fuel, substr(NEW.data, 1, 7));
END;

-- A correction, `sign` 1 added or -1 taken back.
CREATE VIEW correction_change AS
    SELECT type, storage, fuel, data, value, 1 AS sign FROM correction WHERE 0;

CREATE TRIGGER correction_change_apply INSTEAD OF INSERT ON correction_change
BEGIN
    INSERT INTO stock_change VALUES (NEW.storage, NEW.fuel, NEW.data,
                                     NEW.sign * CASE NEW.type WHEN 3 THEN -NEW.value ELSE NEW.value END, 0, 0, 0, 0,
                                     CASE NEW.type WHEN 1 THEN NEW.sign * NEW.value ELSE 0 END,
                                     CASE NEW.type WHEN 2 THEN NEW.sign * NEW.value ELSE 0 END,
                                     CASE NEW.type WHEN 3 THEN NEW.sign * NEW.value ELSE 0 END,
                                     CASE NEW.type WHEN 4 THEN NEW.sign * NEW.value ELSE 0 END);
END;

CREATE TRIGGER correction_stock_insert AFTER INSERT ON correction
BEGIN
    INSERT INTO correction_change VALUES (NEW.type, NEW.storage, NEW.fuel, NEW.data, NEW.value, 1);
END;

CREATE TRIGGER correction_stock_delete AFTER DELETE ON correction
BEGIN
    INSERT INTO correction_change VALUES (OLD.type, OLD.storage, OLD.fuel, OLD.data, OLD.value, -1);
END;

CREATE TRIGGER correction_stock_update AFTER UPDATE OF type, storage, fuel, data, value ON correction
BEGIN
    INSERT INTO correction_change VALUES (OLD.type, OLD.storage, OLD.fuel, OLD.data, OLD.value, -1);
    INSERT INTO correction_change VALUES (NEW.type, NEW.storage, NEW.fuel, NEW.data, NEW.value, 1);
END;

-- An object becoming a warehouse, or ceasing to be one, turns its movements
-- out into deliveries of their destinations, or back into transfers.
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
END;

-- The sums of the entries a catalogue already holds.
WITH sums (storage, fuel, month, delivered, moved_in, moved_out, consumed, corr1, corr2, corr3, corr4) AS (
    SELECT c.storage_in, c.fuel, substr(c.data, 1, 7),
           CASE WHEN c.storage_out IS NULL OR c.storage_out = c.storage_in OR so.type = 2 THEN c.value ELSE 0 END,
           CASE WHEN c.storage_out IS NULL OR c.storage_out = c.storage_in OR so.type = 2 OR so.code IS NULL
                THEN 0 ELSE c.value END, 0, 0, 0, 0, 0, 0
      FROM coming c LEFT JOIN storage so ON so.code = c.storage_out
    UNION ALL
    SELECT storage_out, fuel, substr(data, 1, 7), 0, 0, value, 0, 0, 0, 0, 0 FROM coming
     WHERE storage_out IS NOT NULL AND storage_out <> storage_in
    UNION ALL
    SELECT storage, fuel, substr(data, 1, 7), 0, 0, 0, value, 0, 0, 0, 0 FROM expense
    UNION ALL
    SELECT storage, fuel, substr(data, 1, 7), 0, 0, 0, 0,
           CASE type WHEN 1 THEN value ELSE 0 END, CASE type WHEN 2 THEN value ELSE 0 END,
           CASE type WHEN 3 THEN value ELSE 0 END, CASE type WHEN 4 THEN value ELSE 0 END
      FROM correction
),
months AS (
    SELECT storage, fuel, month, TOTAL(delivered) AS delivered, TOTAL(moved_in) AS moved_in,
           TOTAL(moved_out) AS moved_out, TOTAL(consumed) AS consumed, TOTAL(corr1) AS corr1,
           TOTAL(corr2) AS corr2, TOTAL(corr3) AS corr3, TOTAL(corr4) AS corr4
      FROM sums GROUP BY storage, fuel, month
)
UPDATE stock_month
   SET delivered = x.delivered, moved_in = x.moved_in, moved_out = x.moved_out, consumed = x.consumed,
       corr1 = x.corr1, corr2 = x.corr2, corr3 = x.corr3, corr4 = x.corr4
  FROM months x
 WHERE stock_month.storage = x.storage AND stock_month.fuel = x.fuel AND stock_month.month = x.month;

UPDATE stock_month
   SET last_data = (SELECT MAX(e.data) FROM expense e WHERE e.storage = stock_month.storage
                       AND e.fuel = stock_month.fuel AND e.data >= stock_month.month || '-01'
                       AND e.data < stock_month.month || '-32'),
       last_value = (SELECT e.value FROM expense e WHERE e.storage = stock_month.storage
                        AND e.fuel = stock_month.fuel AND e.data >= stock_month.month || '-01'
                        AND e.data < stock_month.month || '-32'
                      ORDER BY e.data DESC LIMIT 1);

-- Whether a period's edges hold any entry at all is one look at these.
CREATE INDEX coming_day ON coming (data);
CREATE INDEX expense_day ON expense (data);
CREATE INDEX correction_day ON correction (data);
