// The main window over the demo catalogue: what each role gets, the branch
// and period reloads, the saved sort and fuel filter, the new-version
// notice, the overview's colours and the column widths, and how the two
// pages look.

#include "OperatorContext.h"
#include "SQL1.h"
#include "ServerSignIn.h"
#include "TestCatalogue.h"
#include "AppStart.h"
#include "MainMenus.h"
#include "fmMain.h"
#include "fmSettings.h"
#include "format/DateTimeFormat.h"
#include "forms/FormRegistry.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

using vesk::ui::ScriptedDialogs;

namespace {

// Runs the main window against a test catalogue and checks it through its widgets, the datasets of
// the global SQL object and pictures of the window. The catalogue and SQL live for the whole run;
// init resets the settings and version rows and the scripted dialogs before each test, and cleanup
// destroys the forms and resets the datasets after it. A test first writes the server rows it
// depends on and then calls open(), which fills OperatorContext, signs in, creates the window and
// waits for its lists. Helpers turn grid cells into window coordinates so that pixels can be
// compared.
const QColor kLightRed(255, 128, 128);
const QColor kLime(0, 255, 0);
const QColor kYellow(255, 255, 0);
const QColor kSettlementTotal(153, 255, 255);
const QColor kFuelTypeTotal(0, 255, 255);

// The settings row holds this text where no fuel is picked. It can also be a filter value of its
// own, as the head office case of savedSortAndFuelFilter shows.
const QString kNotChosen = u"Не выбрано"_qs;
const QDate kToday = QDate::currentDate();

QVariant null() { return QVariant(); }

// The grids draw cell and title text this far inside each border.
constexpr int kTextInset = 3;

// The titles of the main window's grids: Tahoma 8, bold.
QFont titleFont()
{
    // Must stay equal to the font the grids use for titles, since the column-width test measures
    // title texts with it.
    QFont f(u"Tahoma"_qs);
    f.setPointSize(8);
    f.setBold(true);
    return f;
}

// The whole pixels a text takes in a font (its real width, rounded up).
int textWidth(const QFont& font, const QString& text)
{
    // A started pixel counts as a whole one: an advance of 58.3 needs 59.
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

// Whether a colour is near another (anti-aliasing aside).
bool near(const QColor& a, const QColor& b, int tolerance = 24)
{
    // The tolerance holds for each channel by itself. With 24, (0, 255, 0) and (20, 235, 20) are
    // near, although their differences add up to 60.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}
// Without a time the value is midnight, which matters for the row colours: an entry at midnight of
// the end day counts as reaching the end, one at 10:00 does not.
QVariant at(QDate d, QTime t = QTime(0, 0)) { return QDateTime(d, t); }

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<vesk::testing::TestCatalogue> catalogue_;
    // Replaced before each test, so the messages a test reads here were raised during that test.
    std::unique_ptr<ScriptedDialogs> seam_;

    // The fixture's own statements go through the server's API.
    void exec(const QString& statement) { catalogue_->exec(statement); }

    // Writes the three sort keys and two fuels into settings row 1 with bound values. Call it
    // before open(): the window takes its sort and filter from this row while it is being opened.
    void setSettings(const QString& por1, const QString& por2, const QString& por3, const QString& fuel1,
                     const QString& fuel2)
    {
        catalogue_->exec(u"UPDATE ispolnitel SET por1 = ?, por2 = ?, por3 = ?, fuel1 = ?, fuel2 = ? WHERE id = 1"_qs,
                         {por1, por2, por3, fuel1, fuel2});
    }

    // Signs in as the login leaves it, opens the main window and waits for the
    // background load.
    TfmMain* open(int role, int punkt, int user)
    {
        // Starting from an empty context keeps fields of the previous test's operator from leaking
        // into this one.
        OperatorContext = TOperatorContext{};
        OperatorContext.LoginOk = 1;
        OperatorContext.RoleCode = role;
        OperatorContext.PunktCode = punkt;
        OperatorContext.UserCode = user;
        OperatorContext.BuildDate = kBuildDate;
        // Operator 0 is nobody on the server: the check fails and signs the connection out.
        if (!vesk::testing::signInOnServer(SQL->conn, user) && user > 0)
            qFatal("operator %d not signed in", user);
        // The list is reopened and its cursor put on the operator's role. A role without a row
        // leaves the cursor where open() placed it.
        SQL->spRole.close();
        SQL->spRole.open();
        for (int r = 0; r < SQL->spRole.recordCount(); ++r)
            if (SQL->spRole.value(r, SQL->spRole.fieldIndex(u"kod")).toInt() == role)
                SQL->spRole.setCurrentRow(r);
        SQL->spUsers.close();
        // The parameters are refreshed before they are assigned by name, and both are assigned
        // before the list opens, so it runs for this branch and role.
        SQL->spUsers.refreshParameters();
        SQL->spUsers.paramByName(u"@org") = punkt;
        SQL->spUsers.paramByName(u"@role") = role;
        SQL->spUsers.open();
        // Comes after the context, the sign-in and both lists, because the window reads them as it
        // is built. It also sets fmMain, which the next lines use.
        createForms();
        // A fixed size before the first show gives column widths and pictures the same starting
        // point in each test.
        fmMain->resize(1500, 900);
        fmMain->show();
        // Without the wait a test could read the lists while they are still loading.
        fmMain->waitForBackgroundLoad();
        return fmMain;
    }

    // Destroys the forms; the next window starts from lists as the login leaves them.
    static void closeWindow()
    {
        // The forms go first, so no window is left to react when its datasets close. The datasets
        // belong to SQL and outlive the window, so a filter or sort left on them would carry over
        // into the next test.
        destroyForms();
        for (vesk::Dataset* d : SQL->datasets()) {
            d->close();
            d->setRowFilter(nullptr);
            d->setSort(QString());
        }
    }

    // Visible overview rows as (code, code_fuel).
    static QList<QPair<int, int>> overviewKeys()
    {
        // Reads the rows as currently filtered and sorted. A total row has a Null code, which
        // toInt turns into 0, so totals appear here with code 0.
        vesk::Dataset& d = SQL->spConsumption;
        QList<QPair<int, int>> keys;
        for (int r = 0; r < d.recordCount(); ++r)
            keys.append({d.value(r, d.fieldIndex(u"code")).toInt(), d.value(r, d.fieldIndex(u"code_fuel")).toInt()});
        return keys;
    }

    // Samples the row's background: 2 pixels from the cell's left edge lies inside the 3-pixel
    // text inset, so no letter is hit. The shot must be of the whole window, because the point is
    // mapped from the grid's viewport to fmMain.
    static QColor pixelOfRow(const QImage& shot, int row, int column)
    {
        QTableView* view = fmMain->DBGrid1->view();
        const QRect cell = view->visualRect(view->model()->index(row, column));
        const QPoint p = view->viewport()->mapTo(fmMain, QPoint(cell.left() + 2, cell.center().y()));
        return shot.pixelColor(p);
    }

    // A cell's rectangle in a picture of the window.
    static QRect cellInWindow(vesk::DataGrid* grid, int row, int column)
    {
        // visualRect answers in viewport coordinates, which leave out the grid's headers and its
        // place on the page. Mapping the corner to fmMain makes the rectangle fit a grab of the
        // window.
        QTableView* view = grid->view();
        const QRect cell = view->visualRect(view->model()->index(row, column));
        return QRect(view->viewport()->mapTo(fmMain, cell.topLeft()), cell.size());
    }

    // Where the test leaves its pictures: its own runtime folder.
    QString outputPath(const QString& name)
    {
        // Without a runtime folder the pictures go to scratch_, which is deleted together with the
        // test object.
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        return QDir(runtime.isEmpty() ? scratch_.path() : runtime).filePath(name);
    }

    QTemporaryDir scratch_;

    QVariant scalar(const QString& sql) { return catalogue_->scalar(sql); }

private Q_SLOTS:
    void initTestCase()
    {
        // The catalogue comes first, since the connection string is taken from it.
        catalogue_ = std::make_unique<vesk::testing::TestCatalogue>();
        SQL = new TSQL;
        SQL->conn.setConnectionString(catalogue_->connectionString());
    }

    void cleanupTestCase()
    {
        // Deleted here, while catalogue_ still exists, so that the connection ends before the
        // server side it points to.
        delete SQL;
        SQL = nullptr;
    }

    void init()
    {
        // Qt Test calls init before each data row, not just once per test function, so each row
        // starts with no recorded messages and with default settings.
        seam_ = std::make_unique<ScriptedDialogs>();
        setSettings(u"default"_qs, u"default"_qs, u"default"_qs, kNotChosen, kNotChosen);
        // This is the version the window title carries, so no notice is raised unless a test
        // changes the row.
        exec(u"UPDATE version SET data = '31.08.2020г.' WHERE id = 1"_qs);
    }

    void cleanup()
    {
        // The window closes while the scripted dialogs are still in place, so a message raised
        // during closing still lands in the script.
        closeWindow();
        seam_.reset();
    }

    void roleDecidesPagesMenuAndSwitches_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("punkt");
        QTest::addColumn<int>("user");
        // Empty means that no tab is shown, as for the roles that work on a single page.
        QTest::addColumn<QString>("tabs");   // shown page tabs: F fuel, T transport, N navigation
        QTest::addColumn<QString>("page");   // active page
        QTest::addColumn<QString>("menu");
        QTest::addColumn<bool>("pTransport");
        QTest::addColumn<QString>("off");    // the window's commands switched off or hidden
        QTest::addColumn<bool>("settings");  // the settings dialog may save
        QTest::addColumn<QString>("loaded"); // O overview, V vehicles

        // A plain name means disabled and "/hidden" means invisible. The list is compared as one
        // string, so names must keep the order in which the test walks them: Fuel_13, Fuel_18,
        // Fuel_19, Fuel_29, TS_8, then SBIsp.
        const QString fuelBranchOff = u"Fuel_13 Fuel_18/hidden Fuel_19 Fuel_29/hidden"_qs;
        QTest::newRow("fuel, head office") << 0 << 0 << 2 << "" << "TS_Fuel" << "M_Fuel" << false << "" << false << "O";
        QTest::newRow("fuel, branch") << 0 << 1 << 6 << "" << "TS_Fuel" << "M_Fuel" << false << fuelBranchOff << true
                                      << "O";
        QTest::newRow("administrator, head office") << 1 << 0 << 1 << "FT" << "TS_Fuel" << "M_Admin" << false << ""
                                                    << false << "OV";
        // Differs from the row above in the operator alone: with operator 0 the settings may be
        // saved even at the head office.
        QTest::newRow("administrator, head office, operator 0")
            << 1 << 0 << 0 << "FT" << "TS_Fuel" << "M_Admin" << false << "" << true << "OV";
        QTest::newRow("administrator, branch") << 1 << 1 << 1 << "FT" << "TS_Fuel" << "M_Admin" << false
                                               << fuelBranchOff + u" TS_8"_qs << true << "OV";
        QTest::newRow("transport, head office") << 2 << 0 << 3 << "" << "TS_Transport" << "M_Transport" << true << ""
                                                << false << "V";
        QTest::newRow("transport, branch") << 2 << 1 << 7 << "" << "TS_Transport" << "M_Transport" << true << "TS_8"
                                           << false << "V";
        // The viewer gets the branch restrictions although the branch code is 0, loses SBIsp as
        // well, and may not save the settings.
        QTest::newRow("fuel viewer") << 3 << 0 << 4 << "" << "TS_Fuel" << "M_Fuel" << false
                                     << fuelBranchOff + u" SBIsp"_qs << false << "O";
        QTest::newRow("transport viewer") << 4 << 0 << 5 << "" << "TS_Transport" << "M_Transport" << true << "TS_8"
                                          << false << "V";
        // A role outside the known ones is not adapted to at all: the three tabs stay, nothing is
        // switched off and neither list is loaded.
        QTest::newRow("unknown role keeps the design") << 7 << 0 << 2 << "FTN" << "TS_Transport" << "M_Fuel" << true
                                                       << "" << false << "";
    }

    void roleDecidesPagesMenuAndSwitches()
    {
        QFETCH(int, role);
        QFETCH(int, punkt);
        QFETCH(int, user);
        QFETCH(QString, tabs);
        QFETCH(QString, page);
        QFETCH(QString, menu);
        QFETCH(bool, pTransport);
        QFETCH(QString, off);
        QFETCH(bool, settings);
        QFETCH(QString, loaded);

        TfmMain* w = open(role, punkt, user);
        QString shownTabs;
        if (w->pageTabShown(w->TS_Fuel))
            shownTabs += u'F';
        if (w->pageTabShown(w->TS_Transport))
            shownTabs += u'T';
        if (w->pageTabShown(w->TS_Navigation))
            shownTabs += u'N';
        QCOMPARE(shownTabs, tabs);
        QCOMPARE(w->PageControl1->currentWidget()->objectName(), page);
        QCOMPARE(w->Menu()->objectName(), menu);
        QCOMPARE(w->P_Transport->isVisible(), pTransport);

        QStringList switched;
        // A hidden item is out of reach whether or not it is also disabled.
        for (QAction* a : {w->Fuel_13, w->Fuel_18, w->Fuel_19, w->Fuel_29, w->TS_8}) {
            // Visibility is asked first, so an item that is both hidden and disabled is reported
            // once, as hidden.
            if (!a->isVisible())
                switched << a->objectName() + u"/hidden"_qs;
            else if (!a->isEnabled())
                switched << a->objectName();
        }
        if (!w->SBIsp->isEnabled())
            switched << u"SBIsp"_qs;
        QCOMPARE(switched.join(u' '), off);
        // The administrator's own menu is switched by no role.
        for (QAction* a : {w->Adm_1, w->Adm_Fuel_19, w->Adm_Fuel_16, w->Adm_Fuel_29})
            QVERIFY(a->isEnabled() && a->isVisible());
        // The static rule and the dialog's real button are held to the same expected value, so the
        // two cannot drift apart.
        QCOMPARE(TfmMain::settingsButtonEnabled(role, punkt, user), settings);
        // The rule as the operator meets it: the settings dialog's own button
        // after the window's role pass.
        QCOMPARE(fmSettings->BOk->isEnabled(), settings);

        QString lists;
        // A list is open only if the window loaded it for this role, so this catches a role that
        // fetches the other page's data needlessly.
        if (SQL->spConsumption.isOpen())
            lists += u'O';
        if (SQL->spTConsumption.isOpen())
            lists += u'V';
        QCOMPARE(lists, loaded);
        QCOMPARE(w->RadioGroup1->ItemIndex(), 0);
    }

    void fuelOperatorSeesBranchCaptionCountAndOperator()
    {
        TfmMain* w = open(rlFuel, 1, 6);
        QCOMPARE(w->windowTitle(), u"Vesk. Версия от 31.08.2020г. (Северный филиал «Теплоэнерго»)"_qs);
        QCOMPARE(w->statusText(1), u"Пользователь: Северова Н.Н. Вид: Топливо"_qs);
        QVERIFY(SQL->spConsumption.recordCount() > 0);
        QCOMPARE(w->statusText(0), u"Кол-во записей: %1"_qs.arg(SQL->spConsumption.recordCount()));
        // The panel has to be wide enough for the count in its own font, or the text would be cut.
        QVERIFY(w->statusPanel(0)->width() >= w->statusPanel(0)->fontMetrics().horizontalAdvance(w->statusText(0)));
        // The period starts out as the first of the current month up to today.
        QCOMPARE(w->data_s->date(), QDate(kToday.year(), kToday.month(), 1));
        QCOMPARE(w->data_po->date(), kToday);
        QVERIFY(!w->Panel2->isVisible());
        QVERIFY(seam_->messages.empty());
    }

    void administratorsPageChangeMovesTheTransportToolBar()
    {
        TfmMain* w = open(rlAdmin, 0, 1);
        // The page is changed from code, without a click on a tab, so the toolbar has to follow
        // the page change itself.
        w->PageControl1->setCurrentWidget(w->TS_Transport);
        QVERIFY(w->P_Transport->isVisible());
        w->PageControl1->setCurrentWidget(w->TS_Fuel);
        QVERIFY(!w->P_Transport->isVisible());
    }

    // Every tool button of both bars shows a picture whatever the desktop's
    // icon theme holds: the theme's icon where it has one of the button's
    // name, else the program's own; each keeps its hint, and no two buttons
    // of a bar look alike.
    void toolButtonsShowTheirIcons_data()
    {
        QTest::addColumn<QString>("themeIcon"); // the one icon the desktop's theme holds; empty: no theme
        QTest::newRow("no icon theme") << QString();
        QTest::newRow("theme with one of the icons") << u"go-jump"_qs;
    }

    void toolButtonsShowTheirIcons()
    {
        QFETCH(QString, themeIcon);
        const QColor themeColour(200, 0, 200);
        QTemporaryDir themes;
        const QString theme = u"vesk-fixture-theme"_qs;
        if (!themeIcon.isEmpty()) {
            QDir(themes.path()).mkpath(theme + u"/24x24/actions"_qs);
            QFile index(themes.filePath(theme + u"/index.theme"_qs));
            QVERIFY(index.open(QIODevice::WriteOnly));
            index.write("[Icon Theme]\nName=Fixture\nDirectories=24x24/actions\n\n"
                        "[24x24/actions]\nSize=24\nType=Fixed\n");
            index.close();
            QImage picture(24, 24, QImage::Format_ARGB32);
            picture.fill(themeColour);
            QVERIFY(picture.save(themes.filePath(theme + u"/24x24/actions/"_qs + themeIcon + u".png"_qs)));
        }
        // The desktop's settings come back whatever the test ends with.
        struct Desktop {
            QString name = QIcon::themeName(), fallback = QIcon::fallbackThemeName();
            QStringList paths = QIcon::themeSearchPaths(), fallbackPaths = QIcon::fallbackSearchPaths();
            ~Desktop()
            {
                QIcon::setThemeSearchPaths(paths);
                QIcon::setFallbackSearchPaths(fallbackPaths);
                QIcon::setFallbackThemeName(fallback);
                QIcon::setThemeName(name);
            }
        } desktop;
        QIcon::setThemeSearchPaths(themeIcon.isEmpty() ? QStringList() : QStringList{themes.path()});
        QIcon::setFallbackSearchPaths({});
        QIcon::setFallbackThemeName(theme);
        QIcon::setThemeName(themeIcon.isEmpty() ? u"vesk-no-such-theme"_qs : theme);

        TfmMain* w = open(rlAdmin, 0, 1);
        auto picture = [](QToolButton* b) {
            QImage image(24, 24, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            b->icon().paint(&painter, image.rect());
            return image;
        };
        // The same picture, blending's rounding aside.
        auto alike = [](const QImage& a, const QImage& b) {
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    if (!near(a.pixelColor(x, y), b.pixelColor(x, y), 3))
                        return false;
            return true;
        };
        QList<std::tuple<QWidget*, QImage, QString>> seen; // bar, picture, button
        int buttons = 0;
        for (QWidget* bar : {static_cast<QWidget*>(w->Panel1), w->P_Transport}) {
            for (QToolButton* b : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
                ++buttons;
                const QString name = b->objectName();
                const auto line = std::find_if(vesk::mainwindow::toolButtons().begin(),
                                               vesk::mainwindow::toolButtons().end(),
                                               [&](const auto& t) { return name == QLatin1String(t.name); });
                QVERIFY2(line != vesk::mainwindow::toolButtons().end(), qPrintable(name));
                QVERIFY2(!b->icon().isNull(), qPrintable(name));
                QVERIFY2(b->toolButtonStyle() != Qt::ToolButtonTextOnly, qPrintable(name));
                QCOMPARE(b->toolTip(), line->hint);
                const QImage shown = picture(b);
                const bool fromTheme = themeIcon == QLatin1String(line->icon);
                QVERIFY2((shown.pixelColor(12, 12) == themeColour) == fromTheme,
                         qPrintable(name + (fromTheme ? u": not the theme's icon"_qs : u": the theme's icon"_qs)));
                if (!fromTheme) {
                    const QImage own(u":/icons/24x24/%1.png"_qs.arg(QLatin1String(line->icon)));
                    QVERIFY2(!own.isNull(), qPrintable(name));
                    QImage expected(24, 24, QImage::Format_ARGB32);
                    expected.fill(Qt::white);
                    QPainter(&expected).drawImage(0, 0, own);
                    QVERIFY2(alike(shown, expected), qPrintable(name + u": not the program's own icon"_qs));
                }
                for (const auto& [otherBar, otherPicture, other] : seen)
                    QVERIFY2(otherBar != bar || !alike(otherPicture, shown), qPrintable(name + u" looks like "_qs + other));
                seen.append({bar, shown, name});
            }
        }
        QCOMPARE(buttons, int(vesk::mainwindow::toolButtons().size()));
    }

    void periodStartPastEndMovesTheEndAndKeepsTheObject()
    {
        TfmMain* w = open(rlFuel, 1, 6);
        const QList<QPair<int, int>> keys = overviewKeys();
        QVERIFY(keys.size() > 2);
        // Row 2 rather than 0, so that a reload which falls back to the first row is noticed.
        SQL->spConsumption.setCurrentRow(2);
        const QPair<int, int> current = keys[2];
        // The end stands at today, so a start three days later lies past it and must pull the end
        // along.
        const QDate start = kToday.addDays(3);
        w->data_s->setDate(start);
        QCOMPARE(w->data_po->date(), start);
        // The end goes out with 23:59:00 so that the last day counts up to its evening; the start
        // goes out as a bare date.
        QCOMPARE(SQL->spConsumption.paramByName(u"@data_po").value().toString(),
                 vesk::formatDateTime(u"dd/mm/yyyy 23:59:00", start));
        QCOMPARE(SQL->spComing.paramByName(u"@data_s").value().toString(), vesk::formatDateTime(u"dd/mm/yyyy", start));
        // The object is compared by its keys, because a reload may put it on another row. value()
        // yields (0, 0) for a row out of range, so a lost cursor fails the comparison instead of
        // crashing.
        QCOMPARE(overviewKeys().value(SQL->spConsumption.currentRow()), current);
        QVERIFY(!w->Panel2->isVisible());
    }

    void periodEndBeforeStartGivesAnEmptyPeriodAndKeepsTheObject()
    {
        TfmMain* w = open(rlFuel, 1, 6);
        SQL->spConsumption.setCurrentRow(1);
        const QPair<int, int> current = overviewKeys()[1];
        const QDate start = w->data_s->date();
        // The reverse case is not symmetrical: an end before the start leaves the start alone and
        // yields a period without movements.
        w->data_po->setDate(start.addDays(-1));
        QCOMPARE(w->data_s->date(), start);
        vesk::Dataset& d = SQL->spConsumption;
        for (int r = 0; r < d.recordCount(); ++r) {
            // A Null also reads as 0.0 here, so a missing figure passes just like a zero.
            QCOMPARE(d.value(r, d.fieldIndex(u"post")).toDouble(), 0.0);
            QCOMPARE(d.value(r, d.fieldIndex(u"nach")).toDouble(), 0.0);
        }
        QCOMPARE(overviewKeys().value(d.currentRow()), current);
    }

    void branchChangePutsTheOverviewOnItsFirstRow()
    {
        TfmMain* w = open(rlFuel, 0, 2);
        // Moves the cursor off the first row, so that finding it at 0 afterwards proves the reset.
        SQL->spConsumption.setCurrentRow(3);
        // Setting the key only chooses the branch; the handler is then called directly, in place
        // of the operator's click.
        w->Org->setKeyValue(2);
        w->OrgClick();
        vesk::Dataset& d = SQL->spConsumption;
        QCOMPARE(d.currentRow(), 0);
        // Total rows carry no code and belong to no single object, so the branch check skips them.
        // The record count below still includes them.
        for (int r = 0; r < d.recordCount(); ++r)
            if (!d.value(r, d.fieldIndex(u"code")).isNull())
                QCOMPARE(d.value(r, d.fieldIndex(u"code_org")).toInt(), 2);
        QCOMPARE(w->statusText(0), u"Кол-во записей: %1"_qs.arg(d.recordCount()));
    }

    void savedSortAndFuelFilter_data()
    {
        QTest::addColumn<int>("punkt");
        QTest::addColumn<QStringList>("settings"); // por1, por2, por3, fuel1, fuel2
        QTest::addColumn<QString>("sorted");
        QTest::addColumn<QString>("filter");
        const QString no = kNotChosen;
        QTest::newRow("branch sorts by its three keys")
            << 1 << QStringList{u"city"_qs, u"name"_qs, u"fuel"_qs, no, no} << "city,name,fuel" << "";
        // A single "default" among the three keys switches sorting off altogether, although city
        // and fuel are valid.
        QTest::newRow("one default key keeps the server's order")
            << 1 << QStringList{u"city"_qs, u"default"_qs, u"fuel"_qs, no, no} << "" << "";
        // An unknown name is dropped and the rest keep their order: name, город, city becomes
        // name, city.
        QTest::newRow("a key naming no column sorts by the others")
            << 1 << QStringList{u"name"_qs, u"город"_qs, u"city"_qs, no, no} << "name,city" << "";
        QTest::newRow("head office never sorts")
            << 0 << QStringList{u"city"_qs, u"name"_qs, u"fuel"_qs, no, no} << "" << "";
        QTest::newRow("branch, one fuel") << 1 << QStringList{u"default"_qs, u"default"_qs, u"default"_qs,
                                                              u"Природный газ"_qs, no}
                                          << "" << "Природный газ";
        QTest::newRow("branch, two fuels") << 1 << QStringList{u"default"_qs, u"default"_qs, u"default"_qs,
                                                               u"Дрова"_qs, u"Природный газ"_qs}
                                           << "" << "Дрова OR Природный газ";
        // At the head office the not-chosen text is joined on with OR even for one fuel, while the
        // branch in the row above gets the fuel alone.
        QTest::newRow("head office, one fuel") << 0 << QStringList{u"default"_qs, u"default"_qs, u"default"_qs,
                                                                   u"Кангаласский уголь"_qs, no}
                                               << "" << "Кангаласский уголь OR Не выбрано";
        // The first fuel decides: a second fuel without it is ignored.
        QTest::newRow("no first fuel, no filter")
            << 0 << QStringList{u"default"_qs, u"default"_qs, u"default"_qs, no, u"Дрова"_qs} << "" << "";
    }

    void savedSortAndFuelFilter()
    {
        QFETCH(int, punkt);
        QFETCH(QStringList, settings);
        QFETCH(QString, sorted);
        QFETCH(QString, filter);
        // Has to precede open(), which applies the settings row.
        setSettings(settings[0], settings[1], settings[2], settings[3], settings[4]);
        TfmMain* w = open(rlFuel, punkt, punkt == 0 ? 2 : 6);
        QStringList keys;
        for (const vesk::SortKey& k : w->DBGrid1->sortKeys()) {
            QCOMPARE(k.order, Qt::AscendingOrder);
            keys << k.field;
        }
        QCOMPARE(keys.join(u','), sorted);
        // The fuel filter sits on column 4 of the overview.
        QCOMPARE(w->DBGrid1->filterText(4), filter);

        vesk::Dataset& d = SQL->spConsumption;
        const int fuel = d.fieldIndex(u"fuel");
        // The comparison is with the whole filter text, so the two-fuel rows skip this block. For
        // the single fuel it proves that the filter reached the dataset and not just the filter
        // row.
        if (filter == u"Природный газ") {
            QVERIFY(d.recordCount() > 0);
            for (int r = 0; r < d.recordCount(); ++r)
                QCOMPARE(d.value(r, fuel).toString(), filter);
        }
        // Neighbouring rows are compared by city alone, since name and fuel only order rows within
        // one city.
        if (sorted.startsWith(u"city")) {
            const int city = d.fieldIndex(u"city");
            for (int r = 1; r < d.recordCount(); ++r)
                QVERIFY(d.value(r - 1, city).toString() <= d.value(r, city).toString());
        }
    }

    void newVersionNotice_data()
    {
        QTest::addColumn<QString>("serverVersion");
        QTest::addColumn<QString>("notice");
        QTest::newRow("same version") << "31.08.2020г." << "";
        QTest::newRow("newer version") << "15.03.2021г."
                                       << "Доступна новая версия программы Vesk от 15.03.2021г. Проверьте Вашу\r\n"
                                          "электронную почту или позвоните 8 (4112) 40-10-00";
        // The notice depends on the texts being different, not on which date is later, so an older
        // server version raises it as well.
        QTest::newRow("older version too") << "01.01.2019г."
                                           << "Доступна новая версия программы Vesk от 01.01.2019г. Проверьте Вашу\r\n"
                                              "электронную почту или позвоните 8 (4112) 40-10-00";
    }

    void newVersionNotice()
    {
        QFETCH(QString, serverVersion);
        QFETCH(QString, notice);
        // Changed before open(), because the check runs while the window is being opened.
        exec(u"UPDATE version SET data = '%1' WHERE id = 1"_qs.arg(serverVersion));
        open(rlTransport, 0, 3); // every role checks
        QStringList texts;
        for (const auto& m : seam_->messages) {
            QCOMPARE(m.caption, u"Внимание"_qs);
            texts << m.text;
        }
        // Comparing the whole list also proves that the notice came exactly once, or not at all
        // for the same version.
        QCOMPARE(texts, notice.isEmpty() ? QStringList() : QStringList{notice});
    }

    void overviewRowColour_data()
    {
        // The columns are QVariants so that a row can pass Null, which several of the rules treat
        // separately from zero.
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<QVariant>("tip");
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<QVariant>("den");
        QTest::addColumn<QVariant>("plan_mes");
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("colour");
        const QVariant K = u"К"_qs;
        const QVariant today = at(kToday);
        const QVariant yesterday = at(kToday.addDays(-1));
        // Short means fewer than 10 days of stock: 9.99 turns red here, while exactly 10 further
        // down counts as enough.
        QTest::newRow("boiler house short of stock") << QVariant(1) << K << QVariant(1) << QVariant(9.99)
                                                     << QVariant(100) << today << "" << kLightRed;
        QTest::newRow("no days of stock counts as short") << QVariant(1) << K << QVariant(1) << null() << QVariant(100)
                                                          << today << "" << kLightRed;
        // A Null limit behaves like an existing one and leaves the row red. An explicit limit of
        // 0, in the next two rows, takes the red away and lets the entry date decide between lime
        // and yellow.
        QTest::newRow("no limit counts as a limit") << QVariant(1) << K << QVariant(1) << QVariant(3) << null()
                                                    << today << "" << kLightRed;
        QTest::newRow("short without limit, entered up to the end") << QVariant(1) << K << QVariant(1) << QVariant(9.99)
                                                                    << QVariant(0) << today << "" << kLime;
        QTest::newRow("short without limit, behind") << QVariant(1) << K << QVariant(1) << QVariant(9.99)
                                                     << QVariant(0) << yesterday << "" << kYellow;
        QTest::newRow("enough stock, up to the end") << QVariant(1) << K << QVariant(1) << QVariant(10) << QVariant(100)
                                                     << today << "" << kLime;
        // The entry is compared with midnight of the end day, so 10:00 on that same day does not
        // match and the row is yellow.
        QTest::newRow("entry at a time of the end day is not the end") << QVariant(1) << K << QVariant(1)
                                                                       << QVariant(20) << QVariant(100)
                                                                       << at(kToday, QTime(10, 0)) << "" << kYellow;
        QTest::newRow("no entry") << QVariant(1) << K << QVariant(1) << QVariant(20) << QVariant(100) << null() << ""
                                  << kYellow;
        QTest::newRow("no fuel type is not gas") << null() << K << QVariant(1) << QVariant(20) << QVariant(100)
                                                 << today << "" << kLime;
        // Type 3 leaves a boiler house uncoloured, although one day of stock and yesterday's entry
        // would otherwise count against it. An invalid QColor stands for "no colour".
        QTest::newRow("gas boiler house never") << QVariant(3) << K << QVariant(1) << QVariant(1) << QVariant(100)
                                                << yesterday << "" << QColor();
        QTest::newRow("warehouse") << QVariant(1) << QVariant(u"С"_qs) << QVariant(1) << QVariant(1) << QVariant(100)
                                   << today << "" << QColor();
        QTest::newRow("point of sale") << QVariant(1) << QVariant(u"П"_qs) << QVariant(1) << QVariant(1)
                                       << QVariant(100) << today << "" << QColor();
        // Its tip is that of a boiler house and its Null stock would read as short, so the total
        // has to be recognised before the stock rule is applied.
        QTest::newRow("settlement total") << QVariant(1) << K << null() << null() << QVariant(100) << null()
                                          << "Итого по нас. пункту" << kSettlementTotal;
        QTest::newRow("fuel-type total") << QVariant(1) << null() << null() << QVariant(5) << QVariant(100) << null()
                                         << "Итого по виду топлива" << kFuelTypeTotal;
    }

    void overviewRowColour()
    {
        QFETCH(QVariant, type);
        QFETCH(QVariant, tip);
        QFETCH(QVariant, code);
        QFETCH(QVariant, den);
        QFETCH(QVariant, plan_mes);
        QFETCH(QVariant, data);
        QFETCH(QString, name);
        QFETCH(QColor, colour);
        // kToday is passed as the end of the period, the day that "up to the end" refers to.
        QCOMPARE(FuelPage::overviewRowColour({type, tip, code, den, plan_mes, data, name}, kToday), colour);
    }

    void columnWidths_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("clientWidth");
        // Lists only some of the columns; the ones left out are not checked.
        QTest::addColumn<QString>("widths"); // field=width ...
        QTest::newRow("overview 1289") << "DBGrid1" << 1289
                                       << "tip=40 region=50 city=50 name=200 fuel=100 saldo_n=75 perem=90 ost=110 post_mes=65";
        QTest::newRow("deliveries 665") << "DBG_Coming" << 665 << "city_out=100 name_in=100 fuel=100 data=65 value=65";
        QTest::newRow("consumption 465") << "DBG_Expense" << 465 << "city=100 name=100 fuel=100 data=65 value=65";
        QTest::newRow("gas meters 602") << "DBG_Counters" << 602 << "city=100 data=65 value=70 t=65 pressure=65";
        // 790 of the 1110 pixels are fixed and the other 320 are shared in quarters of 80: model
        // takes two (160), vid_ts one (80), region and city half of one each (40).
        QTest::newRow("vehicles 1110") << "Transport" << 1110
                                       << "region=40 city=40 vid_ts=80 model=160 god=60 gos_num=70 norma=90 spid=90";
        // Three pixels are left over 790, and 3 / 4 is 0 in whole numbers, so the shared columns
        // vanish while the fixed ones keep their width.
        QTest::newRow("vehicles 793") << "Transport" << 793 << "region=0 city=0 vid_ts=0 model=0 ost2=90";
        QTest::newRow("waybills 1350") << "tRoute" << 1350 << "model=100 zadanie=100 data=100 ost_posle2=100";
        QTest::newRow("waybills 1150") << "tRoute" << 1150 << "model=0 zadanie=0 fuel=100";
        // This is 150 pixels less than in the row above, where model and zadanie are already 0:
        // they stay there rather than going below.
        QTest::newRow("waybills 1000: no negative width") << "tRoute" << 1000 << "model=0 zadanie=0 data=100";
    }

    void columnWidths()
    {
        QFETCH(QString, grid);
        QFETCH(int, clientWidth);
        QFETCH(QString, widths);
        // The grid's name picks the width function; a name that matches none of the five
        // comparisons ends up at the waybills.
        const FieldWidths got = grid == u"DBGrid1"       ? FuelPage::overviewWidths(clientWidth)
                                : grid == u"DBG_Coming"  ? FuelPage::comingWidths(clientWidth)
                                : grid == u"DBG_Expense" ? FuelPage::expenseWidths(clientWidth)
                                : grid == u"DBG_Counters" ? FuelPage::countersWidths(clientWidth)
                                : grid == u"Transport"   ? TransportPage::transportWidths(clientWidth)
                                                         : TransportPage::tRouteWidths(clientWidth);
        for (const QString& pair : widths.split(u' ')) {
            const QString field = pair.section(u'=', 0, 0);
            const int width = pair.section(u'=', 1).toInt();
            auto it = std::find_if(got.begin(), got.end(), [&](const auto& w) { return w.first == field; });
            // Checked before the iterator is read: a field missing from the result fails with its
            // name instead of dereferencing end().
            QVERIFY2(it != got.end(), qPrintable(field));
            QCOMPARE(it->second, width);
        }
    }

    void vehicleGridTakesTheWidthsOfItsClientWidth()
    {
        TfmMain* w = open(rlTransport, 0, 3);
        vesk::DataGrid* g = w->Transport;
        // The grid is resized by the missing difference, for example 30 pixels wider when the
        // client is at 1080. It is tried up to three times because the client width may not follow
        // the outer width exactly at once.
        for (int i = 0; i < 3 && g->clientWidth() != 1110; ++i)
            g->resize(g->width() + 1110 - g->clientWidth(), g->height());
        QCOMPARE(g->clientWidth(), 1110);
        w->TS_Transport->SyzeDbg_Transport();
        // The shared columns give up what the widened fixed ones take (the
        // titles "Год выпуска", "Гос. номер", "Базовая норма" need more than
        // designed in the fonts of this machine).
        int widened = 0;
        // Adds up what the four fixed columns have gained over their designed widths; that sum is
        // no longer there to be shared.
        for (const auto& [field, designed] : {std::pair{u"god"_qs, 60}, std::pair{u"gos_num"_qs, 70},
                                              std::pair{u"norma"_qs, 90}, std::pair{u"spid"_qs, 90}})
            widened += g->columnWidth(g->columnOfField(field)) - designed;
        // With nothing widened q is 320 / 4 = 80, giving model 160 and region 40. If the fixed
        // columns gained 8 pixels, q would be 78, model 156 and region 39.
        const int q = (1110 - 790 - widened) / 4;
        QCOMPARE(g->columnWidth(g->columnOfField(u"model")), 2 * q);
        QCOMPARE(g->columnWidth(g->columnOfField(u"region")), q / 2);
        QCOMPARE(g->columnWidth(g->columnOfField(u"spid")), 90);
    }

    // On a 1600-pixel screen every fixed column of the detail grids and of
    // the transport page shows its title and its dates whole: a column whose
    // designed width is too narrow for them in the grid's fonts is widened,
    // the others keep their designed widths, and every grid still fits its
    // client width (also the gas-meter grid, which gets its width only when
    // it comes to the front).
    void fixedColumnsShowTheirTitlesAndDates_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text"); // the title line, or the date as shown
        QTest::addColumn<bool>("isDate");
        QTest::addColumn<int>("designed");
        const QDate day(2020, 8, 28);
        // "/" shows as the workstation's date separator.
        QTest::newRow("deliveries' date") << "DBG_Coming" << "data" << vesk::formatDateTime(u"dd/MM/yyyy", day) << true
                                          << 65;
        QTest::newRow("consumption's date") << "DBG_Expense" << "data" << day.toString(u"dd.MM.yyyy"_qs) << true << 65;
        QTest::newRow("gas meters' date") << "DBG_Counters" << "data" << day.toString(u"dd.MM.yyyy"_qs) << true << 65;
        QTest::newRow("gas meters' reading") << "DBG_Counters" << "value" << "Показание" << false << 70;
        QTest::newRow("gas meters' pressure") << "DBG_Counters" << "pressure" << "Давление" << false << 65;
        QTest::newRow("gas meters' temperature") << "DBG_Counters" << "t" << "Темп." << false << 65;
        QTest::newRow("consumption's quantity") << "DBG_Expense" << "value" << "Кол-во" << false << 65;
        QTest::newRow("registration number") << "Transport" << "gos_num" << "Гос. номер" << false << 70;
        QTest::newRow("base norm") << "Transport" << "norma" << "Базовая норма" << false << 90;
        QTest::newRow("year of make") << "Transport" << "god" << "Год выпуска" << false << 60;
        QTest::newRow("issued") << "Transport" << "vidano" << "Выдано" << false << 90;
        QTest::newRow("left on return") << "tRoute" << "ost_posle" << "При возвращении" << false << 100;
        QTest::newRow("left on return, fuel 2") << "tRoute" << "ost_posle2" << "При возвращении" << false << 100;
        QTest::newRow("waybill date") << "tRoute" << "data" << day.toString(u"dd.MM.yyyy"_qs) << true << 100;
    }

    void fixedColumnsShowTheirTitlesAndDates()
    {
        QFETCH(QString, grid);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, isDate);
        QFETCH(int, designed);
        // The administrator of a branch reaches both pages, so one sign-in serves all the grids in
        // the table.
        TfmMain* w = open(rlAdmin, 1, 1);
        w->resize(1600, 900);
        auto* g = w->findChild<vesk::DataGrid*>(grid);
        QVERIFY(g);
        // A grid on the page behind is not visible and may not have its final width, so its page
        // is brought forward first.
        if (g == w->Transport || g == w->tRoute)
            w->PageControl1->setCurrentWidget(w->TS_Transport);
        if (g == w->DBG_Counters)
            SQL->ScrollConsumption(3, 4); // a boiler house on natural gas: the readings come to the front
        QVERIFY(g->isVisible());
        QVERIFY(g->clientWidth() > 0);

        // Dates are cell text in the view's own font, titles are drawn in the bold title font, so
        // each is measured in the font it is shown in.
        const QFont font = isDate ? g->view()->font() : titleFont();
        // A cell is painted one pixel narrower than its column (the grid
        // line); a title takes the whole section.
        const int gridLine = isDate && g->view()->showGrid() ? 1 : 0;
        // A text 59 pixels wide needs 59 + 6 = 65 as a title and just fits a designed 65. As a
        // date in a grid with lines it needs 66, so the column has to be widened.
        const int needed = textWidth(font, text) + 2 * kTextInset + gridLine;
        const int width = g->columnWidth(g->columnOfField(field));
        QVERIFY2(width >= needed, qPrintable(u"%1 < %2"_qs.arg(width).arg(needed)));
        // Equality, not just "wide enough": a column that is widened without need, or by too much,
        // fails as well.
        QCOMPARE(width, std::max(designed, needed));
        // Shown whole: no ellipsis in the room inside the borders.
        QCOMPARE(QFontMetrics(font).elidedText(text, Qt::ElideRight, width - 2 * kTextInset - gridLine), text);

        // Hidden columns take no room and are left out of the sum.
        int total = 0;
        for (int c = 0; c < g->columnCount(); ++c)
            if (g->isColumnVisible(c))
                total += g->columnWidth(c);
        QVERIFY2(total <= g->clientWidth(), qPrintable(u"%1 > %2"_qs.arg(total).arg(g->clientWidth())));
        // ... and fills it, but for the room the design leaves (at most 50
        // pixels, for the indicator and the scroll bar).
        QVERIFY2(total >= g->clientWidth() - 51, qPrintable(u"%1 < %2"_qs.arg(total).arg(g->clientWidth())));
    }

    // The widening follows the grid's font: a large font widens the date
    // column to the date's width in it, a small one leaves the designed 65.
    void dateColumnFollowsTheGridsFont()
    {
        TfmMain* w = open(rlFuel, 1, 6);
        w->resize(1600, 900);
        vesk::DataGrid* g = w->DBG_Expense;
        const QString date = QDate(2020, 8, 28).toString(u"dd.MM.yyyy"_qs);
        // The large font comes first, so the second pass also proves that a widened column shrinks
        // back to 65.
        for (const int pixels : {22, 7}) {
            QFont f = g->view()->font();
            f.setPixelSize(pixels);
            g->view()->setFont(f);
            // The widths are worked out in the resize handler, so it is called after the font has
            // changed.
            w->FormResize();
            const int needed = textWidth(f, date) + 2 * kTextInset + 1; // and the grid line
            QCOMPARE(g->columnWidth(g->columnOfField(u"data")), std::max(65, needed));
            if (pixels == 22)
                QVERIFY(needed > 65);
        }
        // The small font is still set after the loop. The date needs less than 65 in it, so the 65
        // found there was the designed width and not the measured one.
        QVERIFY(textWidth(g->view()->font(), date) + 2 * kTextInset < 65);
    }

    // Each page follows its master list's cursor itself: the details of the
    // current row, the gas-meter panel for a row on gas, the print-form
    // choice for a cargo vehicle.
    void pagesFollowTheirMasterRow()
    {
        TfmMain* w = open(rlAdmin, 0, 1);
        // An empty dataset also gives true, which is why the counters and expenses are checked for
        // rows first.
        auto allOf = [](vesk::Dataset& d, QStringView field, int value) {
            for (int r = 0; r < d.recordCount(); ++r)
                if (d.value(r, d.fieldIndex(field)).toInt() != value)
                    return false;
            return true;
        };
        // Moves the overview to storage 3. The panel and the rows of spCounters must follow from
        // the cursor change alone, without further calls from the test.
        SQL->ScrollConsumption(3, 4); // the boiler house on natural gas
        QVERIFY(w->TS_Fuel->countersInFront());
        QVERIFY(SQL->spCounters.recordCount() > 0);
        QVERIFY(allOf(SQL->spCounters, u"code_storage", 3));
        SQL->ScrollConsumption(1, 1);
        QVERIFY(!w->TS_Fuel->countersInFront());
        QVERIFY(SQL->spExpense.recordCount() > 0);
        QVERIFY(allOf(SQL->spExpense, u"code_storage", 1));

        w->PageControl1->setCurrentWidget(w->TS_Transport);
        vesk::Dataset& vehicles = SQL->spTConsumption;
        // -1 means not found. The scan does not stop at a hit, so each index ends on the last
        // vehicle of its sort; kinds 2 to 5 count as cargo.
        int cargo = -1;
        int other = -1;
        for (int r = 0; r < vehicles.recordCount(); ++r) {
            const int kind = vehicles.value(r, vehicles.fieldIndex(u"code_vid_ts")).toInt();
            (kind >= 2 && kind <= 5 ? cargo : other) = r;
        }
        QVERIFY(cargo >= 0 && other >= 0);
        // The cargo vehicle is visited twice, so the choice has to come back after being hidden,
        // not merely disappear.
        for (const auto& [row, choice] : {std::pair{cargo, true}, std::pair{other, false}, std::pair{cargo, true}}) {
            vehicles.setCurrentRow(row);
            QCOMPARE(w->RadioGroup1->isVisible(), choice);
            QVERIFY(allOf(SQL->spTRoute, u"code_ts", vehicles.value(row, vehicles.fieldIndex(u"code")).toInt()));
        }
    }

    // The menus, the tool buttons and the page buttons run their commands by
    // name, so a subsystem's registration reaches every place that opens its form.
    void itemsAndButtonsRunTheirCommands()
    {
        TfmMain* w = open(rlAdmin, 1, 1);
        QStringList ran;
        // Registered after open(), which registers the program's own commands, so that the
        // recorders are the ones found when a button runs. The name is captured by value, as the
        // loop variable is gone by the time the command runs.
        for (const QString& name : {u"Fuel_1Click"_qs, u"TS_11Click"_qs, u"BComAddClick"_qs, u"BRouteEditClick"_qs})
            vesk::forms::registry().addCommand(name, [&ran, name] { ran << name; });
        w->Fuel_1->trigger();
        w->Adm_Fuel_1->trigger();
        w->SBComing->click();
        w->TS_11->trigger();
        w->Adm_TS_10->trigger();
        w->SBMarshrut->click();
        w->BComAdd->click();
        w->BRouteEdit->click();
        // Menu item, administrator's item and tool button all have to reach the same name, hence
        // the threefold entries. The order equals the order of the triggers above.
        QCOMPARE(ran, (QStringList{u"Fuel_1Click"_qs, u"Fuel_1Click"_qs, u"Fuel_1Click"_qs, u"TS_11Click"_qs,
                                   u"TS_11Click"_qs, u"TS_11Click"_qs, u"BComAddClick"_qs, u"BRouteEditClick"_qs}));
        // The recorders hold a reference to the local list ran, so they must not stay registered
        // beyond this function.
        vesk::forms::registry().clear(); // the next window registers the program's commands again
    }

    void detailTablesToggleAndLoadingPanel()
    {
        TfmMain* w = open(rlAdmin, 0, 1);
        // The demo's settings row shows the tables at start.
        QVERIFY(w->Panel->isVisible());
        QVERIFY(w->Fuel_22->isChecked() && w->Adm_Fuel_18->isChecked());
        // Toggled from one menu and then back from the other: whichever item is used, both check
        // marks and the panel have to agree.
        w->Adm_Fuel_18->trigger();
        QVERIFY(!w->Panel->isVisible());
        QVERIFY(!w->Fuel_22->isChecked() && !w->Adm_Fuel_18->isChecked());
        w->Fuel_22->trigger();
        QVERIFY(w->Panel->isVisible());
        QVERIFY(w->Fuel_22->isChecked() && w->Adm_Fuel_18->isChecked());

        w->ShowLoading();
        QVERIFY(w->Panel2->isVisible());
        // The operator can dismiss the loading panel with a click.
        QTest::mouseClick(w->Panel2, Qt::LeftButton);
        QVERIFY(!w->Panel2->isVisible());
    }

    void formulaBoxFromTheDaysOfStockColumn()
    {
        TfmMain* w = open(rlFuel, 1, 6);
        // The double-click handler goes by the selected column, so the column is set first and the
        // handler called directly.
        w->DBGrid1->setSelectedColumn(w->GetIndexByName(u"den"_qs));
        w->TS_Fuel->DBGrid1DblClick();
        w->DBGrid1->setSelectedColumn(w->GetIndexByName(u"fuel"_qs));
        w->TS_Fuel->DBGrid1DblClick(); // nothing
        // Counted after both double-clicks, so one message means that the fuel column added none.
        QCOMPARE(seam_->messages.size(), size_t(1));
        QCOMPARE(seam_->messages[0].caption, u"Просмотр формул"_qs);
        // The box has eight lines, separated by carriage return and line feed.
        QCOMPARE(seam_->messages[0].text.split(u"\r\n"_qs).size(), 8);
        QVERIFY(seam_->messages[0].text.startsWith(u"Формула расчета Запаса в сутках: \r\nЗапас в сутках = "_qs));
    }

    void fuelPageShowsEveryRowColour()
    {
        TfmMain* w = open(rlFuel, 0, 2); // every branch
        // Lets pending events run, so that outstanding updates are done before the picture is
        // taken.
        QTest::qWait(0);
        const QImage shot = w->grab().toImage();
        QVERIFY(shot.save(outputPath(u"vesk-fuel-page.png"_qs)));
        // Collects the colours found without noting their rows. Which row gets which colour is
        // settled by overviewRowColour; here it matters that each of the five reaches the screen.
        QSet<QRgb> seen;
        const int nameColumn = w->GetIndexByName(u"name"_qs);
        for (int r = 0; r < SQL->spConsumption.recordCount(); ++r)
            seen.insert(pixelOfRow(shot, r, nameColumn).rgb());
        for (const QColor& c : {kLightRed, kLime, kYellow, kSettlementTotal, kFuelTypeTotal})
            QVERIFY2(seen.contains(c.rgb()), qPrintable(c.name()));
    }

    // The vehicles are drawn row by row, the current vehicle in the
    // highlight colour and the others on the grid's base colour, and the
    // current vehicle's waybills are drawn under them.
    void transportPageScreenshot()
    {
        TfmMain* w = open(rlAdmin, 1, 1);
        w->PageControl1->setCurrentWidget(w->TS_Transport);
        vesk::Dataset& vehicles = SQL->spTConsumption;
        QVERIFY(vehicles.recordCount() > 2);
        // Row 1 rather than 0, so that the highlight is seen to follow the cursor and not simply
        // stand on the first row.
        const int current = 1;
        vehicles.setCurrentRow(current);
        QTest::qWait(0);
        const QImage shot = w->grab().toImage();
        QVERIFY(shot.save(outputPath(u"vesk-transport-page.png"_qs)));

        const QPalette& pal = w->Transport->view()->palette();
        const QColor highlight = pal.color(QPalette::Active, QPalette::Highlight);
        const QColor base = pal.color(QPalette::Base);
        // If the two colours were close, the row check below could not tell the current vehicle
        // from the others.
        QVERIFY(!near(highlight, base));
        // Dark pixels of text in a cell, on whatever background it has.
        const auto textPixels = [&](const QRect& cell) {
            int dark = 0;
            for (int y = cell.top() + 1; y < cell.bottom(); ++y)
                for (int x = cell.left() + 1; x < cell.right(); ++x) {
                    // Text is whatever differs clearly from the cell's own background, sampled at
                    // its left edge. This works both for dark letters on the base colour and for
                    // light ones on the highlight.
                    const QColor c = shot.pixelColor(x, y);
                    if (!near(c, shot.pixelColor(cell.left() + 1, cell.center().y()), 80))
                        ++dark;
                }
            return dark;
        };
        const int model = w->Transport->columnOfField(u"model");
        QTableView* view = w->Transport->view();
        int drawn = 0;
        for (int r = 0; r < vehicles.recordCount(); ++r) {
            // Rows not wholly inside the viewport are skipped, since the picture holds no complete
            // cell for them; the count of drawn rows then makes sure that enough were really
            // examined.
            const QRect cell = cellInWindow(w->Transport, r, model);
            if (!view->viewport()->rect().contains(view->visualRect(view->model()->index(r, model))))
                continue; // below the visible part
            ++drawn;
            // Two pixels in, before the text begins, so the sample is pure background.
            const QColor background = shot.pixelColor(cell.left() + 2, cell.center().y());
            QVERIFY2(near(background, r == current ? highlight : base, 8),
                     qPrintable(u"row %1: %2"_qs.arg(r).arg(background.name())));
            QVERIFY2(textPixels(cell) > 10, qPrintable(u"row %1 shows no text"_qs.arg(r)));
        }
        QVERIFY(drawn > 2);
        // The index is that of the data column, whose text is looked for in up to three waybill
        // rows.
        const int waybillModel = w->tRoute->columnOfField(u"data");
        for (int r = 0; r < SQL->spTRoute.recordCount() && r < 3; ++r)
            QVERIFY2(textPixels(cellInWindow(w->tRoute, r, waybillModel)) > 10, qPrintable(QString::number(r)));
    }

    // Each settings flag hides its own column of the overview when the
    // window is created; the others stay.
    void overviewColumnsHiddenByTheSettingsRow_data()
    {
        QTest::addColumn<QString>("set"); // SET clause of the settings row
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("nothing hidden") << "tip = 0" << QStringList{};
        // Each flag has the same name as the column it hides, so one word serves as row name, SET
        // clause and expected result.
        for (const char* flag : {"tip", "region", "post_mes", "den", "ost", "zone"})
            QTest::newRow(flag) << u"%1 = 1"_qs.arg(QLatin1String(flag)) << QStringList{QString::fromLatin1(flag)};
        // The expected fields stand in the grid's column order, because the test collects the
        // hidden ones from left to right.
        QTest::newRow("all six") << "tip = 1, region = 1, post_mes = 1, den = 1, ost = 1, zone = 1"
                                 << QStringList{u"tip"_qs, u"region"_qs, u"post_mes"_qs, u"den"_qs, u"ost"_qs,
                                                u"zone"_qs};
        // Only the value 1 hides a column; a non-zero value is not enough.
        QTest::newRow("a flag of 2 hides nothing") << "den = 2" << QStringList{};
    }

    void overviewColumnsHiddenByTheSettingsRow()
    {
        QFETCH(QString, set);
        QFETCH(QStringList, hidden);
        // The six flags are cleared first, so a row of the table names just the flags it sets.
        exec(u"UPDATE ispolnitel SET tip = 0, region = 0, post_mes = 0, den = 0, ost = 0, zone = 0 WHERE id = 1"_qs);
        exec(u"UPDATE ispolnitel SET "_qs + set + u" WHERE id = 1"_qs);
        TfmMain* w = open(rlFuel, 1, 6);
        // The window has already read the flags. They are cleared before the checks, because a
        // failing check leaves the function at once and init does not reset these columns.
        exec(u"UPDATE ispolnitel SET tip = 0, region = 0, post_mes = 0, den = 0, ost = 0, zone = 0 WHERE id = 1"_qs);
        QStringList shown, gone;
        for (int c = 0; c < w->DBGrid1->columnCount(); ++c)
            (w->DBGrid1->isColumnVisible(c) ? shown : gone) << w->DBGrid1->column(c).field;
        QCOMPARE(gone, hidden);
        // Shown and hidden columns together must still be the 16 of the overview: a hidden column
        // stays in the grid and is not removed.
        QCOMPARE(shown.size() + gone.size(), 16);
    }

    // The loading panel stands in the middle of the window, whatever the
    // window's size and the screen's.
    void loadingPanelCentredOverTheWindow()
    {
        TfmMain* w = open(rlAdmin, 0, 1);
        // Starts at the opening size, then goes below and above it, so a position worked out once
        // would not fit all three.
        for (const QSize size : {QSize(1500, 900), QSize(1000, 700), QSize(1900, 1000)}) {
            w->resize(size);
            w->ShowLoading();
            const QRect panel = w->Panel2->geometry();
            QVERIFY(w->Panel2->isVisible());
            // QRect::right() is left + width - 1, hence the extra 1. A 200-pixel panel at 400 in a
            // 1000-pixel window ends at 599, and 1000 - 599 - 1 is 400 again. One pixel of
            // difference is allowed for an odd remainder.
            QVERIFY(std::abs(panel.left() - (w->width() - panel.right() - 1)) <= 1);
            QVERIFY(std::abs(panel.top() - (w->height() - panel.bottom() - 1)) <= 1);
            // Hidden again, so that the next size has to show and place the panel anew.
            w->HideLoading();
        }
    }

    // The consumption bar of the overview (column 11) as the window paints
    // it: a lime bar while the month's limit exceeds the consumption, red
    // otherwise, filled to the share spent; no bar for fuel 19 or without a limit.
    void overviewProgressBarPixels()
    {
        TfmMain* w = open(rlFuel, 1, 6);
        // The rows are made by hand, so limits and consumption are known exactly; they replace the
        // server's rows in the open dataset.
        vesk::ResultSet rows;
        using FT = vesk::FieldType;
        const int tip = rows.addColumn(u"tip"_qs, FT::Text);
        const int name = rows.addColumn(u"name"_qs, FT::Text);
        const int code = rows.addColumn(u"code"_qs, FT::Integer);
        const int fuel = rows.addColumn(u"code_fuel"_qs, FT::Integer);
        const int type = rows.addColumn(u"type"_qs, FT::Integer);
        const int plan = rows.addColumn(u"plan_mes"_qs, FT::Float);
        const int post = rows.addColumn(u"post"_qs, FT::Float);
        const int share = rows.addColumn(u"post_mes"_qs, FT::Float);
        struct Row {
            const char* name;
            int fuel;
            QVariant plan;
            QVariant post;
            QColor bar;   // invalid: no bar
            double spent; // the share filled
        };
        const QColor lime(0, 255, 0), red(255, 0, 0);
        // The position in this array is also the grid row. The first entry takes the cursor and
        // its highlight and is not checked, so the bars are read on rows without the highlight.
        const Row fixture[] = {
            {"current row", 1, 100.0, 10.0, QColor(), 0},
            {"under the limit", 1, 200.0, 20.0, lime, 0.1},
            {"over the limit", 1, 100.0, 150.0, red, 1.0},
            {"at the limit", 1, 80.0, 80.0, red, 1.0},
            {"fuel 19", 19, 100.0, 40.0, QColor(), 0},
            {"limit 0", 1, 0.0, 40.0, QColor(), 0},
            {"no limit", 1, QVariant(), 40.0, QColor(), 0},
            {"nothing spent", 1, 100.0, QVariant(), lime, 0.0},
        };
        for (const Row& f : fixture) {
            rows.appendRow();
            const int r = rows.rowCount() - 1;
            rows.setText(r, tip, u"С"_qs); // a warehouse: no row colour under the bar
            rows.setText(r, name, QString::fromUtf8(f.name));
            rows.setInteger(r, code, 1);
            rows.setInteger(r, fuel, f.fuel);
            rows.setInteger(r, type, 1);
            // Passed as a QVariant so that a missing limit or consumption stays Null rather than
            // becoming 0.
            rows.setValue(r, plan, f.plan);
            rows.setValue(r, post, f.post);
            // The share column is 0 throughout, so a bar of the right length can only have come
            // from the limit and the consumption: 20 of 200 must fill a tenth.
            rows.setReal(r, share, 0);
        }
        // With the default settings no sort is active, so the rows keep the order of the fixture.
        SQL->spConsumption.adopt(std::move(rows));
        SQL->spConsumption.setCurrentRow(0);
        QTest::qWait(0);
        const QImage shot = w->grab().toImage();

        const int column = w->GetIndexByName(u"post_mes"_qs);
        QCOMPARE(column, 11);
        const QColor base = w->DBGrid1->view()->palette().color(QPalette::Base);
        for (int r = 1; r < int(std::size(fixture)); ++r) {
            const Row& f = fixture[r];
            const QRect cell = cellInWindow(w->DBGrid1, r, column);
            QVERIFY(cell.width() > 20);
            // The bar's inside: 2 pixels in from the cell's left and top, to 2 from its right.
            const int left = cell.left() + 2;
            // Two pixels are taken off on each side, 4 in all.
            const int inside = cell.width() - 4;
            const int y = cell.top() + 3;
            const QColor start = shot.pixelColor(left + 1, y);
            const QColor end = shot.pixelColor(left + inside - 2, y);
            // A valid colour with nothing spent is treated like no bar: the lime has no width, so
            // the first inner pixels must show the plain background.
            if (!f.bar.isValid() || f.spent == 0) {
                QVERIFY2(!near(start, lime) && !near(start, red), qPrintable(QString::fromUtf8(f.name)));
                QVERIFY2(near(start, base, 8), qPrintable(QString::fromUtf8(f.name) + start.name()));
                continue;
            }
            QVERIFY2(near(start, f.bar, 8), qPrintable(QString::fromUtf8(f.name) + start.name()));
            // With 60 pixels inside, a share of 0.1 fills 6. The samples then lie at 4 (bar) and 8
            // (background), two pixels either side of the edge, so that rounding at the edge does
            // not matter.
            const int filledTo = left + int(f.spent * inside);
            if (f.spent < 1) {
                QVERIFY2(near(shot.pixelColor(filledTo - 2, y), f.bar, 8), qPrintable(QString::fromUtf8(f.name)));
                QVERIFY2(near(shot.pixelColor(filledTo + 2, y), base, 8), qPrintable(QString::fromUtf8(f.name)));
                QVERIFY2(near(end, base, 8), qPrintable(QString::fromUtf8(f.name)));
            } else {
                QVERIFY2(near(end, f.bar, 8), qPrintable(QString::fromUtf8(f.name) + end.name()));
            }
        }
    }

    // The first status panel counts the rows of the page shown: the
    // overview's on the fuel page, the vehicles on the transport page.
    void recordCountFollowsThePageShown()
    {
        TfmMain* w = open(rlAdmin, 1, 1);
        // Counted on the server, independently of what the window has loaded.
        const int vehicles = scalar(u"SELECT count(*) FROM transport WHERE code_org = 1"_qs).toInt();
        const int overview = SQL->spConsumption.recordCount();
        // The two counts have to differ, or a panel that never changed would pass.
        QVERIFY(vehicles > 0 && overview > 0 && vehicles != overview);
        const QString fuelCount = u"Кол-во записей: %1"_qs.arg(overview);
        const QString vehicleCount = u"Кол-во записей: %1"_qs.arg(vehicles);
        QCOMPARE(w->statusText(0), fuelCount);
        w->PageControl1->setCurrentWidget(w->TS_Transport);
        QCOMPARE(w->statusText(0), vehicleCount);
        // A period change reloads data while the transport page is in front; the panel must not
        // switch to the overview's count because of it.
        w->data_po->setDate(w->data_po->date().addDays(-1)); // a reload on the transport page
        QCOMPARE(w->statusText(0), vehicleCount);
        w->PageControl1->setCurrentWidget(w->TS_Fuel);
        QCOMPARE(w->statusText(0), fuelCount);
        // The second window of this test needs the first one gone; cleanup later closes the
        // second.
        closeWindow();

        // The transport operator, at the head office: every branch's vehicles.
        w = open(rlTransport, 0, 3);
        QCOMPARE(w->statusText(0),
                 u"Кол-во записей: %1"_qs.arg(scalar(u"SELECT count(*) FROM transport"_qs).toInt()));
        // Choosing branch 1 narrows the vehicles to the set counted at the start, so the earlier
        // text is expected again.
        w->Org->setKeyValue(1);
        w->OrgClick();
        QCOMPARE(w->statusText(0), vehicleCount);
    }

    // The period reloads for a whole date only: typed digits wait for Enter
    // or for leaving the picker, a half-typed year never goes out, and the
    // arrow keys step through the calendar, past December into the next year.
    void periodPickersReloadForWholeDates()
    {
        TfmMain* w = open(rlFuel, 1, 6);
        vesk::StoredProc& overview = SQL->spConsumption;
        int reloads = 0;
        QStringList starts;
        // afterOpen fires on each opening of the overview, so reloads counts the queries that went
        // out and starts keeps the start date each one carried.
        connect(&overview, &vesk::Dataset::afterOpen, this, [&] {
            ++reloads;
            starts << overview.paramByName(u"@data_s").value().toString();
        });
        const QDate start = w->data_s->date();
        // Key presses go to the focused widget, and focus needs an active window.
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->data_s->setFocus();
        QVERIFY(w->data_s->hasFocus());

        // A day typed digit by digit: nothing until Enter, then one reload.
        w->data_s->setSelectedSection(QDateTimeEdit::DaySection);
        // Day 15 exists in every month, so the expectation holds whenever the test is run.
        QTest::keyClicks(w->data_s, "15");
        QCOMPARE(reloads, 0);
        QTest::keyClick(w->data_s, Qt::Key_Return);
        QCOMPARE(reloads, 1);
        QCOMPARE(w->data_s->date(), QDate(start.year(), start.month(), 15));
        QCOMPARE(starts.last(), vesk::formatDateTime(u"dd/mm/yyyy", QDate(start.year(), start.month(), 15)));

        // A year typed half-way and left: no reload, the last whole date stays.
        w->data_s->setSelectedSection(QDateTimeEdit::YearSection);
        // "20" is half of a year. Leaving the picker normally sends what was typed, but this is no
        // whole date, so the picker goes back to the 15th without a reload.
        QTest::keyClicks(w->data_s, "20");
        QCOMPARE(reloads, 1);
        w->data_po->setFocus();
        QCOMPARE(w->data_s->date(), QDate(start.year(), start.month(), 15));
        QCOMPARE(reloads, 1);
        // The first ten characters are the date part. A half-typed year that slipped through would
        // be read as a year far below 2000.
        for (const QString& sent : starts)
            QVERIFY2(vesk::strToDate(sent.left(10)).year() >= 2000, qPrintable(sent));

        // A whole year typed, then the focus leaves: one reload.
        w->data_s->setFocus();
        w->data_s->setSelectedSection(QDateTimeEdit::YearSection);
        // Four digits make a whole date, yet the count stays at 1 until the focus moves on.
        QTest::keyClicks(w->data_s, QByteArray::number(start.year() - 1));
        QCOMPARE(reloads, 1);
        w->data_po->setFocus();
        QCOMPARE(reloads, 2);
        QCOMPARE(w->data_s->date(), QDate(start.year() - 1, start.month(), 15));

        // Stepping: the month past December, the day past the month's end.
        w->data_po->setDate(QDate(2023, 12, 15));
        // Taken after setDate, which may reload by itself, so the comparison below counts the
        // arrow key alone.
        const int before = reloads;
        w->data_po->setSelectedSection(QDateTimeEdit::MonthSection);
        // Stepping up from month 12 has to carry into the year: 15.12.2023 becomes 15.01.2024,
        // with one reload at once and no Enter.
        QTest::keyClick(w->data_po, Qt::Key_Up);
        QCOMPARE(w->data_po->date(), QDate(2024, 1, 15));
        QCOMPARE(reloads, before + 1);
        QCOMPARE(overview.paramByName(u"@data_po").value().toString(), vesk::formatDateTime(u"dd/mm/yyyy 23:59:00", QDate(2024, 1, 15)));
        // From the last day of December the day step has to carry over both month and year and
        // land on 01.01.2024.
        w->data_po->setDate(QDate(2023, 12, 31));
        w->data_po->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClick(w->data_po, Qt::Key_Up);
        QCOMPARE(w->data_po->date(), QDate(2024, 1, 1));
        w->data_po->setSelectedSection(QDateTimeEdit::MonthSection);
        // The way back: one month down from 01.01.2024 is 01.12.2023, and the query's end date has
        // to follow.
        QTest::keyClick(w->data_po, Qt::Key_Down);
        QCOMPARE(w->data_po->date(), QDate(2023, 12, 1));
        QCOMPARE(overview.paramByName(u"@data_po").value().toString(), vesk::formatDateTime(u"dd/mm/yyyy 23:59:00", QDate(2023, 12, 1)));
    }
};

int main(int argc, char** argv)
{
    // Set before the application object is built, since Qt picks its platform then. A platform
    // already named in the environment is kept, so the tests can also be watched on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own application class is used, which is why main is written out instead of
    // using QTEST_MAIN.
    vesk::ui::Application app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_mainwindow.moc"
