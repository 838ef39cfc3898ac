-- Gas-meter readings: the reading's unit and note, one reading per object,
-- fuel and day, the consumption the readings derive, and the batch form's
-- working rows.

-- A reading is taken in the object's unit of account (for natural gas that
-- of its kind of fuel) and may carry a note. Readings are stored at the
-- start of their calendar day.
ALTER TABLE counter ADD COLUMN ed INTEGER REFERENCES ed(code);
ALTER TABLE counter ADD COLUMN txt TEXT;
UPDATE counter SET ed = (SELECT t.ed FROM fuel f JOIN fuel_type t ON t.code = f.fuel_type WHERE f.code = counter.fuel);
DROP INDEX counter_object;
CREATE UNIQUE INDEX counter_day ON counter (storage, fuel, data);

-- A consumption entry that the gas-meter readings derived (the reading of
-- its day less the reading before it). The readings keep such entries in
-- step; an entry typed by the operator (0) is his and the readings never
-- change it.
ALTER TABLE expense ADD COLUMN counter BOOLEAN NOT NULL DEFAULT 0;

-- The batch gas-meter form's working rows, one set per operator: one row per
-- gas boiler house and gas fuel of the branch opened for one day. `indx` is
-- the row key within the operator's rows; `value`, `t` and `pressure` are
-- the day's reading, gas temperature and pressure as last written back;
-- `balance` is the reading before the day (none: NULL).
CREATE TABLE vrem_counter (
    code_operator INTEGER NOT NULL REFERENCES users(kod),
    indx          INTEGER NOT NULL,
    org           INTEGER NOT NULL,
    data          DATETIME NOT NULL,   -- the day opened, at midnight
    storage       INTEGER NOT NULL REFERENCES storage(code),
    fuel          INTEGER NOT NULL REFERENCES fuel(code),
    value         REAL NOT NULL DEFAULT 0,
    t             REAL NOT NULL DEFAULT 0,
    pressure      REAL NOT NULL DEFAULT 0,
    balance       REAL,
    PRIMARY KEY (code_operator, indx)
);

-- The outdoor temperature of a settlement on a day (°C; NULL: not yet
-- known). "Добавить день" adds a branch's rows of a day, the operator types
-- the values in.
CREATE TABLE temperature (
    code    INTEGER PRIMARY KEY,
    city    INTEGER NOT NULL REFERENCES city(code),
    data    DATETIME NOT NULL,         -- the day, at midnight
    value   REAL,
    user    INTEGER REFERENCES users(kod),
    entered DATETIME,
    UNIQUE (city, data)
);
