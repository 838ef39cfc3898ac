#pragma once
// The program over a demo catalogue for the fuel forms' tests: the signed-in
// operator, the forms created in their order and the main window shown (its
// first show applies the role switches), the dialog seam scripted step by
// step, and probes of the server's tables.

#include "AppStart.h"
#include "OperatorContext.h"
#include "SQL1.h"
#include "SignIn.h"
#include "TestCatalogue.h"
#include "fmMain.h"
#include "forms/FormHelpers.h"
#include "ui/Dialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <deque>
#include <functional>
#include <memory>

namespace vesk::testing {

class FuelFormsFixture {
public:
    std::unique_ptr<TestCatalogue> catalogue;
    std::unique_ptr<ui::ScriptedDialogs> seam;
    // What each modal show does, in the order the dialogs are shown; a show
    // with no step left is cancelled.
    std::deque<std::function<void(QDialog&)>> steps;

    void startCatalogue()
    {
        catalogue = std::make_unique<TestCatalogue>();
        SQL = new TSQL;
        SQL->conn.setConnectionString(catalogue->connectionString());
    }

    void stopCatalogue()
    {
        delete SQL;
        SQL = nullptr;
        catalogue.reset();
    }

    // Signs in as the login leaves it (the operator signed in on the session
// too) and shows the main window.
    TfmMain* open(int role, int punkt, int user)
    {
        OperatorContext = TOperatorContext{};
        OperatorContext.LoginOk = 1;
        OperatorContext.RoleCode = role;
        OperatorContext.PunktCode = punkt;
        OperatorContext.UserCode = user;
        OperatorContext.BuildDate = kBuildDate;
        SQL->spRole.close();
        SQL->spRole.open();
        for (int r = 0; r < SQL->spRole.recordCount(); ++r)
            if (SQL->spRole.value(r, SQL->spRole.fieldIndex(u"kod")).toInt() == role)
                SQL->spRole.setCurrentRow(r);
        vesk::forms::reopen(SQL->spUsers, {{u"@org", punkt}, {u"@role", role}});
        if (!signInOnServer(user))
            qFatal("the demo operator %d could not sign in", user);
        seam = std::make_unique<ui::ScriptedDialogs>();
        seam->onShow = [this](QDialog& d) {
            if (steps.empty())
                return;
            auto step = std::move(steps.front());
            steps.pop_front();
            step(d);
        };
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
        steps.clear();
        for (vesk::Dataset* d : SQL->datasets()) {
            d->close();
            d->setRowFilter(nullptr);
            d->setSort(QString());
        }
    }

    void then(std::function<void(QDialog&)> step) { steps.push_back(std::move(step)); }

    // The texts of the boxes shown since the last call.
    QStringList takeMessages()
    {
        QStringList texts = seam->texts();
        seam->messages.clear();
        return texts;
    }

    // Straight on the catalogue file: the server runs only the system's own statements.
    void exec(const QString& sql) { catalogue->exec(sql); }

    QVariant scalar(const QString& sql) { return catalogue->scalar(sql); }

    // Types into an edit as the operator does: focus, clear, keys, leave.
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // Character by character with its text, so Cyrillic is typed too.
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }

    static void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    // The limits window's list standing on the limit of an object and fuel.
    static void goToLimit(int storage, int fuel)
    {
        vesk::StoredProc& l = SQL->spPlanned;
        for (int r = 0; r < l.recordCount(); ++r)
            if (l.value(r, l.fieldIndex(u"code")).toInt() == storage
                && l.value(r, l.fieldIndex(u"code_fuel")).toInt() == fuel)
                l.setCurrentRow(r);
        QCOMPARE(l.fieldByName(u"code").asInteger(), storage);
    }
};

} // namespace vesk::testing
