-- The fuel reference data: each fuel's unit and conversion factors, the
-- masters of a branch, the objects' identification code, fuel, unit and
-- master, the list of organizations, and the limits card's working rows.

-- A fuel's unit of measure and its factors into the natural measure (tnt)
-- and into standard fuel (tut).
ALTER TABLE fuel ADD COLUMN ed INTEGER REFERENCES ed(code);
ALTER TABLE fuel ADD COLUMN tnt REAL NOT NULL DEFAULT 0;
ALTER TABLE fuel ADD COLUMN tut REAL NOT NULL DEFAULT 0;
UPDATE fuel SET ed = (SELECT t.ed FROM fuel_type t WHERE t.code = fuel.fuel_type);

-- The persons in charge whom the object cards name.
CREATE TABLE masters (
    code INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    org  INTEGER NOT NULL REFERENCES org(code)
);
CREATE INDEX masters_org ON masters (org, name);

-- An object's identification code, its fuel as its card shows it (the
-- object also keeps that fuel in storage_fuel), the unit it is accounted
-- in and its master (none: NULL).
ALTER TABLE storage ADD COLUMN num TEXT NOT NULL DEFAULT '';
ALTER TABLE storage ADD COLUMN fuel INTEGER REFERENCES fuel(code);
ALTER TABLE storage ADD COLUMN ed INTEGER REFERENCES ed(code);
ALTER TABLE storage ADD COLUMN master INTEGER REFERENCES masters(code);

-- The organizations list, refreshed by usp_update_organizations.
CREATE TABLE organizations (
    organization      TEXT PRIMARY KEY,
    name              TEXT NOT NULL,
    full_name         TEXT NOT NULL,
    type_organization TEXT NOT NULL,
    inn               TEXT
);

-- The limits card's working rows: one per calendar month for each operator.
CREATE TABLE vrem_planned (
    code_operator INTEGER NOT NULL,
    mes           INTEGER NOT NULL CHECK (mes BETWEEN 1 AND 12),
    value         REAL NOT NULL DEFAULT 0,
    PRIMARY KEY (code_operator, mes)
);
