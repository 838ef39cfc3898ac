#pragma once
// The program as an operator meets the vehicle register: the demo catalogue,
// every form created, the main window shown for a role on a workstation and
// the operator signed in; the dialog seam answers every show and box.

#include "AppStart.h"
#include "OperatorContext.h"
#include "SQL1.h"
#include "SignIn.h"
#include "TestCatalogue.h"
#include "fmMain.h"
#include "ui/Dialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <deque>
#include <functional>
#include <memory>

namespace vesk::testing {

class RegisterFixture {
protected:
    std::unique_ptr<TestCatalogue> catalogue_;
    std::unique_ptr<vesk::ui::ScriptedDialogs> seam_;

    // A fresh demo catalogue and the main window for the role; the branch
    // selector on `branch` (by default the workstation's).
    void start(int role = rlAdmin, int punkt = 0, int user = 1, int branch = -1)
    {
        catalogue_ = std::make_unique<TestCatalogue>();
        SQL = new TSQL;
        SQL->conn.setConnectionString(catalogue_->connectionString());
        seam_ = std::make_unique<vesk::ui::ScriptedDialogs>();
        OperatorContext = TOperatorContext{};
        OperatorContext.LoginOk = 1;
        OperatorContext.RoleCode = role;
        OperatorContext.PunktCode = punkt;
        OperatorContext.UserCode = user;
        OperatorContext.BuildDate = kBuildDate;
        QVERIFY(signInOnServer(user));
        createForms();
        fmMain->resize(1400, 900);
        fmMain->show();
        fmMain->waitForBackgroundLoad();
        if (branch >= 0) {
            fmMain->Org->setKeyValue(branch);
            fmMain->OrgClick();
        }
        seam_->messages.clear();
    }

    void stop()
    {
        destroyForms();
        seam_.reset();
        delete SQL;
        SQL = nullptr;
        catalogue_.reset();
    }

    // The vehicle list of the transport page on the vehicle.
    static void goToVehicle(int code)
    {
        vesk::StoredProc& v = SQL->spTConsumption;
        for (int r = 0; r < v.recordCount(); ++r)
            if (v.value(r, v.fieldIndex(u"code")).toInt() == code)
                v.setCurrentRow(r);
        QCOMPARE(v.fieldByName(u"code").asInteger(), code);
    }

    // A list on the row of that key.
    static void goToCode(vesk::StoredProc& list, int code)
    {
        for (int r = 0; r < list.recordCount(); ++r)
            if (list.value(r, list.fieldIndex(u"code")).toInt() == code)
                list.setCurrentRow(r);
        QCOMPARE(list.fieldByName(u"code").asInteger(), code);
    }

    // The signed-in administrator (operator 1) made a viewer meanwhile, and
    // what a register then says of a refused write.
    static inline const QString kMadeViewer = QStringLiteral("UPDATE users SET role = 4 WHERE kod = 1");
    static inline const QString kRoleRefused = QStringLiteral(
        "Сервер не принял изменения: роль пользователя не позволяет изменять эти данные. Войдите в программу под "
        "пользователем с правом записи или обратитесь к администратору.");

    // The columns of a refusal table (deleting, row, meanwhile, message) and
    // the rows of the causes every register has, for a change and a delete:
    // the row `row` removed by `removed` on another workstation, and the
    // operator's role taken away.
    static void refusalTable(int row, const QString& removed, const QString& changedGone, const QString& deletedGone)
    {
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("message");
        QTest::newRow("change, removed") << false << row << removed << changedGone;
        QTest::newRow("change, no longer a writing role") << false << row << kMadeViewer << kRoleRefused;
        QTest::newRow("delete, removed") << true << row << removed << deletedGone;
        QTest::newRow("delete, no longer a writing role") << true << row << kMadeViewer << kRoleRefused;
    }

    // A refused change or delete of the refusal table's row, provoked as an
    // operator meets it, and the one box it shows (the delete's question left
    // out). `open` runs the register's command and `row` puts it on the row.
    // A change clicks `edit`, `change` types into the card (or box),
    // `meanwhile` runs behind the form's back and `accept` applies; the card
    // must come back, where `kept` checks what was typed. A delete runs
    // `meanwhile` first and answers the question Yes.
    struct Provoked {
        std::function<void(int)> row;
        QPushButton* edit = nullptr;
        QPushButton* del = nullptr;
        std::function<void(QDialog&)> change, accept, kept;
    };
    void provokeRefusal(const Provoked& p, const std::function<void()>& open)
    {
        QFETCH(bool, deleting);
        QFETCH(int, row);
        QFETCH(QString, meanwhile);
        QFETCH(QString, message);
        script({[&](QDialog&) {
                    p.row(row);
                    if (!deleting)
                        return p.edit->click();
                    if (!meanwhile.isEmpty())
                        exec(meanwhile);
                    seam_->answers = {QMessageBox::Yes};
                    p.del->click();
                },
                [&](QDialog& d) {
                    p.change(d);
                    exec(meanwhile);
                    p.accept(d);
                },
                [&](QDialog& d) {
                    p.kept(d);
                    d.reject();
                }});
        open();
        QStringList texts = takeMessages();
        if (deleting && !texts.isEmpty())
            texts.removeFirst();
        QCOMPARE(texts, QStringList{message});
    }

    // Straight on the catalogue file: the server runs only the system's own statements.
    void exec(const QString& statement) { catalogue_->exec(statement); }

    QVariant scalar(const QString& statement) { return catalogue_->scalar(statement); }

    // The shows to come, in order: each dialog shown takes the next handler
    // (a dialog shown from within a handler takes the one after it).
    using Show = std::function<void(QDialog&)>;
    std::deque<Show> shows_;
    QStringList shownNames_;
    void script(std::initializer_list<Show> shows)
    {
        shows_ = shows;
        shownNames_.clear();
        seam_->onShow = [this](QDialog& d) {
            shownNames_ << d.objectName() + u':' + d.windowTitle();
            if (shows_.empty()) {
                QFAIL(qPrintable(u"unexpected dialog "_qs + d.objectName()));
                return;
            }
            Show next = std::move(shows_.front());
            shows_.pop_front();
            next(d);
        };
    }

    // Answers the one-line input dialog with a text, checking what it offered.
    static Show typeInput(const QString& text, const QString& offered = QString())
    {
        return [text, offered](QDialog& d) {
            auto* edit = d.findChild<QLineEdit*>(u"Edit"_qs);
            QVERIFY(edit);
            if (!offered.isNull())
                QCOMPARE(edit->text(), offered);
            edit->setText(text);
            d.accept();
        };
    }
    static Show cancelInput(const QString& offered)
    {
        return [offered](QDialog& d) {
            auto* edit = d.findChild<QLineEdit*>(u"Edit"_qs);
            QVERIFY(edit);
            QCOMPARE(edit->text(), offered);
            d.reject();
        };
    }
    static Show cancelDialog()
    {
        return [](QDialog& d) { d.reject(); };
    }

    // The texts of every box shown since the last call, and forgets them.
    QStringList takeMessages()
    {
        const QStringList texts = seam_->texts();
        seam_->messages.clear();
        return texts;
    }
};

} // namespace vesk::testing
