-- The operator who last wrote a model, a driver or a vehicle (the code the
-- writing procedure was given as @user; no reference, since a code of an
-- operator removed later must not stop the write).
ALTER TABLE tmodel ADD COLUMN user INTEGER;
ALTER TABLE driver ADD COLUMN user INTEGER;
ALTER TABLE transport ADD COLUMN user INTEGER;
CREATE INDEX matlico_org ON matlico (code_org, name);
