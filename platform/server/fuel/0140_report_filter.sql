-- The report filter: the kinds of filter of each report kind and the values
-- each operator chose.

-- A kind of filter of a report kind (`otch`). `query` names the list of
-- values the kind offers: one of the server's own value lists (org, city,
-- fuel_type, fuel, storage_type), never a statement. The kinds of one
-- report kind are numbered 0, 1, 2, ... in `code`.
CREATE TABLE spr_filter (
    id    INTEGER PRIMARY KEY,
    code  INTEGER NOT NULL,
    name  TEXT NOT NULL,
    query TEXT NOT NULL,
    otch  INTEGER NOT NULL,
    UNIQUE (otch, code)
);

-- The values an operator chose: one row per kind, value, report kind and
-- operator (a value chosen twice is one row).
CREATE TABLE vrem_filter (
    code         INTEGER NOT NULL,
    name         TEXT NOT NULL,
    otch         INTEGER NOT NULL,
    kod_operator INTEGER NOT NULL REFERENCES users(kod),
    UNIQUE (kod_operator, otch, code, name)
);
