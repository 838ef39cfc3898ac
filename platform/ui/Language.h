#pragma once
// The program speaks Russian whatever the system's locale: the Russian locale
// is the default of every number, date and month name Qt draws, and Qt's own
// texts (standard buttons, calendar, context menus) come from its Russian
// translations.

class QCoreApplication;

namespace vesk::ui {

// Sets the Russian locale as the default and installs Qt's Russian
// translations; false when the translations are not installed (Qt's own
// texts then stay English).
bool useRussian(QCoreApplication& app);

} // namespace vesk::ui
