// The settings, row-order, loading-information and About dialogs and the help
// commands, over the demo catalogue of the embedded server, driven through the
// dialog seam as the main window's openers show them.

#include "OperatorContext.h"
#include "SQL1.h"
#include "ServerSignIn.h"
#include "TestCatalogue.h"
#include "fmAbout.h"
#include "fmInfo.h"
#include "fmOrder.h"
#include "fmSettings.h"
#include "format/Clock.h"
#include "format/DateTimeFormat.h"
#include "format/Errors.h"
#include "forms/RoleTable.h"
#include "server/Procedure.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

using vesk::ui::ScriptedDialogs;

namespace {

// Branch 1 of the demo: storage/fuel=sort, in the order of storage and fuel.
// The dialog lists them by settlement: 1/1, 3/4, 4/1, 4/2 (Верхний), then
// 2/2, 2/3 (Озёрный).
const QString kBranch1Order = u"1/1=1 2/2=5 2/3=6 3/4=2 4/1=3 4/2=4"_qs;

// Adds procedures under names of their own to the embedded server. A test points a dataset at one
// with setProcedureName(), so the dialog's own code runs unchanged against a slow, failing or
// refusing server.
void registerTestImports()
{
    using vesk::server::Access;
    using vesk::server::ProcedureContext;
    // The 400 ms leave room for the check that infoImportKeepsTheWindowPaintingButClosed() makes
    // 150 ms after the start.
    vesk::server::addProcedureForTesting({u"usp_test_import_slow"_qs, {vesk::server::in("@org", vesk::FieldType::Integer)},
                                          Access::Write, [](ProcedureContext&) { QThread::msleep(400); }});
    vesk::server::addProcedureForTesting({u"usp_test_import_fails"_qs,
                                          {vesk::server::in("@org", vesk::FieldType::Integer)}, Access::Write,
                                          [](ProcedureContext&) {
                                              // Thrown inside the procedure;
                                              // infoFailedImportLeavesRowsAndSaysNothing() expects
                                              // this text to reach the caller unchanged.
                                              throw vesk::DatabaseError(u"Нет связи с филиалом."_qs);
                                          }});
    // The settings write as the server answers a writer it refuses: -1, nothing written.
    using FT = vesk::FieldType;
    // Twelve texts and then seven integer flags. The dialog's save fills its parameters by name,
    // so a parameter added to that save has to be added here too.
    std::vector<vesk::ParamDecl> settings;
    for (const char* text : {"@dir", "@inj", "@buh", "@eko", "@isp", "@tel", "@email", "@por1", "@por2", "@por3",
                             "@fuel1", "@fuel2"})
        settings.push_back(vesk::server::in(text, FT::Text, 100));
    for (const char* flag : {"@tab", "@tip", "@region", "@post_mes", "@den", "@ost", "@zone"})
        settings.push_back(vesk::server::in(flag, FT::Integer));
    vesk::server::addProcedureForTesting({u"usp_test_up_ispolnitel_refused"_qs, settings, Access::Write,
                                          [](ProcedureContext& c) { c.setReturn(-1); }});
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT

    // The demo's last loads are made relative to its day: branch 1 on 18.12.2026
    // at 9:15, branch 2 on 17.12.2026 at 16:30.
    vesk::TestClock clock_{QDateTime(QDate(2026, 12, 19), QTime(12, 0))};
    std::unique_ptr<vesk::testing::TestCatalogue> catalogue_;
    std::unique_ptr<ScriptedDialogs> seam_;

    // The workstation: its branch, the operator's role and code, signed in
    // on the server as the login leaves it (every demo password is "demo").
    void signIn(int branch, int role, int user)
    {
        // The operator is set on both sides, in the context the forms read and in the server's
        // session. The server decides by its own session, so changing the context alone would not
        // test a refusal.
        OperatorContext.PunktCode = branch;
        OperatorContext.RoleCode = role;
        OperatorContext.UserCode = user;
        QVERIFY(vesk::testing::signInOnServer(SQL->conn, user));
    }

    // The fixture's own statements go through the server's API.
    void exec(const QString& sql) { catalogue_->exec(sql); }
    QVariant scalar(const QString& sql) { return catalogue_->scalar(sql); }

    // Reads a branch's numbering straight from the tables, independent of the dialog's list. The
    // inner query sorts before the rows are joined with blanks, so storage 4, fuel 1, number 3
    // appears as "4/1=3" at a fixed place in the text.
    QString orderOnServer(int branch)
    {
        return scalar(u"SELECT group_concat(k, ' ') FROM (SELECT sf.storage || '/' || sf.fuel || '=' || sf.sort AS k "
                      "FROM storage_fuel sf JOIN storage s ON s.code = sf.storage WHERE s.org = %1 "
                      "ORDER BY sf.storage, sf.fuel)"_qs.arg(branch))
            .toString();
    }

    // The cast gives plain "0" or "1", whatever form the flag is stored in.
    QString visibleOnServer(int storage, int fuel)
    {
        return scalar(u"SELECT CAST(visible AS INTEGER) FROM storage_fuel WHERE storage = %1 AND fuel = %2"_qs.arg(storage).arg(fuel))
            .toString();
    }

    // The order list's current row as storage/fuel=sort.
    static QString currentOrderRow()
    {
        // Read from the client's dataset, so a test can compare what the operator sees with what
        // orderOnServer() finds.
        vesk::StoredProc& l = SQL->spSort;
        return u"%1/%2=%3"_qs.arg(l.fieldByName(u"code_storage").asInteger())
            .arg(l.fieldByName(u"code_fuel").asInteger())
            .arg(l.fieldByName(u"sort").asInteger());
    }

    // Presses Space on the order grid's check box of a row, as the operator does.
    static void toggleVisible(int row)
    {
        // The view takes the focus first and then the cell in column 4, because the key press acts
        // on the current cell. Moving the current cell also moves the dataset's cursor, which
        // writes an edit pending on another row.
        QTableView* view = fmOrder->DBGridEh1->view();
        view->setFocus();
        view->setCurrentIndex(view->model()->index(row, 4));
        QTest::keyClick(view, Qt::Key_Space);
    }

    // Saves a picture of a dialog when VESK_DIALOG_SHOTS names a folder.
    static void shot(QWidget& w, const char* name)
    {
        // Without the variable the folder is empty and nothing is written, so ordinary runs leave
        // no pictures behind.
        const QString folder = qEnvironmentVariable("VESK_DIALOG_SHOTS");
        if (!folder.isEmpty())
            w.grab().save(folder + u'/' + QLatin1String(name) + u".png"_qs);
    }

private Q_SLOTS:
    // Done once for the whole run, while init() repeats before each test and builds the catalogue
    // anew.
    void initTestCase() { registerTestImports(); }

    void init()
    {
        // The order matters from here on: the connection string comes from the catalogue, signing
        // in needs the open connection, and the dialogs work on the global SQL.
        catalogue_ = std::make_unique<vesk::testing::TestCatalogue>();
        // Back to the defaults, so that a branch, role or start folder set by an earlier test does
        // not carry over.
        OperatorContext = TOperatorContext{};
        OperatorContext.BuildDate = kBuildDate;
        SQL = new TSQL;
        SQL->conn.setConnectionString(catalogue_->connectionString());
        SQL->conn.open();
        // The starting point is the administrator at branch 0. Tests of another role or branch
        // sign in again before they show the dialog.
        signIn(0, rlAdmin, 1);
        seam_ = std::make_unique<ScriptedDialogs>();
        fmInfo = new TfmInfo;
        fmAbout = new TfmAbout;
        fmSettings = new TfmSettings;
        fmOrder = new TfmOrder;
    }

    // Undoes init() in reverse: the dialogs go before the data module they read, and the module
    // goes before the catalogue it is connected to. The globals are set to null so that no pointer
    // to a deleted object stays behind.
    void cleanup()
    {
        delete fmOrder;
        fmOrder = nullptr;
        delete fmSettings;
        fmSettings = nullptr;
        delete fmAbout;
        fmAbout = nullptr;
        delete fmInfo;
        fmInfo = nullptr;
        seam_.reset();
        delete SQL;
        SQL = nullptr;
        // A help test may have installed an opener that refers to its own local variables, which
        // are gone by now.
        vesk::help::setOpener(nullptr);
        catalogue_.reset();
    }

    // ---- Settings ---------------------------------------------------------

    void settingsOpenShowTheRowAndSaveRoundTrips()
    {
        // The first checks compare the dialog with the demo row; the second half changes some
        // boxes and presses the save button, and the result is read after showFromMain() has
        // returned.
        seam_->onShow = [this](QDialog&) {
            shot(*fmSettings, "settings");
            QCOMPARE(fmSettings->dir->text(), u"Иванов И.И."_qs);
            QCOMPARE(fmSettings->email->text(), u"fuel@example.org"_qs);
            QCOMPARE(fmSettings->por1->currentText(), u"По умолчанию"_qs);
            QCOMPARE(fmSettings->fuel2->currentText(), u"Не выбрано"_qs);
            QVERIFY(fmSettings->CheckBox1->isChecked());
            QVERIFY(!fmSettings->chZone->isChecked());

            // Index 1 is saved as "city" and index 3 as "fuel"; por3 is left alone and keeps
            // "default".
            fmSettings->por1->setCurrentIndex(1);
            fmSettings->por2->setCurrentIndex(3);
            fmSettings->fuel1->setCurrentIndex(TfmSettings::GetIndexByNameFuel(u"Природный газ"_qs));
            fmSettings->CheckBox1->setChecked(false);
            fmSettings->chTip->setChecked(true);
            fmSettings->chOst->setChecked(true);
            fmSettings->BOk->click();
        };
        fmSettings->showFromMain();
        // One message in the list also shows that nothing else was reported during the save.
        QCOMPARE(seam_->texts(), QStringList{u"Для вступления изменений в силу, необходимо перезапустить программу."_qs});
        QCOMPARE(seam_->messages.front().caption, u"Vesk"_qs);
        QVERIFY(!fmSettings->isVisible());
        QVERIFY(!SQL->spIspolnitel.isOpen());
        // The seven flags are joined without a separator in the order tab, tip, region, post_mes,
        // den, ost, zone. CheckBox1 was cleared, chTip and chOst were ticked, so the text is
        // 0100010.
        QCOMPARE(scalar(u"SELECT por1 || '|' || por2 || '|' || por3 || '|' || fuel1 || '|' || fuel2 || '|' || tab || tip "
                        "|| region || post_mes || den || ost || zone || '|' || dir FROM ispolnitel"_qs)
                     .toString(),
                 u"city|fuel|default|Природный газ|Не выбрано|0100010|Иванов И.И."_qs);
    }

    void settingsRefusedByTheServerStayOpenAndSayNotSaved()
    {
        // A viewer that reaches the dialog: the server refuses, whatever the buttons say.
        signIn(0, rlFuelView, 4);
        // Read before the dialog opens, so the last check compares with the stored value and not
        // with a constant.
        const QString before = scalar(u"SELECT dir FROM ispolnitel"_qs).toString();
        bool stayedOpen = false;
        seam_->onShow = [&](QDialog&) {
            fmSettings->dir->setText(u"Новиков Н.Н."_qs);
            fmSettings->BOk->click();
            // Kept in a variable because the dialog is closed two lines further on and the answer
            // is needed after showFromMain().
            stayedOpen = fmSettings->isVisible();
            QCOMPARE(fmSettings->dir->text(), u"Новиков Н.Н."_qs);
            fmSettings->close();
        };
        fmSettings->showFromMain();
        QVERIFY(stayedOpen);
        QCOMPARE(seam_->texts(), QStringList{u"Изменения не сохранены: роль пользователя не позволяет их вносить."_qs});
        QCOMPARE(scalar(u"SELECT dir FROM ispolnitel"_qs).toString(), before);
    }

    // An empty "stored" leaves the demo row as it is, an empty "shownBox" skips the look at the
    // opening state, and an empty "action" just presses the save button. The save itself happens
    // in every case.
    void settingsEdgeCases_data()
    {
        QTest::addColumn<QString>("stored"); // SET clause of the row before opening
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("shownBox"); // "box=text" the dialog shows at opening
        QTest::addColumn<QString>("saved");    // column expression read back after the save
        QTest::addColumn<QString>("value");

        // The whole path of one flag: the row holds 0, the box opens clear, the tick is saved as
        // 1.
        QTest::newRow("tab 0 opens unticked, ticking saves 1")
            << "tab = 0" << "tick CheckBox1" << "CheckBox1=0" << "tab" << "1";
        QTest::newRow("city shows its item") << "por1 = 'city'" << "" << "por1=Нас. пункт" << "por1" << "city";
        QTest::newRow("empty sort key selects nothing and saves empty")
            << "por2 = ''" << "" << "por2=" << "por2" << "";
        // The stored key is lost on saving: "weekday" matches no item, so nothing is selected and
        // an empty text replaces it.
        QTest::newRow("unknown sort key selects nothing") << "por3 = 'weekday'" << "" << "por3=" << "por3" << "";
        QTest::newRow("null fuel selects nothing") << "fuel2 = NULL" << "" << "fuel2=" << "fuel2" << "";
        QTest::newRow("typed text that is no item saves empty")
            << "" << "type por3 Что-то" << "" << "por3" << "";
        QTest::newRow("typed item text saves its key")
            << "" << "type por3 Вид топлива" << "" << "por3" << "fuel";
        // The two columns are read back as one text without a separator, "default" followed by "Не
        // выбрано".
        QTest::newRow("defaults reset the boxes") << "por1 = 'city', fuel2 = 'Дрова'" << "defaults" << ""
                                                  << "por1 || fuel2" << "defaultНе выбрано";
        // Zone 1, tab 0 and the name in dir, joined, give "10Иванов И.И."; the defaults button
        // must leave these three alone.
        QTest::newRow("defaults keep check boxes and texts")
            << "zone = 1, tab = 0" << "defaults" << "" << "zone || tab || dir" << "10Иванов И.И.";
        // The brackets make the blank visible in the comparison: "[ ]" differs from the "[]" of
        // the next case, where the field was not entered.
        QTest::newRow("signatory entered and left empty saves one blank")
            << "" << "empty buh" << "" << "'[' || buh || ']'" << "[ ]";
        QTest::newRow("empty signatory never entered saves empty")
            << "eko = NULL" << "" << "eko=" << "'[' || eko || ']'" << "[]";
        // A stored 2 opens as a clear box, so saving without touching it writes 0 over the 2.
        QTest::newRow("flag read as the text 1 only") << "den = 2" << "" << "chDen=0" << "den" << "0";
    }

    void settingsEdgeCases()
    {
        QFETCH(QString, stored);
        QFETCH(QString, action);
        QFETCH(QString, shownBox);
        QFETCH(QString, saved);
        QFETCH(QString, value);
        if (!stored.isEmpty())
            exec(u"UPDATE ispolnitel SET "_qs + stored);
        seam_->onShow = [&](QDialog&) {
            if (!shownBox.isEmpty()) {
                // The name ends at the first "=" and the text is everything after it, so "por2="
                // asks for the box por2 with an empty text.
                const QString name = shownBox.section(u'=', 0, 0);
                const QString text = shownBox.section(u'=', 1);
                // The kind of control is found by trying the types in turn: combo box, check box,
                // and otherwise a line edit. A name in the table must belong to one of them.
                if (auto* box = fmSettings->findChild<QComboBox*>(name)) {
                    QCOMPARE(box->currentText(), text);
                    // An empty text must go together with no selection, so an item with an empty
                    // caption would not pass for "nothing selected".
                    QCOMPARE(TfmSettings::selectedIndex(box) < 0, text.isEmpty());
                } else if (auto* check = fmSettings->findChild<QCheckBox*>(name)) {
                    QCOMPARE(check->isChecked(), text == u"1");
                } else {
                    QCOMPARE(fmSettings->findChild<QLineEdit*>(name)->text(), text);
                }
            }
            if (action == u"tick CheckBox1") {
                fmSettings->CheckBox1->setChecked(true);
            } else if (action.startsWith(u"type ")) {
                // The text starts at the third word and runs to the end, so "type por3 Вид
                // топлива" enters both words of the item. The second word is for the reader; the
                // text goes to por3 in any case.
                fmSettings->por3->setEditText(action.section(u' ', 2));
            } else if (action == u"defaults") {
                fmSettings->BitBtn1->click();
            } else if (action == u"empty buh") {
                // The blank is put in when the focus leaves the field. Clearing the text alone
                // would not show it, so the focus goes into buh and then on to dir.
                fmSettings->buh->setFocus(Qt::TabFocusReason);
                fmSettings->buh->clear();
                fmSettings->dir->setFocus(Qt::TabFocusReason);
                QCOMPARE(fmSettings->buh->text(), u" "_qs);
            }
            fmSettings->BOk->click();
        };
        fmSettings->showFromMain();
        // Exactly one message, the restart notice after a successful save, is expected in every
        // case, even where an unknown text was typed.
        QCOMPARE(seam_->messages.size(), size_t(1));
        QCOMPARE(scalar(u"SELECT "_qs + saved + u" FROM ispolnitel"_qs).toString(), value);
    }

    void settingsTabOrderVisitsButtonsThenGroups()
    {
        // The expected order is fixed by object name: the two buttons, the signatories and
        // contacts, the sort and fuel boxes with their defaults button, then the check boxes. A
        // control added to the dialog needs its place here.
        const QStringList expected = {u"BOk"_qs,      u"BCancel"_qs,   u"buh"_qs,   u"dir"_qs,      u"eko"_qs,
                                      u"email"_qs,    u"inj"_qs,       u"isp"_qs,   u"tel"_qs,      u"por1"_qs,
                                      u"por2"_qs,     u"por3"_qs,      u"fuel1"_qs, u"fuel2"_qs,    u"BitBtn1"_qs,
                                      u"CheckBox1"_qs, u"chTip"_qs,    u"chRegion"_qs, u"chPost_mes"_qs, u"chDen"_qs,
                                      u"chOst"_qs,    u"chZone"_qs};
        QStringList visited;
        QWidget* w = fmSettings->BOk;
        // Walks the dialog's focus chain from BOk until it comes round to BOk again. The test at
        // the end of the loop lets the first button be counted although start and end are the same
        // widget.
        do {
            // The chain also links widgets that Tab skips, inner parts that pass their focus to
            // another widget, and the window itself; the three conditions leave them out.
            if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && fmSettings->isAncestorOf(w))
                visited << w->objectName();
            w = w->nextInFocusChain();
        } while (w != fmSettings->BOk);
        QCOMPARE(visited, expected);
    }

    void settingsFailedSaveKeepsTheDialogOpenWithoutMessage()
    {
        seam_->onShow = [this](QDialog&) {
            fmSettings->chZone->setChecked(true);
            // The server has no procedure of this name, so the save fails with an exception,
            // unlike a refusal, which comes back as a return value.
            SQL->spUp_ispolnitel.setProcedureName(u"usp_up_ispolnitel_missing"_qs);
            // The handler is called directly, not through a click, so that the exception arrives
            // here and not in the application's error handling.
            QVERIFY_THROWS_EXCEPTION(vesk::DatabaseError, fmSettings->BOkClick());
            QVERIFY(fmSettings->isVisible());
            QVERIFY(seam_->messages.empty());
            fmSettings->BCancel->click();
            QVERIFY(!fmSettings->isVisible());
        };
        fmSettings->showFromMain();
        // The box was ticked before the failed save, so a 0 here shows that nothing reached the
        // table.
        QCOMPARE(scalar(u"SELECT zone FROM ispolnitel"_qs).toInt(), 0);
    }

    // A save the server refuses is shown as a refusal: no restart notice,
    // the dialog stays open with what was entered, the row keeps its values.
    void settingsRefusedSaveIsShownAndKeepsTheDialogOpen()
    {
        seam_->onShow = [this](QDialog&) {
            fmSettings->chZone->setChecked(true);
            fmSettings->dir->setText(u"Петров П.П."_qs);
            // The operator is still the administrator from init(), so the refusal can come only
            // from the procedure's return value of -1 and not from the role.
            SQL->spUp_ispolnitel.setProcedureName(u"usp_test_up_ispolnitel_refused"_qs);
            fmSettings->BOk->click();
            QVERIFY(fmSettings->isVisible());
            QCOMPARE(fmSettings->dir->text(), u"Петров П.П."_qs);
            QVERIFY(fmSettings->chZone->isChecked());
            fmSettings->BCancel->click();
        };
        fmSettings->showFromMain();
        QCOMPARE(seam_->texts(),
                 QStringList{u"Изменения не сохранены: роль пользователя не позволяет их вносить."_qs});
        QCOMPARE(scalar(u"SELECT zone || '|' || dir FROM ispolnitel"_qs).toString(), u"0|Иванов И.И."_qs);
    }

    void settingsLookupsByIndexAndName()
    {
        // The sort keys have the indexes 0 to 3. An index on either side, 4 or -1, gives an empty
        // text, and an unknown name gives -1.
        QCOMPARE(TfmSettings::GetNameByIndex(3), u"fuel"_qs);
        QCOMPARE(TfmSettings::GetNameByIndex(4), QString());
        QCOMPARE(TfmSettings::GetNameByIndex(-1), QString());
        QCOMPARE(TfmSettings::GetIndexByName(u"name"_qs), 2);
        // The search respects case: "City" is not the key "city".
        QCOMPARE(TfmSettings::GetIndexByName(u"City"_qs), -1);
        QCOMPARE(TfmSettings::fuelItems().size(), 19);
        // With 19 fuels the last index is 18, and 19 already lies outside.
        QCOMPARE(TfmSettings::GetNameByIndexFuel(18), u"Чульманский уголь"_qs);
        QCOMPARE(TfmSettings::GetNameByIndexFuel(19), QString());
        QCOMPARE(TfmSettings::GetIndexByNameFuel(u"Природный газ"_qs), 12);
        QCOMPARE(TfmSettings::GetIndexByNameFuel(u"природный газ"_qs), -1);
    }

    // ---- Row order --------------------------------------------------------

    void orderMovesOnBranchWorkstation()
    {
        signIn(1, rlFuel, 6);
        int reloads = 0;
        seam_->onShow = [this](QDialog&) {
            shot(*fmOrder, "order");
            QVERIFY(fmOrder->SBUp->isEnabled());
            QCOMPARE(SQL->spSort.recordCount(), 6);
            // List rows count from 0, so row 2 is 4/1 with number 3. Moving it up exchanges its
            // number with 3/4, which had 2, and the cursor follows the row to position 1.
            SQL->spSort.setCurrentRow(2);
            QCOMPARE(currentOrderRow(), u"4/1=3"_qs);
            fmOrder->SBUp->click();
            QCOMPARE(orderOnServer(1), u"1/1=1 2/2=5 2/3=6 3/4=3 4/1=2 4/2=4"_qs);
            QCOMPARE(currentOrderRow(), u"4/1=2"_qs);
            QCOMPARE(SQL->spSort.currentRow(), 1);
            // The opposite move must restore the starting order exactly, which shows that the two
            // buttons are inverse steps.
            fmOrder->SBDown->click();
            QCOMPARE(orderOnServer(1), kBranch1Order);
            QCOMPARE(currentOrderRow(), u"4/1=3"_qs);

            // Up on the row numbered 1 keeps it at 1, and the cursor on it.
            SQL->spSort.setCurrentRow(0);
            fmOrder->SBUp->click();
            QCOMPARE(orderOnServer(1), kBranch1Order);
            QCOMPARE(currentOrderRow(), u"1/1=1"_qs);
            QCOMPARE(SQL->spSort.currentRow(), 0);

            // Nothing stops the last row from moving down.
            SQL->spSort.last();
            fmOrder->SBDown->click();
            // With no neighbour below to change places with, 2/3 goes from 6 to 7 and leaves the
            // number 6 unused.
            QCOMPARE(orderOnServer(1), u"1/1=1 2/2=5 2/3=7 3/4=2 4/1=3 4/2=4"_qs);
            QCOMPARE(currentOrderRow(), u"2/3=7"_qs);
            fmOrder->BExit->click();
        };
        // The callback must come once, after the dialog has closed its list, however many moves
        // were made in between.
        fmOrder->showFromMain(1, [&reloads] {
            ++reloads;
            QVERIFY(!SQL->spSort.isOpen());
        });
        QCOMPARE(reloads, 1);
        QCOMPARE(seam_->shown, std::vector<QString>{u"fmOrder"_qs});
    }

    void orderMoveFailingMidwayLeavesNoTwoRowsOfOneNumber_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("key"); // storage/fuel of the moved row
        // The list's numbers rise with its rows, so the row in the table also gives the number
        // expected after the failure: row 2 must show 3 again, and row 1 in the next case must
        // show 2.
        QTest::newRow("up") << "SBUp" << 2 << "4/1";
        QTest::newRow("down") << "SBDown" << 1 << "3/4";
    }
    void orderMoveFailingMidwayLeavesNoTwoRowsOfOneNumber()
    {
        QFETCH(QString, button);
        QFETCH(int, row);
        // The same key serves twice: split in two it limits the trigger to the moved row, and
        // whole it is compared with the row the cursor stands on afterwards.
        QFETCH(QString, key);
        signIn(1, rlFuel, 6);
        // The server fails when the moved row takes its new number, after its
        // neighbour has already made room.
        exec(u"CREATE TRIGGER fail_move BEFORE UPDATE OF sort ON storage_fuel "
             "WHEN NEW.storage = %1 AND NEW.fuel = %2 BEGIN SELECT RAISE(ABORT, 'Нет связи с сервером.'); END"_qs
                 .arg(key.section(u'/', 0, 0), key.section(u'/', 1)));
        seam_->onShow = [&](QDialog&) {
            SQL->spSort.setCurrentRow(row);
            // The failure is shown in the error box where the handler runs.
            fmOrder->findChild<QToolButton*>(button)->click();
            // The test looks for the server's text anywhere in the messages, since the error box
            // may add words of its own.
            QVERIFY2(seam_->texts().join(u'\n').contains(u"Нет связи с сервером."_qs),
                     qPrintable(seam_->texts().join(u'\n')));
            // The neighbour had already changed its number when the trigger fired, so finding the
            // old order means that step was taken back as well.
            QCOMPARE(orderOnServer(1), kBranch1Order);
            // The list shows the server's numbers again, on the same row.
            QCOMPARE(currentOrderRow(), key + u'=' + QString::number(row + 1));
            fmOrder->BExit->click();
        };
        fmOrder->showFromMain(1, {});
        // Checked again after closing, because closing can write a pending edit.
        QCOMPARE(orderOnServer(1), kBranch1Order);
    }

    void orderAtHeadOfficeRenumbersButDoesNotMove()
    {
        // Multiplying by ten leaves gaps between the numbers, so a renumbering to 1, 2, 3 can be
        // told from an order that was left alone.
        exec(u"UPDATE storage_fuel SET sort = sort * 10"_qs);
        seam_->onShow = [this](QDialog&) {
            QCOMPARE(fmOrder->org->currentText(), u"Головное предприятие «Теплоэнерго»"_qs);
            QCOMPARE(SQL->spSort.recordCount(), 8); // every branch
            SQL->spSort.setCurrentRow(2);
            // With the rows of several branches in the list, neither button may change a number;
            // the following check still finds the tens.
            fmOrder->SBUp->click();
            fmOrder->SBDown->click();
            QCOMPARE(orderOnServer(1), u"1/1=10 2/2=50 2/3=60 3/4=20 4/1=30 4/2=40"_qs);

            // Setting the key chooses the branch, and orgClick() then loads its list: six rows
            // remain of the eight.
            fmOrder->org->setKeyValue(1);
            fmOrder->orgClick();
            QCOMPARE(SQL->spSort.recordCount(), 6);
            SQL->spSort.setCurrentRow(3);
            // Renumbers the chosen branch from 1, so 10, 20 up to 60 become 1, 2 up to 6, and the
            // cursor returns from row 3 to the first row.
            fmOrder->BRefresh->click();
            QCOMPARE(orderOnServer(1), kBranch1Order);
            QCOMPARE(orderOnServer(2), u"5/1=10"_qs); // another branch keeps its numbers
            QCOMPARE(SQL->spSort.currentRow(), 0);
            fmOrder->close();
        };
        fmOrder->showFromMain(0, {});
    }

    // The rows stand where saving at the close is easiest to miss: at the first and last position
    // and in a list of one row, where the cursor has no other row to go to.
    void orderCheckBoxEditSavedAtClose_data()
    {
        QTest::addColumn<int>("branch");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("closing");
        QTest::addColumn<QString>("key"); // storage/fuel of the row

        QTest::newRow("first row, closed by Закрыть") << 1 << 0 << "BExit" << "1/1";
        QTest::newRow("first row, closed by the close box") << 1 << 0 << "close box" << "1/1";
        QTest::newRow("last row") << 1 << 5 << "BExit" << "2/3";
        QTest::newRow("the only row of a branch") << 3 << 0 << "BExit" << "6/5";
    }

    void orderCheckBoxEditSavedAtClose()
    {
        QFETCH(int, branch);
        QFETCH(int, row);
        QFETCH(QString, closing);
        QFETCH(QString, key);
        signIn(branch, rlFuel, 6);
        const int storage = key.section(u'/', 0, 0).toInt();
        const int fuel = key.section(u'/', 1).toInt();
        // A precondition: the key press only reverses the flag, so it has to start at 1 for the 0
        // expected below to mean a saved edit.
        QCOMPARE(visibleOnServer(storage, fuel), u"1"_qs);
        seam_->onShow = [&](QDialog& dialog) {
            toggleVisible(row);
            // The edit is in the client's list at once, while the server still holds the old
            // value.
            QCOMPARE(SQL->spSort.value(row, SQL->spSort.fieldIndex(u"visible")).toInt(), 0);
            QCOMPARE(visibleOnServer(storage, fuel), u"1"_qs); // not before the cursor leaves or the dialog closes
            // Both ways out are tried because the button and the window's close box reach the
            // dialog by different paths, and either must write the pending edit.
            if (closing == u"BExit")
                fmOrder->BExit->click();
            else
                dialog.close();
            QVERIFY(!dialog.isVisible());
        };
        fmOrder->showFromMain(branch, {});
        QCOMPARE(visibleOnServer(storage, fuel), u"0"_qs);
    }

    void orderCheckBoxEditSavedWhenTheCursorLeavesTheRow()
    {
        signIn(1, rlFuel, 6);
        seam_->onShow = [this](QDialog&) {
            // Row 1 of the list is storage 3, fuel 4, the pair looked up after the cursor has gone
            // to row 4.
            toggleVisible(1);
            SQL->spSort.setCurrentRow(4);
            QCOMPARE(visibleOnServer(3, 4), u"0"_qs);
            // Two edits in a row: the first is written when the second starts.
            toggleVisible(0);
            // This time the row is left through the grid and not through the dataset; both must
            // write the edit of row 0.
            fmOrder->DBGridEh1->view()->setCurrentIndex(fmOrder->DBGridEh1->view()->model()->index(3, 4));
            QCOMPARE(visibleOnServer(1, 1), u"0"_qs);
            fmOrder->BExit->click();
        };
        fmOrder->showFromMain(1, {});
        QCOMPARE(orderOnServer(1), kBranch1Order);
    }

    void orderViewerChangesNothing()
    {
        // The viewer is signed in on the server too, which the direct procedure call at the end of
        // the test depends on.
        signIn(1, rlFuelView, 4);
        // As the program switches the form for the signed-in role.
        vesk::forms::applyRoleSwitches(*fmOrder, vesk::forms::switchesOf(u"fmOrder"),
                                       vesk::forms::conditionsFor(rlFuelView, 1));
        seam_->onShow = [this](QDialog&) {
            QVERIFY(!fmOrder->SBUp->isEnabled());
            QVERIFY(!fmOrder->SBDown->isEnabled());
            QVERIFY(!fmOrder->BRefresh->isEnabled());
            QVERIFY(fmOrder->BExit->isEnabled());
            // The key press must have no effect at all, so the value is checked in the client's
            // list here and on the server after closing.
            toggleVisible(0);
            QCOMPARE(SQL->spSort.value(0, SQL->spSort.fieldIndex(u"visible")).toInt(), 1);
            fmOrder->BExit->click();
        };
        fmOrder->showFromMain(1, {});
        QCOMPARE(visibleOnServer(1, 1), u"1"_qs);

        // The server does not rely on the switched-off controls.
        vesk::StoredProc write(u"write"_qs, u"usp_up_sort_row;1"_qs);
        // The connection has to be set before the refresh, which needs it to fetch the parameters
        // that are then filled by name.
        write.setConnection(&SQL->conn);
        write.refreshParameters();
        write.paramByName(u"@org") = 1;
        write.paramByName(u"@storage") = 1;
        write.paramByName(u"@fuel") = 1;
        // Number 9 and visible 0 both differ from the stored 1 and 1, so an accepted write would
        // change the row.
        write.paramByName(u"@sort") = 9;
        write.paramByName(u"@visible") = 0;
        write.paramByName(u"@user") = 4;
        write.execProc();
        // The refusal arrives as a return value and not as an exception, so a caller has to look
        // at returnValue() to notice it.
        QCOMPARE(write.returnValue(), rvRefused);
        QCOMPARE(orderOnServer(1), kBranch1Order);
    }

    // ---- Loading information ----------------------------------------------

    void infoRowsStandAt8_29_50()
    {
        seam_->onShow = [this](QDialog&) {
            shot(*fmInfo, "info");
            QCOMPARE(fmInfo->p_name.size(), size_t(3));
            // The rows are 21 pixels apart and the first starts at 8, so row n stands at 21 * n -
            // 13: 8, 29 and 50.
            const int tops[] = {8, 29, 50};
            // The widgets are looked up by branch code and not by position. In the demo the codes
            // are 1 to 3, so here the two agree.
            for (int code = 1; code <= 3; ++code) {
                QCOMPARE(fmInfo->p_name[code]->y(), tops[code - 1]);
                QCOMPARE(fmInfo->p_data_in[code]->geometry(), QRect(307, tops[code - 1], 121, 21));
                QCOMPARE(fmInfo->p_data_out[code]->x(), 428);
                QCOMPARE(fmInfo->b_mes[code]->objectName(), u"mes%1"_qs.arg(code));
                QCOMPARE(fmInfo->b_mes[code]->text(), u"Загрузить"_qs);
                QCOMPARE(fmInfo->b_mes[code]->parentWidget(), fmInfo->box->widget());
            }
            QCOMPARE(fmInfo->p_name[2]->text(), u"Южный филиал"_qs);
            QCOMPARE(fmInfo->p_data_in[1]->text(), vesk::dateTimeToStr(QDateTime(QDate(2026, 12, 18), QTime(9, 15))));
            QCOMPARE(fmInfo->p_data_out[2]->text(), vesk::dateTimeToStr(QDateTime(QDate(2026, 12, 17), QTime(16, 30))));
            // A branch without a loading date shows an empty field.
            QCOMPARE(fmInfo->p_data_in[3]->text(), QString());
            QCOMPARE(fmInfo->box->verticalScrollBar()->maximum(), 0);
            fmInfo->close();
            // The lists are emptied at the close itself, while the widgets they pointed to are
            // still waiting to be deleted.
            QVERIFY(fmInfo->b_mes.empty());
        };
        fmInfo->showFromMain();
        // Widgets given up with deleteLater() go when their event is delivered; sending those
        // events here lets the next line find the container empty.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(fmInfo->box->widget()->children().isEmpty());
        QVERIFY(!SQL->spData.isOpen());
    }

    void infoManyBranchesScrollAndAnyCodeHasARow()
    {
        // Nineteen new branches and the demo's three make 22 rows. The gap up to 1500 separates
        // the branch code from the row number.
        for (int code : {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 1500})
            exec(u"INSERT INTO org (code, name, full_name) VALUES (%1, 'Филиал %1', 'Филиал %1')"_qs.arg(code));
        seam_->onShow = [this](QDialog&) {
            QCOMPARE(fmInfo->p_name.size(), size_t(22));
            // Branch 1500 is the 22nd row and stands at 21 * 22 - 13 = 449, so the position
            // follows the row count and not the code.
            QCOMPARE(fmInfo->p_name[1500]->y(), 21 * 22 - 13);
            QCOMPARE(fmInfo->p_name[1500]->text(), u"Филиал 1500"_qs);
            QVERIFY(fmInfo->box->verticalScrollBar()->maximum() > 0);
            fmInfo->close();
        };
        fmInfo->showFromMain();
    }

    void infoLoadStampsTheBranchAndRebuildsTheRows()
    {
        seam_->onShow = [this](QDialog&) {
            QPointer<QPushButton> pressed = fmInfo->b_mes[3];
            QTest::mouseClick(pressed, Qt::LeftButton);
            QCOMPARE(seam_->texts(), QStringList{u"Загрузка данных завершена!"_qs});
            // The pressed button outlives its own click; the new row has a new one.
            QVERIFY(pressed);
            QVERIFY(!pressed->isVisible());
            QVERIFY(fmInfo->b_mes[3] != pressed.data());
            QCOMPARE(fmInfo->p_name.size(), size_t(3));
            QCOMPARE(fmInfo->p_data_in[3]->y(), 50);
            const auto loaded = vesk::parseDateTime(fmInfo->p_data_in[3]->text());
            QVERIFY2(loaded, qPrintable(fmInfo->p_data_in[3]->text()));
            QVERIFY(qAbs(loaded->secsTo(vesk::currentDateTime())) < 120);
            QCOMPARE(fmInfo->p_data_in[1]->text(), vesk::dateTimeToStr(QDateTime(QDate(2026, 12, 18), QTime(9, 15))));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!pressed);
            QCOMPARE(fmInfo->box->widget()->children().size(), 12);
            fmInfo->close();
        };
        fmInfo->showFromMain();
    }

    void infoImportRefusedByTheServerIsShownAndNotStamped()
    {
        // The loading buttons are left enabled for this role here, so the click gets as far as the
        // server and the refusal is the server's.
        signIn(0, rlFuelView, 4);
        const QVariant before = scalar(u"SELECT data_in FROM org WHERE code = 1"_qs);
        seam_->onShow = [this](QDialog&) {
            fmInfo->b_mes[1]->click();
            fmInfo->close();
        };
        fmInfo->showFromMain();
        QCOMPARE(seam_->texts(),
                 QStringList{u"Загрузка данных не выполнена: роль пользователя не позволяет её выполнять."_qs});
        QCOMPARE(scalar(u"SELECT data_in FROM org WHERE code = 1"_qs), before);
    }

    void infoFailedImportLeavesRowsAndSaysNothing()
    {
        // The name carries ";1" although the procedure was registered without it; the server finds
        // it all the same.
        SQL->sp_import_data.setProcedureName(u"usp_test_import_fails;1"_qs);
        seam_->onShow = [this](QDialog&) {
            QPushButton* pressed = fmInfo->b_mes[1];
            try {
                // Called directly so that the exception can be caught here; if the call returns
                // normally, QFAIL ends the function.
                fmInfo->ButtClick(pressed);
                QFAIL("the import did not fail");
            } catch (const vesk::DatabaseError& e) {
                QCOMPARE(e.message(), u"Нет связи с филиалом."_qs);
            }
            QVERIFY(seam_->messages.empty());
            // The same button means that the rows were not rebuilt, as they would be after a
            // successful load.
            QCOMPARE(fmInfo->b_mes[1], pressed);
            // The busy state has to be undone on the way out of the exception too, or the dialog
            // could be neither used nor closed.
            QVERIFY(!fmInfo->importRunning());
            QVERIFY(fmInfo->box->isEnabled());
            QVERIFY(!fmInfo->loading->isVisible());
            fmInfo->close();
        };
        fmInfo->showFromMain();
        QCOMPARE(scalar(u"SELECT data_in FROM org WHERE code = 1"_qs).toDateTime(), QDateTime(QDate(2026, 12, 18), QTime(9, 15)));
    }

    void infoImportKeepsTheWindowPaintingButClosed()
    {
        SQL->sp_import_data.setProcedureName(u"usp_test_import_slow;1"_qs);
        // Counts the timer's ticks during the import; they come only if events are still handled
        // while the server works.
        int ticks = 0;
        bool busyShown = false;
        bool stayedOpen = false;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        seam_->onShow = [&](QDialog&) {
            // Fires 150 ms into an import of 400 ms, when the dialog must be busy. The results go
            // into variables and are checked after the click has returned.
            QTimer::singleShot(150, this, [&] {
                shot(*fmInfo, "info-loading");
                busyShown = fmInfo->importRunning() && fmInfo->loading->isVisible() && !fmInfo->box->isEnabled();
                // Closing the window and rejecting the dialog are separate ways out, and during an
                // import both must be ignored.
                fmInfo->close();
                fmInfo->reject();
                stayedOpen = fmInfo->isVisible();
            });
            ticker.start(20);
            // The click comes back only after the import has ended, so the ticker runs for just
            // that time.
            fmInfo->b_mes[2]->click();
            ticker.stop();
            QVERIFY(busyShown);
            QVERIFY(stayedOpen);
            // At one tick every 20 ms, 400 ms give about 20; five are enough, which leaves a wide
            // margin on a busy computer.
            QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
            QCOMPARE(seam_->texts(), QStringList{u"Загрузка данных завершена!"_qs});
            QVERIFY(!fmInfo->loading->isVisible());
            // Once the import is over the same call must close the dialog, so the refusal to close
            // was temporary.
            fmInfo->close();
            QVERIFY(!fmInfo->isVisible());
        };
        fmInfo->showFromMain();
        QVERIFY(scalar(u"SELECT data_in FROM org WHERE code = 2"_qs).toDateTime().date() != QDate(2026, 12, 17));
    }

    void infoReopenedShowsAFreshList()
    {
        // The first showing just builds the rows and closes, so rows kept from it would show the
        // old date in the second.
        seam_->onShow = [](QDialog&) { fmInfo->close(); };
        fmInfo->showFromMain();
        exec(u"UPDATE org SET data_out = '2026-12-20 10:05:00' WHERE code = 3"_qs);
        seam_->onShow = [](QDialog&) {
            QCOMPARE(fmInfo->p_data_out[3]->text(), vesk::dateTimeToStr(QDateTime(QDate(2026, 12, 20), QTime(10, 5))));
            fmInfo->close();
        };
        fmInfo->showFromMain();
    }

    // ---- About and help -----------------------------------------------------

    void aboutShowsBuildDateAndTelephones()
    {
        // Clears the middle telephone to show that a null leaves its field empty and does not
        // disturb the other two.
        exec(u"UPDATE version SET phone_ts = NULL"_qs);
        seam_->onShow = [this](QDialog&) {
            shot(*fmAbout, "about");
            QCOMPARE(fmAbout->windowTitle(), u"О программе"_qs);
            QCOMPARE(fmAbout->Label1->text(), u"Vesk"_qs);
            QCOMPARE(fmAbout->Label2->text(), u"Версия от"_qs);
            QCOMPARE(fmAbout->tVer->text(), u"31.08.2020г."_qs);
            QCOMPARE(fmAbout->phone1->text(), u"8 (4112) 40-10-01"_qs);
            QCOMPARE(fmAbout->phone2->text(), QString());
            QCOMPARE(fmAbout->phone3->text(), u"8 (4112) 40-10-00"_qs);
            QCOMPARE(fmAbout->info2->text(), u"Транспортный отдел ГУП \"Tavrel\":"_qs);
            const QStringList lines = fmAbout->Memo1->toPlainText().split(u'\n');
            // Eight lines are fixed with the blank one at index 3, so a changed line break in the
            // text shows up here.
            QCOMPARE(lines.size(), 8);
            QCOMPARE(lines[2], u"ГУП «Tavrel». "_qs);
            QCOMPARE(lines[3], QString());
            QCOMPARE(lines[7], u"работе транспорта."_qs);
            // The whole text is shown: nothing is left to scroll to.
            QCOMPARE(fmAbout->Memo1->verticalScrollBar()->maximum(), 0);
            // The text field must end above the next label; a field made taller to show the whole
            // text could otherwise cover it.
            QVERIFY(fmAbout->Memo1->geometry().bottom() < fmAbout->info1->y());
        };
        fmAbout->showFromMain();
        QVERIFY(!SQL->spVer.isOpen());
    }

    void helpOpensTheShippedDocumentOrSaysItIsMissing()
    {
        QTemporaryDir start;
        // The start folder is a temporary one that holds just instr.html, so the fuel help is
        // found and the transport help is missing.
        OperatorContext.StartDir = start.path();
        QFile doc(start.filePath(u"instr.html"_qs));
        QVERIFY(doc.open(QIODevice::WriteOnly));
        doc.close();
        QList<QUrl> opened;
        bool viewerStarts = true;
        // The opener records the address and answers with viewerStarts, so the test decides
        // whether a viewer seems to start and no browser opens.
        vesk::help::setOpener([&](const QUrl& url) {
            opened << url;
            return viewerStarts;
        });

        vesk::help::showFuelHelp();
        // The expected address uses the canonical path, since the temporary folder may itself be
        // reached through a link.
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(doc).canonicalFilePath())});
        QVERIFY(seam_->messages.empty());

        vesk::help::showTransportHelp();
        // Still one: for a missing document the opener is not called at all, and the operator gets
        // a message naming the file.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(seam_->texts().value(0).section(u'\n', 0, 0), u"Не найден файл справки instr_ts.html."_qs);

        viewerStarts = false;
        vesk::help::showFuelHelp();
        // This time the opener was called and answered false, so there is a second address as well
        // as a second message, at index 1.
        QCOMPARE(opened.size(), 2);
        QVERIFY(seam_->texts().value(1).startsWith(u"Не удалось открыть файл справки "_qs));
    }

    void helpWithoutABrowserSaysNoProgramCouldOpenThePage()
    {
        // The second folder stays empty and becomes the whole search path, so no program for web
        // pages can be found through it.
        QTemporaryDir start, emptyPath;
        OperatorContext.StartDir = start.path();
        QFile doc(start.filePath(u"instr.html"_qs));
        QVERIFY(doc.open(QIODevice::WriteOnly));
        doc.close();
        // Both values are kept as they were, because the environment belongs to the whole process
        // and later code in the run reads it too.
        const QByteArray path = qgetenv("PATH"), browser = qgetenv("BROWSER");
        qputenv("PATH", emptyPath.path().toLocal8Bit());
        qunsetenv("BROWSER");
        // Without an opener the help falls back on its own way of opening a page, which is what
        // this test is about.
        vesk::help::setOpener(nullptr);
        vesk::help::showFuelHelp();
        // Restored before the check, because a failing QCOMPARE returns at once and would leave
        // the rest of the run without its path.
        qputenv("PATH", path);
        // A variable that was not set before stays unset; putting back a null value would create
        // an empty one.
        if (!browser.isNull())
            qputenv("BROWSER", browser);
        QCOMPARE(seam_->texts().value(0),
                 u"Не удалось открыть файл справки "_qs + QFileInfo(doc).canonicalFilePath()
                     + u": на компьютере нет программы для просмотра веб-страниц."_qs);
    }
};

int main(int argc, char** argv)
{
    // Has to be done before the application object is built, which picks the platform plugin. A
    // platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own application class is used in place of the one QTEST_MAIN would create, and
    // it has to exist before init() builds the first widget.
    vesk::ui::Application app(argc, argv);
    TestDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_dialogs.moc"
