-- The fuel account: which fuels each object keeps (with the branch's row
-- order and visibility of the overview), movements between objects,
-- daily consumption, corrections, gas-meter readings and the limits of
-- each heating season (July to June).

-- An object's fuels; the overview's rows, in the branch's order.
CREATE TABLE storage_fuel (
    storage INTEGER NOT NULL REFERENCES storage(code),
    fuel    INTEGER NOT NULL REFERENCES fuel(code),
    sort    INTEGER NOT NULL DEFAULT 0,
    visible BOOLEAN NOT NULL DEFAULT 1,
    PRIMARY KEY (storage, fuel)
);

-- A movement of fuel from a source object to a destination object. A row
-- whose source is empty or the destination itself is a delivery from
-- outside; one from a warehouse is a delivery for the destination; any
-- other is a transfer. For the source every movement out is a transfer out.
CREATE TABLE coming (
    code        INTEGER PRIMARY KEY,
    storage_out INTEGER REFERENCES storage(code),
    storage_in  INTEGER NOT NULL REFERENCES storage(code),
    fuel        INTEGER NOT NULL REFERENCES fuel(code),
    data        DATETIME NOT NULL,
    value       REAL NOT NULL,
    user        INTEGER REFERENCES users(kod),
    entered     DATETIME
);
CREATE INDEX coming_in ON coming (storage_in, fuel, data);
CREATE INDEX coming_out ON coming (storage_out, fuel, data);

-- Daily consumption: one entry per object, fuel and day.
CREATE TABLE expense (
    code    INTEGER PRIMARY KEY,
    storage INTEGER NOT NULL REFERENCES storage(code),
    fuel    INTEGER NOT NULL REFERENCES fuel(code),
    data    DATETIME NOT NULL,
    value   REAL NOT NULL,
    user    INTEGER REFERENCES users(kod),
    entered DATETIME,
    UNIQUE (storage, fuel, data)
);

-- Kinds of correction and the stock component each one corrects:
-- 1 opening stock, 2 deliveries, 3 consumption, 4 transfers.
CREATE TABLE correction_type (
    code INTEGER PRIMARY KEY,
    name TEXT NOT NULL
);
INSERT INTO correction_type (code, name) VALUES
    (1, 'Остаток на начало'), (2, 'Приход'), (3, 'Расход'), (4, 'Перемещение');

CREATE TABLE correction_reason (
    code INTEGER PRIMARY KEY,
    type INTEGER REFERENCES correction_type(code),
    name TEXT NOT NULL
);

CREATE TABLE correction (
    code    INTEGER PRIMARY KEY,
    type    INTEGER NOT NULL REFERENCES correction_type(code),
    storage INTEGER NOT NULL REFERENCES storage(code),
    fuel    INTEGER NOT NULL REFERENCES fuel(code),
    data    DATETIME NOT NULL,
    value   REAL NOT NULL,          -- signed
    reason  TEXT,
    user    INTEGER REFERENCES users(kod),
    entered DATETIME
);
CREATE INDEX correction_object ON correction (storage, fuel, data);

-- Gas-meter readings of boiler houses on natural gas.
CREATE TABLE counter (
    code     INTEGER PRIMARY KEY,
    storage  INTEGER NOT NULL REFERENCES storage(code),
    fuel     INTEGER NOT NULL REFERENCES fuel(code),
    data     DATETIME NOT NULL,
    value    REAL,
    t        REAL,
    pressure REAL,
    user     INTEGER REFERENCES users(kod),
    entered  DATETIME
);
CREATE INDEX counter_object ON counter (storage, data);

-- Heating seasons, July 1 to June 30.
CREATE TABLE season (
    code   INTEGER PRIMARY KEY,
    name   TEXT NOT NULL,     -- "2026-2027"
    data_s DATETIME NOT NULL  -- July 1 of the first year
);

-- Monthly consumption limits of an object and fuel in a season; mesN is
-- calendar month N.
CREATE TABLE planned (
    code    INTEGER PRIMARY KEY,
    season  INTEGER NOT NULL REFERENCES season(code),
    storage INTEGER NOT NULL REFERENCES storage(code),
    fuel    INTEGER NOT NULL REFERENCES fuel(code),
    mes1 REAL NOT NULL DEFAULT 0, mes2 REAL NOT NULL DEFAULT 0, mes3 REAL NOT NULL DEFAULT 0,
    mes4 REAL NOT NULL DEFAULT 0, mes5 REAL NOT NULL DEFAULT 0, mes6 REAL NOT NULL DEFAULT 0,
    mes7 REAL NOT NULL DEFAULT 0, mes8 REAL NOT NULL DEFAULT 0, mes9 REAL NOT NULL DEFAULT 0,
    mes10 REAL NOT NULL DEFAULT 0, mes11 REAL NOT NULL DEFAULT 0, mes12 REAL NOT NULL DEFAULT 0,
    UNIQUE (season, storage, fuel)
);
