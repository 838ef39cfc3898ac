#pragma once
// The import of limits from a workbook ("Загрузка из Excel" of the limits
// window, command "fmPlans.BitBtn4Click"): docs/LIMITSIMPORT.md.

#include <QVariant>

namespace vesk {
class TExcelWriter;
}

namespace fuel {
void importLimits();

// The import's reading, after the operator's staging rows were emptied:
// sends the rows of the sheet `xl` has selected to usp_import_excel_plan for
// the branch `branch`, in batches (one call and one transaction each), with
// the progress window on long sheets. Throws vesk::Error naming the sheet
// row when a row fails or is refused; the caller then empties the staging
// rows again.
void importSheetRows(vesk::TExcelWriter& xl, const QVariant& branch);
}
