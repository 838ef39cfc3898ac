#pragma once
// The fuel entry cards' tests: the demo catalogue, the operator signed in
// as the login leaves him, the main window shown and loaded, and what a test
// needs to drive a card as the operator does and to read the server back.

#include "AppStart.h"
#include "OperatorContext.h"
#include "SQL1.h"
#include "SignIn.h"
#include "TestCatalogue.h"
#include "fmMain.h"
#include "forms/FormHelpers.h"
#include "forms/FormRegistry.h"
#include "ui/Dialogs.h"
#include "ui/LookupList.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace vesk::testing {

class EntryFixture {
public:
    std::unique_ptr<TestCatalogue> catalogue;
    std::unique_ptr<vesk::ui::ScriptedDialogs> seam;

    void start()
    {
        catalogue = std::make_unique<TestCatalogue>();
        current_ = this;
        SQL = new TSQL;
        SQL->conn.setConnectionString(catalogue->connectionString());
    }

    void finish()
    {
        delete SQL;
        SQL = nullptr;
        catalogue.reset();
        current_ = nullptr;
    }

    // Signs in, opens the main window for the role and waits for the overview.
    TfmMain* open(int role, int punkt, int user)
    {
        seam = std::make_unique<vesk::ui::ScriptedDialogs>();
        OperatorContext = TOperatorContext{};
        OperatorContext.LoginOk = 1;
        OperatorContext.RoleCode = role;
        OperatorContext.PunktCode = punkt;
        OperatorContext.UserCode = user;
        OperatorContext.BuildDate = kBuildDate;
        if (!signInOnServer(user))
            qFatal("the demo operator %d could not sign in", user);
        createForms();
        fmMain->resize(1500, 900);
        fmMain->show();
        fmMain->waitForBackgroundLoad();
        return fmMain;
    }

    void close()
    {
        destroyForms();
        seam.reset();
        for (vesk::Dataset* d : SQL->datasets()) {
            d->close();
            d->setRowFilter(nullptr);
            d->setSort(QString());
        }
    }

    // Runs a main-window command with a handler driving the dialog it shows.
    void run(const QString& command, std::function<void(QDialog&)> drive)
    {
        // The cards take "now" when they open and refuse a date-time that is
        // not earlier than now when saved: an operator's click comes later
        // than the opening, and so does the test's, by at least a millisecond.
        seam->onShow = [drive = std::move(drive)](QDialog& d) {
            const QDateTime opened = QDateTime::currentDateTime();
            while (QDateTime::currentDateTime() <= opened) {
            }
            drive(d);
        };
        vesk::forms::registry().run(command);
        seam->onShow = nullptr;
    }

    // Moves the overview to the row of an object and fuel.
    static bool goToOverviewRow(int code, int fuel)
    {
        vesk::Dataset& d = SQL->spConsumption;
        for (int r = 0; r < d.recordCount(); ++r)
            if (d.value(r, d.fieldIndex(u"code")).toInt() == code
                && d.value(r, d.fieldIndex(u"code_fuel")).toInt() == fuel) {
                d.setCurrentRow(r);
                return true;
            }
        return false;
    }

    static QVariant overviewValue(const char* field)
    {
        const vesk::Dataset& d = SQL->spConsumption;
        return d.value(d.currentRow(), d.fieldIndex(QString::fromLatin1(field)));
    }

    // The overview figure of an object and fuel, the overview left where it is.
    static double overviewFigure(int code, int fuel, const char* field)
    {
        const vesk::Dataset& d = SQL->spConsumption;
        for (int r = 0; r < d.recordCount(); ++r)
            if (d.value(r, d.fieldIndex(u"code")).toInt() == code
                && d.value(r, d.fieldIndex(u"code_fuel")).toInt() == fuel)
                return d.value(r, d.fieldIndex(QString::fromLatin1(field))).toDouble();
        qFatal("no overview row %d/%d", code, fuel);
    }

    // The operator's choice of the entry shown as `text`; false when the list lacks it.
    static bool choose(vesk::ui::LookupList* box, const QString& text)
    {
        const int i = box->findText(text);
        if (i < 0)
            return false;
        Q_EMIT box->activated(i);
        return true;
    }

    template <typename T = QWidget>
    static T* control(QDialog& dialog, const char* name)
    {
        T* w = dialog.findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }

    // Types into an edit as the operator does: focus in (placeholder), the
    // text selected away, the keys.
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        if (!edit->selectedText().isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    // One value of a statement of the test's own (first row, first column),
    // read straight from the catalogue file: the server runs no statement
    // that is not the system's own.
    static QVariant scalar(const QString& statement, TestCatalogue::NamedValues params = {})
    {
        return current_->catalogue->scalarNamed(statement, params);
    }

    static void exec(const QString& statement, TestCatalogue::NamedValues params = {})
    {
        current_->catalogue->execNamed(statement, params);
    }

    static inline EntryFixture* current_ = nullptr;

    QStringList messages() const
    {
        QStringList out;
        for (const auto& m : seam->messages)
            out << m.text;
        return out;
    }
};

} // namespace vesk::testing
