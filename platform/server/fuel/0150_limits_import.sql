-- The limits import's staging rows, one set per operator: the rows read from
-- a workbook (vrem_excel) with what the server found for them, and the
-- operator's matches of imported object names with the branch's objects
-- (vrem_chekExcel).

-- One imported sheet row. row_no is its row on the sheet; code_city,
-- code_storage and code_fuel are the settlement, object and fuel the server
-- found for it (NULL: not found).
CREATE TABLE vrem_excel (
    indx          INTEGER PRIMARY KEY,
    code_operator INTEGER NOT NULL,
    org           INTEGER NOT NULL,
    row_no        INTEGER NOT NULL,
    city          TEXT,
    storage       TEXT,
    number        TEXT,
    fuel          TEXT,
    summa         REAL,
    mes1 REAL, mes2 REAL, mes3 REAL, mes4 REAL, mes5 REAL, mes6 REAL,
    mes7 REAL, mes8 REAL, mes9 REAL, mes10 REAL, mes11 REAL, mes12 REAL,
    code_city     INTEGER,
    code_storage  INTEGER,
    code_fuel     INTEGER
);
CREATE INDEX vrem_excel_operator ON vrem_excel (code_operator, indx);

-- One match: the imported name and number, the object chosen for them
-- (its name, number and code) and the operator. indx is the row's own key,
-- so a match is removed by itself even when another is alike or a value is
-- NULL.
CREATE TABLE vrem_chekExcel (
    code          INTEGER,
    name_old      TEXT,
    num_old       TEXT,
    name_new      TEXT,
    num_new       TEXT,
    code_operator INTEGER NOT NULL,
    storage       INTEGER,
    indx          INTEGER PRIMARY KEY
);
CREATE INDEX vrem_chekExcel_operator ON vrem_chekExcel (code_operator);

-- The import finds an object of the branch by its identification code.
CREATE INDEX storage_org_num ON storage (org, num);
