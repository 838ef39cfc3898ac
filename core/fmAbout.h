#pragma once
// "О программе": the build date and the help-desk telephones the server
// keeps; and the help commands of the fuel and the transport pages.

#include "ui/FixedForm.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QUrl>
#include <functional>

class TfmAbout : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmAbout(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* tVer;
    QPlainTextEdit* Memo1;
    QLabel* info1;
    QLabel* phone1;
    QLabel* info2;
    QLabel* phone2;
    QLabel* info3;
    QLabel* phone3;

    // TfmMain.Fuel_25Click: the build date, the telephones from spVer, the
    // box shown modally; spVer is closed when it closes.
    void showFromMain();
};

extern TfmAbout* fmAbout;

// The help commands (TfmMain.Fuel_24Click and TfmMain.TS_15Click). The help
// documents are HTML pages shipped with the program; the desktop's viewer
// (the web browser) opens them. A document is looked for in the start
// directory first, then beside the program: in its folder, its "help"
// sub-folder and the "help" folder next to the program's folder.
namespace vesk::help {

inline const QString kFuelHelp = QStringLiteral("instr.html");
inline const QString kTransportHelp = QStringLiteral("instr_ts.html");

// The full path of a help document; empty when it is nowhere to be found.
QString findHelpFile(const QString& fileName);

// Opens a help document with the desktop's viewer; a document that cannot be
// found, or a viewer that cannot be started, is told in a message.
void showHelp(const QString& fileName);
void showFuelHelp();
void showTransportHelp();

// What opens a document: QDesktopServices::openUrl unless replaced (tests
// replace it so that nothing is launched). nullptr restores the desktop's.
using Opener = std::function<bool(const QUrl&)>;
void setOpener(Opener opener);
// The program that shows web pages on this desktop; empty when there is none.
QString htmlViewer();

} // namespace vesk::help
