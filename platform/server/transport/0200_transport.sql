-- The vehicle fleet: kinds, types and kinds of activity of vehicles, makes
-- and models, transport fuels, drivers, materially responsible persons, the
-- vehicles of each branch, their cost changes, fuel-use norms by season and
-- month, and routes. Waybills (0300) refer to these tables.
--
-- Rows with code 0 are kept on purpose where the system uses 0 for
-- "none": the fuel type and fuel 0 ("no second fuel") and the route 0
-- ("task not used") let a waybill hold 0 there without breaking its
-- foreign keys. The lists for operators leave them out where they must.

-- Kinds of vehicle. The code chooses the waybill card's layout and the
-- printed waybill: 1 car; 2 to 5 cargo kinds (two printed forms to choose
-- from); 6 and 9 buses and special machines (hours of work); 7 tractors;
-- 8 trailers, which have no waybills of their own.
CREATE TABLE vid_ts (
    code INTEGER PRIMARY KEY,
    name TEXT NOT NULL
);
INSERT INTO vid_ts (code, name) VALUES
    (1, 'Легковой автомобиль'),
    (2, 'Грузовой автомобиль'),
    (3, 'Самосвал'),
    (4, 'Автоцистерна'),
    (5, 'Фургон'),
    (6, 'Автобус'),
    (7, 'Трактор'),
    (8, 'Прицеп'),
    (9, 'Спецтехника');

-- Vehicle types, each belonging to one kind.
CREATE TABLE type_ts (
    code        INTEGER PRIMARY KEY,
    name        TEXT NOT NULL,
    code_vid_ts INTEGER NOT NULL REFERENCES vid_ts(code)
);
INSERT INTO type_ts (code, name, code_vid_ts) VALUES
    (1, 'Внедорожник', 1),
    (2, 'Седан', 1),
    (3, 'Бортовой', 2),
    (4, 'Тентованный', 2),
    (5, 'Самосвал', 3),
    (6, 'Топливозаправщик', 4),
    (7, 'Водовоз', 4),
    (8, 'Изотермический фургон', 5),
    (9, 'Автобус малого класса', 6),
    (10, 'Автобус среднего класса', 6),
    (11, 'Колёсный трактор', 7),
    (12, 'Гусеничный трактор', 7),
    (13, 'Прицеп бортовой', 8),
    (14, 'Полуприцеп', 8),
    (15, 'Экскаватор', 9),
    (16, 'Погрузчик', 9);

-- Kinds of activity, each belonging to one kind of vehicle.
CREATE TABLE vid_deyat (
    code        INTEGER PRIMARY KEY,
    name        TEXT NOT NULL,
    code_vid_ts INTEGER NOT NULL REFERENCES vid_ts(code)
);
INSERT INTO vid_deyat (code, name, code_vid_ts) VALUES
    (1, 'Служебные поездки', 1),
    (2, 'Аварийная служба', 1),
    (3, 'Хозяйственные перевозки', 2),
    (4, 'Подвоз топлива', 2),
    (5, 'Подвоз угля', 3),
    (6, 'Вывоз золы и шлака', 3),
    (7, 'Подвоз жидкого топлива', 4),
    (8, 'Подвоз воды', 4),
    (9, 'Хозяйственные перевозки', 5),
    (10, 'Перевозка персонала', 6),
    (11, 'Погрузочные работы', 7),
    (12, 'Уборка территории', 7),
    (13, 'Перевозка грузов', 8),
    (14, 'Земляные работы', 9),
    (15, 'Погрузочные работы', 9);

-- Fuels of vehicles, kept apart from the boiler fuels. Type 0 and fuel 0
-- stand for "no second fuel".
CREATE TABLE tfuel_type (
    code INTEGER PRIMARY KEY,
    name TEXT NOT NULL
);
INSERT INTO tfuel_type (code, name) VALUES
    (0, 'Нет'),
    (1, 'Бензин'),
    (2, 'Дизельное топливо'),
    (3, 'Газ');

CREATE TABLE tfuel (
    code           INTEGER PRIMARY KEY,
    name           TEXT NOT NULL,
    code_fuel_type INTEGER NOT NULL REFERENCES tfuel_type(code)
);
INSERT INTO tfuel (code, name, code_fuel_type) VALUES
    (0, 'Нет', 0),
    (1, 'АИ-92', 1),
    (2, 'АИ-95', 1),
    (3, 'ДТ летнее', 2),
    (4, 'ДТ зимнее', 2),
    (5, 'ДТ арктическое', 2),
    (6, 'Пропан-бутан', 3),
    (7, 'Метан', 3);

-- Makes and models, common to all branches, with the defaults a new
-- vehicle of the model takes.
CREATE TABLE tmodel (
    code           INTEGER PRIMARY KEY,
    name           TEXT NOT NULL,       -- make and model as one text
    code_vid_ts    INTEGER NOT NULL REFERENCES vid_ts(code),
    code_type_ts   INTEGER NOT NULL REFERENCES type_ts(code),
    code_vid_deyat INTEGER NOT NULL REFERENCES vid_deyat(code),
    code_fuel_type INTEGER NOT NULL REFERENCES tfuel_type(code),
    code_fuel      INTEGER NOT NULL REFERENCES tfuel(code),
    mosh           TEXT NOT NULL DEFAULT '0',  -- engine power as typed, "л.с./кВт"
    massa          TEXT NOT NULL DEFAULT '0',  -- maximum permitted mass, kg, as typed
    norma          REAL NOT NULL DEFAULT 0     -- base norm, litres per 100 km
);

-- Drivers of a branch, with their licence and its categories.
CREATE TABLE driver (
    code     INTEGER PRIMARY KEY,
    code_org INTEGER NOT NULL REFERENCES org(code),
    fio      TEXT NOT NULL,
    birth    DATETIME,
    prava    TEXT NOT NULL DEFAULT '',   -- licence number
    data     DATETIME,                   -- licence issued
    catA INTEGER NOT NULL DEFAULT 0, A1 INTEGER NOT NULL DEFAULT 0, B INTEGER NOT NULL DEFAULT 0,
    B1 INTEGER NOT NULL DEFAULT 0, BE INTEGER NOT NULL DEFAULT 0, C INTEGER NOT NULL DEFAULT 0,
    C1 INTEGER NOT NULL DEFAULT 0, CE INTEGER NOT NULL DEFAULT 0, C1E INTEGER NOT NULL DEFAULT 0,
    D INTEGER NOT NULL DEFAULT 0, D1 INTEGER NOT NULL DEFAULT 0, DE INTEGER NOT NULL DEFAULT 0,
    D1E INTEGER NOT NULL DEFAULT 0, M INTEGER NOT NULL DEFAULT 0, Tm INTEGER NOT NULL DEFAULT 0,
    Tb INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX driver_org ON driver (code_org);

-- Materially responsible persons of a branch.
CREATE TABLE matlico (
    code     INTEGER PRIMARY KEY,
    code_org INTEGER NOT NULL REFERENCES org(code),
    name     TEXT NOT NULL
);

-- Vehicles. The region is the settlement's. A document series
-- "Отсутствует" means the vehicle has no such document on record.
CREATE TABLE transport (
    code           INTEGER PRIMARY KEY,
    code_org       INTEGER NOT NULL REFERENCES org(code),
    code_city      INTEGER NOT NULL REFERENCES city(code),
    code_vid_ts    INTEGER NOT NULL REFERENCES vid_ts(code),
    code_model     INTEGER NOT NULL REFERENCES tmodel(code),
    code_type_ts   INTEGER NOT NULL REFERENCES type_ts(code),
    code_vid_deyat INTEGER NOT NULL REFERENCES vid_deyat(code),
    god            INTEGER NOT NULL,           -- year of manufacture
    inv_num        TEXT NOT NULL DEFAULT 'Отсутствует',
    gos_num        TEXT NOT NULL DEFAULT 'Отсутствует',
    code_fuel_type INTEGER NOT NULL REFERENCES tfuel_type(code),
    code_fuel      INTEGER NOT NULL REFERENCES tfuel(code),
    vin            TEXT NOT NULL DEFAULT 'Отсутствует',
    dvig           TEXT NOT NULL DEFAULT 'Отсутствует',
    shassi         TEXT NOT NULL DEFAULT 'Отсутствует',
    kuzov          TEXT NOT NULL DEFAULT 'Отсутствует',
    mosh           TEXT NOT NULL DEFAULT '0',
    massa          TEXT NOT NULL DEFAULT '0',
    norma          REAL NOT NULL DEFAULT 0,    -- base norm, litres per 100 km
    rab            INTEGER NOT NULL DEFAULT 0, -- 1: works as a technical vehicle
    spis           INTEGER NOT NULL DEFAULT 0, -- 1: being written off
    ser_pts        TEXT NOT NULL DEFAULT 'Отсутствует',
    data_pts       DATETIME,
    sor            TEXT NOT NULL DEFAULT 'Отсутствует',
    data_sor       DATETIME,
    polis          TEXT NOT NULL DEFAULT 'Отсутствует',
    data_polis     DATETIME,                   -- the day the policy ends
    stoim          INTEGER NOT NULL DEFAULT 0, -- initial cost
    code_matlico   INTEGER REFERENCES matlico(code),
    prim           TEXT NOT NULL DEFAULT 'Отсутствует'
);
CREATE INDEX transport_org ON transport (code_org, code_vid_ts);

-- Changes of a vehicle's cost. Type 1 lowers the cost, every other raises it.
CREATE TABLE tworth_type (
    code INTEGER PRIMARY KEY,
    name TEXT NOT NULL
);
INSERT INTO tworth_type (code, name) VALUES
    (1, 'Уменьшение стоимости'),
    (2, 'Увеличение стоимости'),
    (3, 'Дооборудование');

CREATE TABLE tworth (
    code      INTEGER PRIMARY KEY,
    code_ts   INTEGER NOT NULL REFERENCES transport(code),
    code_type INTEGER NOT NULL REFERENCES tworth_type(code),
    data      DATETIME NOT NULL,
    value     REAL NOT NULL,
    txt       TEXT NOT NULL DEFAULT '',
    user      INTEGER REFERENCES users(kod)
);
CREATE INDEX tworth_ts ON tworth (code_ts, data);

-- Seasons of the fuel-use norms: the days from data_s to data_po.
CREATE TABLE tseason (
    code   INTEGER PRIMARY KEY,
    name   TEXT NOT NULL,
    data_s DATETIME NOT NULL,   -- first day, midnight
    data_po DATETIME NOT NULL   -- last day, midnight
);
INSERT INTO tseason (code, name, data_s, data_po) VALUES
    (2025, '2025', '2025-01-01 00:00:00', '2025-12-31 00:00:00'),
    (2026, '2026', '2026-01-01 00:00:00', '2026-12-31 00:00:00'),
    (2027, '2027', '2027-01-01 00:00:00', '2027-12-31 00:00:00'),
    (2028, '2028', '2028-01-01 00:00:00', '2028-12-31 00:00:00');

-- A vehicle's fuel-use norm for one fuel in a season: the base norm and the
-- surcharges as they were worked out when the norm was entered, the norm
-- with surcharges, and the norm of each calendar month (mesN is month N),
-- all in litres per 100 km; RabOb is litres per hour of working equipment.
CREATE TABLE tgsm_plan (
    code           INTEGER PRIMARY KEY,
    code_org       INTEGER NOT NULL REFERENCES org(code),
    season         INTEGER NOT NULL REFERENCES tseason(code),
    code_ts        INTEGER NOT NULL REFERENCES transport(code),
    code_fuel_type INTEGER NOT NULL REFERENCES tfuel_type(code),
    code_fuel      INTEGER NOT NULL REFERENCES tfuel(code),
    inv_num        TEXT NOT NULL DEFAULT '',
    gos_num        TEXT NOT NULL DEFAULT '',
    norma          REAL NOT NULL DEFAULT 0,
    rab            REAL NOT NULL DEFAULT 0,   -- transport-work surcharge
    god_vip        INTEGER,                   -- year of manufacture
    srok           REAL NOT NULL DEFAULT 0,   -- age surcharge
    massa          TEXT NOT NULL DEFAULT '0',
    RabOb          REAL NOT NULL DEFAULT 0,
    value          REAL NOT NULL DEFAULT 0,
    mes1 REAL NOT NULL DEFAULT 0, mes2 REAL NOT NULL DEFAULT 0, mes3 REAL NOT NULL DEFAULT 0,
    mes4 REAL NOT NULL DEFAULT 0, mes5 REAL NOT NULL DEFAULT 0, mes6 REAL NOT NULL DEFAULT 0,
    mes7 REAL NOT NULL DEFAULT 0, mes8 REAL NOT NULL DEFAULT 0, mes9 REAL NOT NULL DEFAULT 0,
    mes10 REAL NOT NULL DEFAULT 0, mes11 REAL NOT NULL DEFAULT 0, mes12 REAL NOT NULL DEFAULT 0,
    UNIQUE (season, code_ts, code_fuel)
);

-- The monthly values of the norm being entered, one row per operator and month.
CREATE TABLE vrem_tGsmPlan (
    code_operator INTEGER NOT NULL REFERENCES users(kod),
    mes           INTEGER NOT NULL CHECK (mes BETWEEN 1 AND 12),
    value         REAL NOT NULL DEFAULT 0,
    PRIMARY KEY (code_operator, mes)
);

-- Routes of a branch between two points, each a settlement and a free text.
-- Route 0 is "no route" (a waybill task that is not used); it belongs to no
-- branch.
CREATE TABLE marshrut (
    code      INTEGER PRIMARY KEY,
    code_org  INTEGER REFERENCES org(code),
    code_cityA INTEGER REFERENCES city(code),
    StreetA   TEXT NOT NULL DEFAULT '',
    code_cityB INTEGER REFERENCES city(code),
    StreetB   TEXT NOT NULL DEFAULT '',
    km        REAL NOT NULL DEFAULT 0,
    CHECK (code IS 0 OR (code_org IS NOT NULL AND code_cityA IS NOT NULL AND code_cityB IS NOT NULL))
);
INSERT INTO marshrut (code, StreetA, StreetB, km) VALUES (0, '', '', 0);
CREATE INDEX marshrut_org ON marshrut (code_org);
