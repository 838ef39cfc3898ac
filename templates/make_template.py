#!/usr/bin/env python3
"""Builds one workbook template (.xltx) from its description (.json).

Usage: make_template.py DESCRIPTION.json OUTPUT.xltx

The description is the reviewable source of the template; the file it makes
is what an administrator may open and adjust in LibreOffice or Excel. Keys:

  "sheets": list of sheets, each with
    "name":     sheet name
    "columns":  {"A": width, ...}            column widths in characters
    "rows":     {"9": height, ...}           row heights in points
    "cells":    [{"ref": "A1", "value": ..., "bold": bool, "italic": bool,
                  "size": points, "align": "left|center|right",
                  "valign": "top|center|bottom", "wrap": bool,
                  "format": number format code, "color": "RRGGBB",
                  "rotate": degrees, "shrink": bool}, ...]
                                             "shrink": the text shrinks to fit its
                                             cell (a value that may be longer than
                                             a fixed field of the form)
    "merge":    ["A1:O1", ...]
    "grid":     {"to": "FZ", "width": 0.8}      one width for columns A to "to"
                                             (the forms' fine grid; "columns" overrides)
    "lines":    ["R8:CG8", ...]              thin line under a fill-in field
    "boxes":    [{"range": "BF32:CG39", "cols": ["BT", "CA"], "rows": [33, 34],
                  "style": "thin", "outline": "medium"}]
                                             a table: its outline, a line left of
                                             each column given, a line under each
                                             row given
    "borders":  [{"range": "A7:O9", "style": "thin|medium|thick",
                  "outline": "medium"}]     grid lines, optional outer edge
    "font":     {"name": ..., "size": ...}   default font of the sheet cells
    "page":     {"orientation": "portrait|landscape", "paper": "A4",
                 "fit_width": 1, "fit_height": 0, "margins": {"left": cm,...},
                 "print_title_rows": "7:9", "print_area": "A1:O40",
                 "center_horizontally": bool}
    "freeze":   "A10"
    "formats":  [{"range": "B5:W504", "shrink": true}]
                                             the alignment of the cells a report
                                             writes its rows into (a long value
                                             shrinks to fit its column)
"""

import json
import sys

from openpyxl import Workbook
from openpyxl.styles import Alignment, Border, Font, Side
from openpyxl.utils import column_index_from_string, get_column_letter, range_boundaries
from openpyxl.worksheet.properties import PageSetupProperties

CM = 1 / 2.54  # openpyxl takes margins in inches


def apply_cells(ws, cells, default_font):
    for item in cells:
        cell = ws[item["ref"]]
        if "value" in item:
            cell.value = item["value"]
        font = dict(default_font)
        for key in ("bold", "italic", "size", "underline"):
            if key in item:
                font[key] = item[key]
        if "color" in item:
            font["color"] = item["color"]
        cell.font = Font(**font)
        if any(k in item for k in ("align", "valign", "wrap", "rotate", "shrink")):
            cell.alignment = Alignment(horizontal=item.get("align"),
                                       vertical=item.get("valign"),
                                       wrap_text=item.get("wrap"),
                                       shrink_to_fit=item.get("shrink"),
                                       text_rotation=item.get("rotate", 0))
        if "format" in item:
            cell.number_format = item["format"]


def apply_formats(ws, formats):
    for item in formats:
        min_col, min_row, max_col, max_row = range_boundaries(item["range"])
        for row in range(min_row, max_row + 1):
            for col in range(min_col, max_col + 1):
                ws.cell(row=row, column=col).alignment = Alignment(
                    horizontal=item.get("align"), vertical=item.get("valign"),
                    wrap_text=item.get("wrap"), shrink_to_fit=item.get("shrink"))


def apply_borders(ws, borders):
    for item in borders:
        min_col, min_row, max_col, max_row = range_boundaries(item["range"])
        inner = Side(style=item.get("style", "thin"))
        outer = Side(style=item.get("outline", item.get("style", "thin")))
        for row in range(min_row, max_row + 1):
            for col in range(min_col, max_col + 1):
                ws.cell(row=row, column=col).border = Border(
                    left=outer if col == min_col else inner,
                    right=outer if col == max_col else inner,
                    top=outer if row == min_row else inner,
                    bottom=outer if row == max_row else inner)


def set_side(cell, **sides):
    """Sets some edges of a cell's border, keeping the others."""
    b = cell.border
    current = {"left": b.left, "right": b.right, "top": b.top, "bottom": b.bottom}
    current.update(sides)
    cell.border = Border(**current)


def apply_lines(ws, lines):
    for ref in lines:
        min_col, min_row, max_col, max_row = range_boundaries(ref)
        for col in range(min_col, max_col + 1):
            set_side(ws.cell(row=max_row, column=col), bottom=Side(style="thin"))


def apply_boxes(ws, boxes):
    for item in boxes:
        min_col, min_row, max_col, max_row = range_boundaries(item["range"])
        inner = Side(style=item.get("style", "thin"))
        outer = Side(style=item.get("outline", item.get("style", "thin")))
        for col in [column_index_from_string(c) for c in item.get("cols", [])]:
            for row in range(min_row, max_row + 1):
                set_side(ws.cell(row=row, column=col), left=inner)
        for row in item.get("rows", []):
            for col in range(min_col, max_col + 1):
                set_side(ws.cell(row=row, column=col), bottom=inner)
        for row in range(min_row, max_row + 1):
            set_side(ws.cell(row=row, column=min_col), left=outer)
            set_side(ws.cell(row=row, column=max_col), right=outer)
        for col in range(min_col, max_col + 1):
            set_side(ws.cell(row=min_row, column=col), top=outer)
            set_side(ws.cell(row=max_row, column=col), bottom=outer)


def apply_page(ws, page):
    ws.page_setup.orientation = page.get("orientation", "portrait")
    ws.page_setup.paperSize = ws.PAPERSIZE_A4
    if "fit_width" in page or "fit_height" in page:
        ws.sheet_properties.pageSetUpPr = PageSetupProperties(fitToPage=True)
        ws.page_setup.fitToWidth = page.get("fit_width", 1)
        ws.page_setup.fitToHeight = page.get("fit_height", 0)
    for side, cm in page.get("margins", {}).items():
        setattr(ws.page_margins, side, cm * CM)
    if "print_title_rows" in page:
        ws.print_title_rows = page["print_title_rows"]
    if "print_area" in page:
        ws.print_area = page["print_area"]
    ws.print_options.horizontalCentered = page.get("center_horizontally", False)


def build(description):
    wb = Workbook()
    wb.remove(wb.active)
    for sheet in description["sheets"]:
        ws = wb.create_sheet(sheet["name"])
        default_font = sheet.get("font", {"name": "Arial", "size": 10})
        if "grid" in sheet:
            last = column_index_from_string(sheet["grid"]["to"])
            for col in range(1, last + 1):
                ws.column_dimensions[get_column_letter(col)].width = sheet["grid"]["width"]
        for letter, width in sheet.get("columns", {}).items():
            ws.column_dimensions[letter].width = width
        for row, height in sheet.get("rows", {}).items():
            ws.row_dimensions[int(row)].height = height
        apply_cells(ws, sheet.get("cells", []), default_font)
        apply_formats(ws, sheet.get("formats", []))
        apply_borders(ws, sheet.get("borders", []))
        apply_lines(ws, sheet.get("lines", []))
        apply_boxes(ws, sheet.get("boxes", []))
        for ref in sheet.get("merge", []):
            ws.merge_cells(ref)
        if "page" in sheet:
            apply_page(ws, sheet["page"])
        if "freeze" in sheet:
            ws.freeze_panes = sheet["freeze"]
    wb.template = True
    return wb


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        description = json.load(f)
    build(description).save(sys.argv[2])


if __name__ == "__main__":
    main()
