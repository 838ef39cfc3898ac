-- Waybills: one per vehicle and working day, with its tasks in a child
-- table. Numbers are kept as the operator entered them; whatever is
-- derived from a waybill (fuel consumed, distance of the period) is
-- computed when it is read.

-- Cargoes of the waybill tasks. Cargo 0 is "no cargo".
CREATE TABLE tgruz (
    code INTEGER PRIMARY KEY,
    name TEXT NOT NULL
);
INSERT INTO tgruz (code, name) VALUES
    (0, 'Без груза'),
    (1, 'Уголь'),
    (2, 'Дрова'),
    (3, 'Дизельное топливо'),
    (4, 'Зола, шлак'),
    (5, 'Вода'),
    (6, 'Материалы и оборудование');

-- One vehicle's working day. The day is the key with the vehicle: data is
-- always midnight of that day. Kind, type, activity and the registration
-- and inventory numbers are those the waybill was written with; the trailer
-- is a vehicle (of the trailer kind) with the numbers written on the waybill.
-- Fuel type and fuel 2 hold 0 when there is no second fuel.
CREATE TABLE troute (
    code            INTEGER PRIMARY KEY,
    code_org        INTEGER NOT NULL REFERENCES org(code),
    code_ts         INTEGER NOT NULL REFERENCES transport(code),
    data            DATETIME NOT NULL CHECK (substr(data, 12) = '00:00:00'),
    code_vid_ts     INTEGER REFERENCES vid_ts(code),
    code_type_ts    INTEGER REFERENCES type_ts(code),
    code_vid_deyat  INTEGER REFERENCES vid_deyat(code),
    gos_num         TEXT NOT NULL DEFAULT '',
    inv_num         TEXT NOT NULL DEFAULT '',
    code_driver     INTEGER REFERENCES driver(code),
    prava           TEXT NOT NULL DEFAULT '',
    -- fuel 1 and 2, litres: issued, left at departure, left at return
    code_fuel_type  INTEGER REFERENCES tfuel_type(code),
    code_fuel       INTEGER REFERENCES tfuel(code),
    vidano          REAL NOT NULL DEFAULT 0,
    ost_do          REAL NOT NULL DEFAULT 0,
    ost_posle       REAL NOT NULL DEFAULT 0,
    code_fuel_type2 INTEGER NOT NULL DEFAULT 0 REFERENCES tfuel_type(code),
    code_fuel2      INTEGER NOT NULL DEFAULT 0 REFERENCES tfuel(code),
    vidano2         REAL NOT NULL DEFAULT 0,
    ost_do2         REAL NOT NULL DEFAULT 0,
    ost_posle2      REAL NOT NULL DEFAULT 0,
    norma           REAL NOT NULL DEFAULT 0,   -- fuel-use norm of the day, l/100 km
    spid_do         REAL NOT NULL DEFAULT 0,   -- speedometer before, km
    spid_posle      REAL NOT NULL DEFAULT 0,   -- speedometer after, km
    spid            REAL NOT NULL DEFAULT 0,   -- the day's mileage, km
    km              REAL NOT NULL DEFAULT 0,   -- total distance of the tasks, km
    viezdGraf       DATETIME,                  -- scheduled departure
    vozrGraf        DATETIME,                  -- scheduled return
    viezdFakt       DATETIME,                  -- actual departure
    vozrFakt        DATETIME,                  -- actual return
    special_work    REAL NOT NULL DEFAULT 0,   -- work of the special equipment, hours
    dvig            REAL NOT NULL DEFAULT 0,   -- work of the engine
    pricep          INTEGER REFERENCES transport(code),  -- Null: no trailer
    pricepGosNum    TEXT,
    pricepNum       TEXT,
    -- hours of work and runs of buses and special machines
    Lin REAL NOT NULL DEFAULT 0, Zak1 REAL NOT NULL DEFAULT 0, Prost REAL NOT NULL DEFAULT 0,
    PlanRez REAL NOT NULL DEFAULT 0, NeplanRez REAL NOT NULL DEFAULT 0,
    ProstPoZak REAL NOT NULL DEFAULT 0, Rem REAL NOT NULL DEFAULT 0, Drug REAL NOT NULL DEFAULT 0,
    Marsh1 REAL NOT NULL DEFAULT 0, Marsh2 REAL NOT NULL DEFAULT 0, Zak2 REAL NOT NULL DEFAULT 0,
    Noch REAL NOT NULL DEFAULT 0, NolProb REAL NOT NULL DEFAULT 0, Rab REAL NOT NULL DEFAULT 0,
    Reys REAL NOT NULL DEFAULT 0,
    zadanie         TEXT NOT NULL DEFAULT '',  -- the driver's task or place of service
    watermark       INTEGER NOT NULL DEFAULT 0, -- 1: print the dangerous-cargo mark
    user            INTEGER REFERENCES users(kod),
    punkt           INTEGER,                   -- workstation's branch that wrote it
    entered         DATETIME,
    UNIQUE (code_ts, data)
);
CREATE INDEX troute_org ON troute (code_org, data);

-- The tasks of a waybill, n = 1 to 14. A task without a row reads as not
-- used (route 0, no distance); route 0 in a row is also a task not used.
CREATE TABLE troute_task (
    route         INTEGER NOT NULL REFERENCES troute(code) ON DELETE CASCADE,
    n             INTEGER NOT NULL CHECK (n BETWEEN 1 AND 14),
    code_marshrut INTEGER REFERENCES marshrut(code),
    gr            INTEGER REFERENCES tgruz(code),
    km            REAL NOT NULL DEFAULT 0,   -- the route's distance, km
    ez            REAL NOT NULL DEFAULT 0,   -- number of trips
    tn            REAL NOT NULL DEFAULT 0,   -- tonnage, t
    PRIMARY KEY (route, n)
) WITHOUT ROWID;
