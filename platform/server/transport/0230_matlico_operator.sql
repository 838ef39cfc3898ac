-- The operator who last wrote a responsible person. Its writing procedure
-- takes no @user: the code is the one signed in on the writing session.
ALTER TABLE matlico ADD COLUMN user INTEGER;
