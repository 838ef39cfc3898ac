-- The enterprise: branches and the head office, settlements, objects and
-- fuels, operators and roles, the shared settings row, the program version.
-- Date-times are stored as text "yyyy-MM-dd HH:mm:ss".

CREATE TABLE region (
    code INTEGER PRIMARY KEY,
    name TEXT NOT NULL
);

-- code 0 is the head office; every other row is a branch.
CREATE TABLE org (
    code      INTEGER PRIMARY KEY,
    name      TEXT NOT NULL,
    full_name TEXT NOT NULL,
    data_in   DATETIME,  -- last load into the central database
    data_out  DATETIME   -- last unload from the branch
);

-- Settlements.
CREATE TABLE city (
    code   INTEGER PRIMARY KEY,
    name   TEXT NOT NULL,
    org    INTEGER NOT NULL REFERENCES org(code),
    region INTEGER REFERENCES region(code)
);

-- Kinds of object: boiler house, warehouse, point of sale, with the
-- letter the overview shows.
CREATE TABLE storage_type (
    code   INTEGER PRIMARY KEY,
    name   TEXT NOT NULL,
    letter TEXT NOT NULL
);
INSERT INTO storage_type (code, name, letter) VALUES
    (1, 'Котельная', 'К'), (2, 'Склад', 'С'), (3, 'Точка продажи', 'П');

-- Objects: boiler houses, warehouses, points of sale.
CREATE TABLE storage (
    code     INTEGER PRIMARY KEY,
    name     TEXT NOT NULL,
    org      INTEGER NOT NULL REFERENCES org(code),
    city     INTEGER NOT NULL REFERENCES city(code),
    type     INTEGER NOT NULL REFERENCES storage_type(code),
    zone     REAL NOT NULL DEFAULT 0,   -- dead stock that cannot be burnt
    active   INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE ed (
    code INTEGER PRIMARY KEY,
    name TEXT NOT NULL
);
INSERT INTO ed (code, name) VALUES (1, 'т'), (2, 'тыс. м3'), (3, 'м3');

-- Kinds of fuel and the fuels of each kind; kind 3 is natural gas, whose
-- boiler houses keep gas-meter readings.
CREATE TABLE fuel_type (
    code INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    ed   INTEGER REFERENCES ed(code)
);
INSERT INTO fuel_type (code, name, ed) VALUES
    (1, 'Уголь', 1), (2, 'Жидкое топливо', 1), (3, 'Газ', 2), (4, 'Дрова', 3);

CREATE TABLE fuel (
    code      INTEGER PRIMARY KEY,
    name      TEXT NOT NULL,
    fuel_type INTEGER NOT NULL REFERENCES fuel_type(code)
);

CREATE TABLE role (
    kod  INTEGER PRIMARY KEY,  -- 0 fuel, 1 administrator, 2 transport, 3 fuel viewer, 4 transport viewer
    name TEXT NOT NULL
);

-- Operators. The password is kept only as a salted hash.
CREATE TABLE users (
    kod       INTEGER PRIMARY KEY,
    name      TEXT NOT NULL,
    org       INTEGER NOT NULL REFERENCES org(code),
    role      INTEGER NOT NULL REFERENCES role(kod),
    pass_hash TEXT NOT NULL,
    active    INTEGER NOT NULL DEFAULT 1
);

-- The one settings row shared by every workstation.
CREATE TABLE ispolnitel (
    id       INTEGER PRIMARY KEY CHECK (id = 1),
    dir      TEXT, inj TEXT, buh TEXT, eko TEXT, isp TEXT, tel TEXT, email TEXT,
    por1     TEXT, por2 TEXT, por3 TEXT,
    fuel1    TEXT, fuel2 TEXT,
    tab      INTEGER NOT NULL DEFAULT 1,
    tip      INTEGER NOT NULL DEFAULT 0,
    region   INTEGER NOT NULL DEFAULT 0,
    post_mes INTEGER NOT NULL DEFAULT 0,
    den      INTEGER NOT NULL DEFAULT 0,
    ost      INTEGER NOT NULL DEFAULT 0,
    zone     INTEGER NOT NULL DEFAULT 0
);
INSERT INTO ispolnitel (id, por1, por2, por3, fuel1, fuel2)
VALUES (1, 'default', 'default', 'default', 'Не выбрано', 'Не выбрано');

-- The newest program version and the help-desk telephones.
CREATE TABLE version (
    id         INTEGER PRIMARY KEY CHECK (id = 1),
    data       TEXT NOT NULL,
    phone_fuel TEXT,
    phone_ts   TEXT,
    phone      TEXT
);
INSERT INTO version (id, data) VALUES (1, '31.08.2020г.');

INSERT INTO role (kod, name) VALUES
    (0, 'Топливо'),
    (1, 'Администратор'),
    (2, 'Транспорт'),
    (3, 'Топливо (просмотр)'),
    (4, 'Транспорт (просмотр)');
