-- The fuel entry cards: the reasons of corrections, and the staging rows of
-- the batch daily consumption.

-- A reason applies to one kind of correction, or to every kind when its
-- type is empty. Reason 5 stands for a reason given in words: the card
-- sends the operator's own text in its place.
INSERT INTO correction_reason (code, type, name) VALUES (5, NULL, 'Другое (указать основание)');

-- The batch daily consumption's working rows, one set per operator: one row
-- per object and fuel of the branch opened for one day. `indx` is the row
-- key within the operator's rows; `balance` is the stock available for the
-- day (the stock at the day's end with that day's own entry given back);
-- `value` is the day's consumption as last written back; `type` is set
-- for a row whose consumption is not compared with the stock (natural gas).
CREATE TABLE vrem_expense (
    code_operator INTEGER NOT NULL REFERENCES users(kod),
    indx          INTEGER NOT NULL,
    org           INTEGER NOT NULL,
    data          DATETIME NOT NULL,   -- the day opened, at midnight
    storage       INTEGER NOT NULL REFERENCES storage(code),
    fuel          INTEGER NOT NULL REFERENCES fuel(code),
    balance       REAL NOT NULL DEFAULT 0,
    value         REAL NOT NULL DEFAULT 0,
    type          BOOLEAN NOT NULL DEFAULT 0,
    PRIMARY KEY (code_operator, indx)
);
