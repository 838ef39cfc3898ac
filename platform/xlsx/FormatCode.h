#pragma once
// Number format codes as a workbook stores them, and the local notation the
// reports are written in.

#include <QString>

namespace vesk::xlsx {

// A format in the local notation of the reports (blank or no-break space
// groups thousands, comma marks decimals: "# ##0,000") turned into the
// workbook's own code ("#,##0.000"), which every reader displays with its
// own separators. Quoted text and escaped characters are kept as they stand.
QString formatCodeFromLocal(const QString& local);

// The built-in format id for a code, or -1 when the code needs its own entry.
int builtinFormatId(const QString& code);
// The code of a built-in id (empty when unknown).
QString builtinFormatCode(int id);

// True when numbers under this format show dates or times.
bool isDateFormat(int id, const QString& code);

} // namespace vesk::xlsx
