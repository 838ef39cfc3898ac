#pragma once
// Reads a saved workbook back with a reader that is not ours (openpyxl) and
// gives what it saw as JSON: per sheet its merges, column widths, page set-up
// and, per cell, the value, its type, the cached value of a formula, bold,
// font size, fill colour, border styles, number format and alignment.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

namespace probe {

inline const char* script()
{
    return R"PY(
import json, sys, datetime
from openpyxl import load_workbook
path = sys.argv[1]
wb = load_workbook(path)
cached = load_workbook(path, data_only=True)
def plain(v):
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
        return v.isoformat()
    return v
out = {"template": wb.template, "sheets": []}
for ws in wb.worksheets:
    cs = cached[ws.title]
    s = {"name": ws.title, "max_row": ws.max_row,
         "merges": sorted(str(m) for m in ws.merged_cells.ranges),
         "widths": {k: d.width for k, d in ws.column_dimensions.items() if d.width},
         "orientation": ws.page_setup.orientation, "paper": ws.page_setup.paperSize,
         "print_titles": ws.print_title_rows, "cells": {}}
    for row in ws.iter_rows():
        for c in row:
            b = c.border
            fill = c.fill.fgColor.rgb if c.fill and c.fill.fill_type == "solid" else None
            s["cells"][c.coordinate] = {
                "v": plain(c.value), "t": c.data_type, "cached": plain(cs[c.coordinate].value),
                "bold": bool(c.font.b), "size": c.font.sz, "fill": fill,
                "border": [b.left.style, b.top.style, b.bottom.style, b.right.style],
                "fmt": c.number_format, "h": c.alignment.horizontal, "vert": c.alignment.vertical}
    out["sheets"].append(s)
print(json.dumps(out, ensure_ascii=False))
)PY";
}

// A Python 3 that has openpyxl, or empty.
inline QString python()
{
    for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(candidate, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return candidate;
    }
    return {};
}

// The message of a test that cannot run without the reader: a missing tool
// fails the run, it never skips a test in silence.
inline const char* missing()
{
    return "python3 with openpyxl is not installed (scripts/setup-debian.sh installs python3-openpyxl)";
}

// Empty object with `error` set when the reader failed.
inline QJsonObject read(const QString& path, QString* error = nullptr)
{
    QProcess p;
    p.start(python(), {QStringLiteral("-c"), QString::fromUtf8(script()), path});
    p.waitForFinished(60000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &parse);
    if (parse.error != QJsonParseError::NoError && error)
        *error = QStringLiteral("openpyxl's reading is no JSON: ") + parse.errorString();
    return doc.object();
}

inline QJsonObject cell(const QJsonObject& book, int sheet, const QString& ref)
{
    return book[QStringLiteral("sheets")].toArray().at(sheet - 1).toObject()[QStringLiteral("cells")]
        .toObject()[ref].toObject();
}

inline QJsonObject sheet(const QJsonObject& book, int sheet)
{
    return book[QStringLiteral("sheets")].toArray().at(sheet - 1).toObject();
}

} // namespace probe

