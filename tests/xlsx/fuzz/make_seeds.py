#!/usr/bin/env python3
"""Makes the fuzzer's seeds from the reader's fixtures. Run by hand from this
folder: /usr/bin/python3 make_seeds.py

Each .xlsx fixture becomes the text of its parts ("--part NAME--" lines, as
fuzz_workbook.cpp reads them), so that mutations reach the XML; the .xls
fixtures are seeds as they are (the fuzzer also reads tests/xlsx/fixtures).
"""
import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "fixtures")
SKIP = {"stored-values.xlsx"}  # its 200 KB formula would only slow the runs

os.makedirs(os.path.join(HERE, "seeds"), exist_ok=True)
for name in sorted(os.listdir(FIXTURES)):
    if not name.endswith(".xlsx") or name in SKIP:
        continue
    with zipfile.ZipFile(os.path.join(FIXTURES, name)) as z:
        text = b""
        for info in z.infolist():
            text += b"--part " + info.filename.encode() + b"--\n" + z.read(info) + b"\n"
    with open(os.path.join(HERE, "seeds", os.path.splitext(name)[0] + ".parts"), "wb") as f:
        f.write(text)
