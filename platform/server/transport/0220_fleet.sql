-- Routes, vehicle cost and fuel-use norms as their registers write them,
-- and the signatory of the norm print.

-- The operator who last wrote a route or a norm (the code the writing
-- procedure was given as @user; no reference, as in 0210).
ALTER TABLE marshrut ADD COLUMN user INTEGER;
ALTER TABLE tgsm_plan ADD COLUMN user INTEGER;

-- Duplicate routes are looked up by branch and the two settlements.
CREATE INDEX marshrut_points ON marshrut (code_org, code_cityA, code_cityB);
CREATE INDEX tgsm_plan_org ON tgsm_plan (code_org, season);

-- The transport department's signatory of its printed forms: the leading
-- specialist who checks the fuel-use norms ("Проверил вед. спец.
-- транспортного отдела"), as surname and initials. One row; empty until
-- the administrator sets it.
CREATE TABLE tispolnitel (
    id       INTEGER PRIMARY KEY CHECK (id = 1),
    proveril TEXT NOT NULL DEFAULT ''
);
INSERT INTO tispolnitel (id, proveril) VALUES (1, '');
