#!/usr/bin/python3
# Writes xlwt-two-sheets.xls, a workbook from another writer for the reader's tests.
# Run once with Debian's python3-xlwt; the tests read the committed file and need no xlwt.
import datetime
import os
import xlwt

book = xlwt.Workbook(encoding="utf-8")
sensors = book.add_sheet("Sensors")
for col, title in enumerate(["NAME", "MULT", "OFFSET", "ACTIVE"]):
    sensors.write(0, col, title)
rows = [
    ("ECT", 1.8, -40, True),
    ("MAF", 5.0 / 1023, 0, False),
    ("TP", 0.01, 12, True),
]
for r, (name, mult, offset, active) in enumerate(rows, start=1):
    sensors.write(r, 0, name)
    sensors.write(r, 1, mult)
    sensors.write(r, 2, offset)
    sensors.write(r, 3, active)
sensors.write(5, 0, "Zündwinkel °")
sensors.write(5, 2, 1234567.25)
sensors.write(5, 3, 1e20)
sensors.col(0).width = 20 * 256
sensors.row(1).height_mismatch = True
sensors.row(1).height = 600

notes = book.add_sheet("Notes")
notes.write(0, 0, "built")
notes.write(0, 1, datetime.date(2024, 3, 1), xlwt.easyxf(num_format_str="YYYY-MM-DD"))
notes.write(1, 1, 65536)

book.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "xlwt-two-sheets.xls"))

# xlwt-typed-cells.xls: a sheet of texts to be replaced, and beside it a sheet whose cells are
# numbers, booleans, a date with its format and formulas, one of them reaching into the other
# sheet, which putting a sheet must leave as they are.
book = xlwt.Workbook(encoding="utf-8")
config = book.add_sheet("Config")
config.write(0, 0, "old")
config.write(0, 1, 7.5)
values = book.add_sheet("Values")
values.write(0, 0, "mult")
values.write(0, 1, 1.8)
values.write(1, 0, "offset")
values.write(1, 1, -40)
values.write(2, 0, "active")
values.write(2, 1, True)
values.write(3, 0, "spare")
values.write(3, 1, False)
values.write(4, 0, "built")
values.write(4, 1, datetime.date(2024, 3, 1), xlwt.easyxf(num_format_str="YYYY-MM-DD"))
values.write(5, 0, "double")
values.write(5, 1, xlwt.Formula("B1*2"))
values.write(6, 0, "from config")
values.write(6, 1, xlwt.Formula("Config!B1+1"))
values.write(7, 0, "tab\tand\nline and back\\slash")
book.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "xlwt-typed-cells.xls"))
