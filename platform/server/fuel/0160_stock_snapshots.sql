-- Monthly stock snapshots: the closing stock of each object and fuel at the
-- end of every calendar month in which it has an entry, so that the stock
-- before a day is one snapshot plus the entries of that day's month (see
-- Stock.h). The triggers below keep the snapshots in the transaction of
-- every write of a movement, consumption or correction, whoever writes it:
-- an entry adds its effect to the month of its date and to every later
-- month, an edit takes the old effect back and adds the new one, a delete
-- takes its effect back.
--
-- Invariant: every month with an entry of an object and fuel has its row
-- (a month may keep its row when its entries are gone), and each row holds
-- the stock at the end of its month: movements in - movements out to
-- another object - consumption + corrections (consumption corrections
-- negative), up to that month's end. A month without a row has no entry,
-- so its closing stock is that of the latest row before it.
CREATE TABLE stock_month (
    storage INTEGER NOT NULL,
    fuel    INTEGER NOT NULL,
    month   TEXT NOT NULL,    -- 'YYYY-MM'
    closing REAL NOT NULL,
    PRIMARY KEY (storage, fuel, month)
) WITHOUT ROWID;

-- One change of an object's stock by `delta` on the day `data`; inserting
-- into this view applies it to the snapshots.
CREATE VIEW stock_change AS
    SELECT storage, fuel, month AS data, closing AS delta FROM stock_month WHERE 0;

CREATE TRIGGER stock_change_apply INSTEAD OF INSERT ON stock_change
WHEN NEW.delta <> 0
BEGIN
    INSERT INTO stock_month (storage, fuel, month, closing)
    SELECT NEW.storage, NEW.fuel, substr(NEW.data, 1, 7),
           COALESCE((SELECT m.closing FROM stock_month m
                      WHERE m.storage = NEW.storage AND m.fuel = NEW.fuel AND m.month < substr(NEW.data, 1, 7)
                      ORDER BY m.month DESC LIMIT 1), 0)
    WHERE NOT EXISTS (SELECT 1 FROM stock_month m
                       WHERE m.storage = NEW.storage AND m.fuel = NEW.fuel AND m.month = substr(NEW.data, 1, 7));
    UPDATE stock_month SET closing = closing + NEW.delta
     WHERE storage = NEW.storage AND fuel = NEW.fuel AND month >= substr(NEW.data, 1, 7);
END;

-- Movements: into the destination; out of the source unless it is the
-- destination itself.
CREATE TRIGGER coming_stock_insert AFTER INSERT ON coming
BEGIN
    INSERT INTO stock_change VALUES (NEW.storage_in, NEW.fuel, NEW.data, NEW.value);
    INSERT INTO stock_change SELECT NEW.storage_out, NEW.fuel, NEW.data, -NEW.value
     WHERE NEW.storage_out IS NOT NULL AND NEW.storage_out <> NEW.storage_in;
END;

CREATE TRIGGER coming_stock_delete AFTER DELETE ON coming
BEGIN
    INSERT INTO stock_change VALUES (OLD.storage_in, OLD.fuel, OLD.data, -OLD.value);
    INSERT INTO stock_change SELECT OLD.storage_out, OLD.fuel, OLD.data, OLD.value
     WHERE OLD.storage_out IS NOT NULL AND OLD.storage_out <> OLD.storage_in;
END;

CREATE TRIGGER coming_stock_update AFTER UPDATE OF storage_out, storage_in, fuel, data, value ON coming
BEGIN
    INSERT INTO stock_change VALUES (OLD.storage_in, OLD.fuel, OLD.data, -OLD.value);
    INSERT INTO stock_change SELECT OLD.storage_out, OLD.fuel, OLD.data, OLD.value
     WHERE OLD.storage_out IS NOT NULL AND OLD.storage_out <> OLD.storage_in;
    INSERT INTO stock_change VALUES (NEW.storage_in, NEW.fuel, NEW.data, NEW.value);
    INSERT INTO stock_change SELECT NEW.storage_out, NEW.fuel, NEW.data, -NEW.value
     WHERE NEW.storage_out IS NOT NULL AND NEW.storage_out <> NEW.storage_in;
END;

CREATE TRIGGER expense_stock_insert AFTER INSERT ON expense
BEGIN
    INSERT INTO stock_change VALUES (NEW.storage, NEW.fuel, NEW.data, -NEW.value);
END;

CREATE TRIGGER expense_stock_delete AFTER DELETE ON expense
BEGIN
    INSERT INTO stock_change VALUES (OLD.storage, OLD.fuel, OLD.data, OLD.value);
END;

CREATE TRIGGER expense_stock_update AFTER UPDATE OF storage, fuel, data, value ON expense
BEGIN
    INSERT INTO stock_change VALUES (OLD.storage, OLD.fuel, OLD.data, OLD.value);
    INSERT INTO stock_change VALUES (NEW.storage, NEW.fuel, NEW.data, -NEW.value);
END;

CREATE TRIGGER correction_stock_insert AFTER INSERT ON correction
BEGIN
    INSERT INTO stock_change VALUES (NEW.storage, NEW.fuel, NEW.data,
                                     CASE NEW.type WHEN 3 THEN -NEW.value ELSE NEW.value END);
END;

CREATE TRIGGER correction_stock_delete AFTER DELETE ON correction
BEGIN
    INSERT INTO stock_change VALUES (OLD.storage, OLD.fuel, OLD.data,
                                     CASE OLD.type WHEN 3 THEN OLD.value ELSE -OLD.value END);
END;

CREATE TRIGGER correction_stock_update AFTER UPDATE OF type, storage, fuel, data, value ON correction
BEGIN
    INSERT INTO stock_change VALUES (OLD.storage, OLD.fuel, OLD.data,
                                     CASE OLD.type WHEN 3 THEN OLD.value ELSE -OLD.value END);
    INSERT INTO stock_change VALUES (NEW.storage, NEW.fuel, NEW.data,
                                     CASE NEW.type WHEN 3 THEN -NEW.value ELSE NEW.value END);
END;

-- The snapshots of the entries a catalogue already holds: each month's own
-- change, summed up month by month.
WITH changes (storage, fuel, month, delta) AS (
    SELECT storage_in, fuel, substr(data, 1, 7), value FROM coming
    UNION ALL
    SELECT storage_out, fuel, substr(data, 1, 7), -value FROM coming
     WHERE storage_out IS NOT NULL AND storage_out <> storage_in
    UNION ALL
    SELECT storage, fuel, substr(data, 1, 7), -value FROM expense
    UNION ALL
    SELECT storage, fuel, substr(data, 1, 7), CASE type WHEN 3 THEN -value ELSE value END FROM correction
),
months AS (
    SELECT storage, fuel, month, TOTAL(delta) AS delta FROM changes GROUP BY storage, fuel, month
)
INSERT INTO stock_month (storage, fuel, month, closing)
SELECT storage, fuel, month,
       SUM(delta) OVER (PARTITION BY storage, fuel ORDER BY month ROWS UNBOUNDED PRECEDING)
FROM months;


-- The overview reads each object's entries of its period and its last
-- consumption from the index alone.
CREATE INDEX expense_object ON expense (storage, fuel, data, value);
