#pragma once
// The import of limits from a workbook ("Загрузка из Excel" of the limits
// window, command "fmPlans.BitBtn4Click"): docs/LIMITSIMPORT.md.

namespace fuel {
void importLimits();
}
