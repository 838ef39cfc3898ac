// The login form over the embedded server, driven through the dialog seam.

#include "LoginFixture.h"
#include "SQL1.h"
#include "fmAuth.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <memory>

using vesk::ui::BoxIcon;
using vesk::ui::ScriptedDialogs;

class TestLogin : public QObject {
    Q_OBJECT

    LoginFixture fx_;
    std::unique_ptr<ScriptedDialogs> seam_;

    // Connecting and filling the lists happen inside these constructors. A failure is already in
    // seam_->messages when this returns, and later changes to the settings have no effect on the
    // form.
    TfmAuth* create()
    {
        SQL = new TSQL;
        fmAuth = new TfmAuth;
        return fmAuth;
    }

    QStringList operators() const
    {
        QStringList names;
        for (int i = 0; i < fmAuth->user->count(); ++i)
            names << fmAuth->user->itemText(i);
        return names;
    }

    // Types the password and presses "Вход"; true when the form closed signed in.
    bool logIn(const QString& typed)
    {
        // The text goes in as key events, so the field's length limit applies and "Вход" is
        // enabled the way it is for a user. A click on a disabled button does nothing, and the
        // result is then false.
        fmAuth->pass->clear();
        QTest::keyClicks(fmAuth->pass, typed);
        fmAuth->ok->click();
        return OperatorContext.LoginOk == 1 && fmAuth->result() == QDialog::Accepted;
    }

    // The argument is the total number of boxes since init(), not the number added by the last
    // attempt. A failed check returns from this helper only, and the calling test runs on.
    void expectWrongPassword(qsizetype messages)
    {
        QCOMPARE(seam_->messages.size(), size_t(messages));
        const auto& m = seam_->messages.back();
        QCOMPARE(m.text, u"Пароль введен не верно!"_qs);
        QCOMPARE(m.caption, u"Vesk"_qs);
        QCOMPARE(m.icon, BoxIcon::None);
        QCOMPARE(m.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(fmAuth->pass->text(), QString());
        QVERIFY(!fmAuth->ok->isEnabled());
        QCOMPARE(fmAuth->focusWidget(), fmAuth->pass);
        QCOMPARE(OperatorContext.LoginOk, quint8(0));
    }

private Q_SLOTS:
    void initTestCase() { fx_.setUp(); }

    // A successful login changes both the global context and param.ini, and some tests point the
    // settings at another server, so all three are put back each time. The dialogs must be in
    // place before create(), which may already report an error.
    void init()
    {
        OperatorContext = TOperatorContext{};
        fx_.useLocalServer(fx_.serverFolder);
        fx_.writeParams(rlFuel, fx_.antonov);
        seam_ = std::make_unique<ScriptedDialogs>();
    }

    // The form goes before the SQL object, in reverse of create(). The pointers are cleared
    // because a test may call this itself and the framework then calls it again. The terminate
    // request outlives the form, and left standing it would make showModal() in the next test
    // return at once.
    void cleanup()
    {
        delete fmAuth;
        fmAuth = nullptr;
        delete SQL;
        SQL = nullptr;
        seam_.reset();
        vesk::ui::clearTerminateRequest();
    }

    void presetOperatorTypesThePasswordAndPressesEnter()
    {
        create();
        QCOMPARE(fmAuth->windowTitle(), u"Авторизация"_qs);
        QCOMPARE(fmAuth->size(), QSize(363, 170));
        QCOMPARE(fmAuth->role->currentText(), u"Топливо"_qs);
        QCOMPARE(fmAuth->user->currentText(), u"Антонов А.А."_qs);
        QVERIFY(!fmAuth->ok->isEnabled());

        // Noted during the modal show and compared afterwards, because a failed check inside the
        // lambda would leave only the lambda.
        QWidget* focused = nullptr;
        seam_->onShow = [&](QDialog&) {
            focused = fmAuth->focusWidget();
            QTest::keyClicks(fmAuth->pass, u"secret"_qs);
            QTest::keyClick(fmAuth->pass, Qt::Key_Return);
        };
        QCOMPARE(vesk::ui::showModal(*fmAuth), int(QDialog::Accepted));
        QCOMPARE(focused, fmAuth->pass);
        QVERIFY(seam_->messages.empty());
        QCOMPARE(OperatorContext.LoginOk, quint8(1));
        QCOMPARE(OperatorContext.RoleCode, int(rlFuel));
        QCOMPARE(OperatorContext.UserCode, fx_.antonov);
        // Both lists stand on the chosen rows for the main window's status bar.
        QCOMPARE(SQL->spRole.fieldByName(u"name").asString(), u"Топливо"_qs);
        QCOMPARE(SQL->spUsers.fieldByName(u"kod").asInteger(), fx_.antonov);
        // Written at once: the next start presets this login.
        QCOMPARE(fx_.paramLine(4), QByteArray::number(rlFuel));
        QCOMPARE(fx_.paramLine(5), QByteArray::number(fx_.antonov));
        QCOMPARE(fx_.params(u"param_copy.ini"_qs), fx_.params());
    }

    // Stands in for a restart of the program: the first form and its SQL object are destroyed, and
    // new ones are built from the file the login wrote.
    void nextStartPresetsTheLastLogin()
    {
        fx_.writeParams(rlFuel, fx_.antonov);
        create();
        QTest::keyClick(fmAuth->role, Qt::Key_Down);
        QTest::keyClick(fmAuth->role, Qt::Key_Down); // Транспорт
        QVERIFY(logIn(u"TRANS"_qs));
        // Kept aside because init() writes the preset for Антонов over param.ini. Without putting
        // these bytes back the second form would show the wrong operator.
        const QByteArray written = fx_.params();
        cleanup();
        init();
        fx_.writeParamText(written);
        QCOMPARE(fx_.paramLine(4), QByteArray::number(rlTransport));
        create();
        QCOMPARE(fmAuth->role->currentText(), u"Транспорт"_qs);
        QCOMPARE(fmAuth->user->currentText(), u"Васильев В.В."_qs);
    }

    void enterMovesFromRoleToUserToPassword()
    {
        create();
        QTest::keyClick(fmAuth->role, Qt::Key_Return);
        QCOMPARE(fmAuth->focusWidget(), fmAuth->user);
        // Key_Enter is the keypad's key and Key_Return the main one, so both are covered here.
        QTest::keyClick(fmAuth->user, Qt::Key_Enter);
        QCOMPARE(fmAuth->focusWidget(), fmAuth->pass);
        QCOMPARE(fmAuth->role->currentText(), u"Топливо"_qs); // Enter chose nothing
    }

    void blankPasswordLeavesVhodDisabledAndEnterGoesToExit()
    {
        create();
        // Spaces alone do not count as a password for enabling the button, though they stay in the
        // field.
        QTest::keyClicks(fmAuth->pass, u"  "_qs);
        QVERIFY(!fmAuth->ok->isEnabled());
        QTest::keyClick(fmAuth->pass, Qt::Key_Return);
        QCOMPARE(fmAuth->focusWidget(), fmAuth->exit);
        QVERIFY(seam_->messages.empty());
        QTest::keyClicks(fmAuth->pass, u"x"_qs);
        QVERIFY(fmAuth->ok->isEnabled());
        // The two spaces typed earlier are still there in front of the x, hence three masked
        // characters.
        QCOMPARE(fmAuth->pass->displayText(), u"***"_qs);
    }

    // The walk follows the application's focus widget, which needs a shown and active window, so
    // it runs inside onShow. The names are collected there and compared after the form has closed.
    void tabWalksTheControlsOneStepAtATime()
    {
        create();
        QStringList forward, backward;
        bool loggedIn = false;
        seam_->onShow = [&](QDialog&) {
            const auto walk = [&](QStringList& into, Qt::Key key) {
                // Five steps for five controls: the walk ends on the control it started from,
                // which shows that the order is a closed ring.
                for (int i = 0; i < 5; ++i) {
                    QTest::keyClick(QApplication::focusWidget(), key);
                    into << QApplication::focusWidget()->objectName();
                }
            };
            // A password is needed first. With an empty field "Вход" is disabled and the walk
            // would skip it.
            QTest::keyClicks(fmAuth->pass, u"secret"_qs);
            fmAuth->role->setFocus();
            walk(forward, Qt::Key_Tab);
            fmAuth->exit->setFocus();
            walk(backward, Qt::Key_Backtab);
            // One Tab from the typed password is "Вход": Enter there signs in.
            fmAuth->pass->setFocus();
            QTest::keyClick(fmAuth->pass, Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            loggedIn = OperatorContext.LoginOk == 1;
        };
        vesk::ui::showModal(*fmAuth);
        QCOMPARE(forward, QStringList({u"user"_qs, u"pass"_qs, u"ok"_qs, u"exit"_qs, u"role"_qs}));
        QCOMPARE(backward, QStringList({u"ok"_qs, u"pass"_qs, u"user"_qs, u"role"_qs, u"exit"_qs}));
        QVERIFY(loggedIn);
        QVERIFY(seam_->messages.empty());
    }

    void tabFromABlankPasswordPassesTheDisabledVhod()
    {
        // "Вход" is disabled until a password is typed and takes no focus;
        // the next control is "Выход", as Enter in a blank password goes there.
        create();
        QStringList reached;
        seam_->onShow = [&](QDialog&) {
            QTest::keyClick(fmAuth->pass, Qt::Key_Tab);
            reached << QApplication::focusWidget()->objectName();
            // Going back from "Выход" must skip the disabled button too and land on the password.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            reached << QApplication::focusWidget()->objectName();
        };
        vesk::ui::showModal(*fmAuth);
        QCOMPARE(reached, QStringList({u"exit"_qs, u"pass"_qs}));
    }

    void choosingARoleReplacesTheOperators()
    {
        create();
        // Only the operators of the branch with the fuel role are listed. The fixture's
        // administrator and transport operator belong to the same branch but must not appear.
        QCOMPARE(operators(), QStringList({u"Антонов А.А."_qs, u"Борисов Б.Б."_qs}));
        QTest::keyClick(fmAuth->role, Qt::Key_Down);
        QTest::keyClick(fmAuth->role, Qt::Key_Down);
        QCOMPARE(fmAuth->role->currentText(), u"Транспорт"_qs);
        QCOMPARE(operators(), QStringList({u"Васильев В.В."_qs}));
        QCOMPARE(fmAuth->user->currentText(), u"Васильев В.В."_qs);
        QCOMPARE(fmAuth->user->keyValue().toInt(), fx_.vasiliev);
        // Record numbers count from 1, so the dataset stands on the same row as the list.
        QCOMPARE(SQL->spUsers.recNo(), 1);
        // Setting the key from code is no choice of the operator's.
        fmAuth->role->setKeyValue(int(rlFuel));
        QCOMPARE(operators(), QStringList({u"Васильев В.В."_qs}));
        // The role now shows fuel while the list still holds Васильев. The login goes by the
        // chosen operator, so his password is the one that counts.
        QVERIFY(logIn(u"TRANS"_qs));
        QCOMPARE(OperatorContext.UserCode, fx_.vasiliev);
    }

    // With no operator to choose, even a password that exists in the catalogue gets the ordinary
    // wrong-password answer, and param.ini keeps its bytes.
    void emptyOperatorListReportsAWrongPassword()
    {
        create();
        QTest::keyClick(fmAuth->role, Qt::Key_End); // Транспорт (просмотр): nobody in the branch
        QCOMPARE(fmAuth->role->currentText(), u"Транспорт (просмотр)"_qs);
        QCOMPARE(fmAuth->user->count(), 0);
        QVERIFY(!fmAuth->user->hasChoice());
        const QByteArray before = fx_.params();
        QVERIFY(!logIn(u"secret"_qs));
        expectWrongPassword(1);
        QCOMPARE(fx_.params(), before);
    }

    // Both operators have the fuel role, so a row differs only in who is preset and what is typed.
    // The stored texts are "secret" and "trail " with its space.
    void passwordIsComparedExactly_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("as stored") << int(rlFuel) << u"antonov"_qs << u"secret"_qs << true;
        QTest::newRow("other case") << int(rlFuel) << u"antonov"_qs << u"Secret"_qs << false;
        QTest::newRow("leading space added") << int(rlFuel) << u"antonov"_qs << u" secret"_qs << false;
        QTest::newRow("trailing space typed") << int(rlFuel) << u"borisov"_qs << u"trail "_qs << true;
        // A comparison that trims or pads trailing spaces would let this one in.
        QTest::newRow("trailing space left out") << int(rlFuel) << u"borisov"_qs << u"trail"_qs << false;
        // The text is valid for Антонов, so this fails only if the check is tied to the chosen
        // operator.
        QTest::newRow("another operator's") << int(rlFuel) << u"borisov"_qs << u"secret"_qs << false;
    }
    void passwordIsComparedExactly()
    {
        QFETCH(int, role);
        QFETCH(QString, who);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        // A name other than "antonov" selects Борисов.
        fx_.writeParams(role, who == u"antonov" ? fx_.antonov : fx_.borisov);
        create();
        QCOMPARE(logIn(typed), accepted);
        if (!accepted)
            expectWrongPassword(1);
    }

    void passwordLongerThanTenCannotBeTypedSoItNeverMatches()
    {
        fx_.writeParams(rlAdmin, fx_.dlinny);
        create();
        QCOMPARE(fmAuth->user->currentText(), u"Длинный Д.Д."_qs);
        QTest::keyClicks(fmAuth->pass, u"12345678901"_qs);
        // The field takes ten characters and drops the eleventh. The stored password has eleven,
        // so a match here would mean that the comparison cuts the stored text too.
        QCOMPARE(fmAuth->pass->text(), u"1234567890"_qs);
        fmAuth->ok->click();
        expectWrongPassword(1);
    }

    void wrongPasswordLeavesTheFormOpenForAnotherTry()
    {
        create();
        for (int attempt = 1; attempt <= 3; ++attempt) {
            QVERIFY(!logIn(u"wrong"_qs));
            // The boxes add up over the attempts, so the expected total equals the attempt number.
            expectWrongPassword(attempt);
        }
        QVERIFY(logIn(u"secret"_qs));
    }

    // Looks through the open datasets twice over: no column name may hint at a password or a hash,
    // and no value may equal a password given to the catalogue. The value check compares whole
    // values, not parts of them.
    void passwordNeverReachesTheClient()
    {
        create();
        QVERIFY(logIn(u"secret"_qs));
        const QStringList passwords = {u"secret"_qs, u"trail "_qs, u"12345678901"_qs, u"TRANS"_qs, u"demo"_qs};
        for (vesk::Dataset* d : SQL->datasets()) {
            // A closed dataset has no rows to look at.
            if (!d->isOpen())
                continue;
            for (int col = 0; col < d->fieldCount(); ++col) {
                QVERIFY2(!d->fieldName(col).contains(u"pass"_qs, Qt::CaseInsensitive)
                             && !d->fieldName(col).contains(u"hash"_qs, Qt::CaseInsensitive),
                         qPrintable(d->name() + u'.' + d->fieldName(col)));
                for (int row = 0; row < d->recordCount(); ++row)
                    QVERIFY2(!passwords.contains(d->value(row, col).toString()), qPrintable(d->name()));
            }
        }
        // Without an open dataset the loop above would pass having checked nothing. This shows
        // that at least the operators were examined.
        QVERIFY(SQL->spUsers.isOpen());
        // Nor is the typed text kept once the server has answered.
        QVERIFY(SQL->spCheck_pass.paramByName(u"@pass").value().isNull());
    }

    // The fixture makes its start folder the current directory, so the two folders differ. The
    // working copy appears there on creation alone, without a login.
    void startDirectoryIsTheCurrentOneNotTheProgramsFolder()
    {
        create();
        QCOMPARE(OperatorContext.StartDir, fx_.startDir);
        QVERIFY(OperatorContext.StartDir != QCoreApplication::applicationDirPath());
        QVERIFY(QFile::exists(QDir(fx_.startDir).filePath(u"param_copy.ini"_qs)));
    }

    void connectionFailureShowsTheServersMessageButNoPassword()
    {
        // The folder does not exist, so connecting fails. The password is a text that could not
        // turn up in the message by chance.
        fx_.useLocalServer(fx_.root.filePath(u"no-such-server"_qs), u"S3cr3t!"_qs);
        create();
        QCOMPARE(seam_->messages.size(), size_t(1));
        const auto& m = seam_->messages.front();
        QCOMPARE(m.caption, u"Ошибка"_qs);
        QCOMPARE(m.icon, BoxIcon::Error);
        const QString header = u"Не удалось подключиться к серверу!\r"_qs;
        // The header ends in a carriage return, and the text must be longer than it, so some
        // reason from the server has to follow.
        QVERIFY2(m.text.startsWith(header) && m.text.size() > header.size(), qPrintable(m.text));
        QVERIFY(!m.text.contains(u"S3cr3t!"_qs));
        QVERIFY(vesk::ui::terminateRequested());
        QVERIFY(!SQL->spRole.isOpen());
        QCOMPARE(fmAuth->role->count(), 0);
        // The program ends: the modal show returns at once, nothing is written.
        const QByteArray before = fx_.params();
        QCOMPARE(vesk::ui::showModal(*fmAuth), int(QDialog::Rejected));
        // The form was never displayed: the pending terminate request made showModal() return
        // Rejected first.
        QVERIFY(seam_->shown.empty());
        QCOMPARE(OperatorContext.LoginOk, quint8(0));
        QCOMPARE(fx_.params(), before);
    }

    void catalogueNameThatIsNoNameIsQuotedCut()
    {
        // Line 1 of a damaged parameter file deciphers to a long run of bytes.
        const QByteArray name = vesk::TextCipher().encipher(QByteArray(QByteArray("Vesk/") + QByteArray(3000, 'q')));
        fx_.writeParamText(name + "\r\n2\r\n" + QByteArray::number(LoginFixture::kBranch) + "\r\n");
        create();
        QCOMPARE(seam_->messages.size(), size_t(1));
        const QString& text = seam_->messages.front().text;
        QVERIFY2(text.startsWith(u"Не удалось подключиться к серверу!\r"_qs), qPrintable(text.left(300)));
        // The operator's line and the administrator's quote the name cut, so the box stays short.
        QVERIFY2(text.contains(u"«Vesk/qqqq"_qs) && text.contains(u"\"Vesk/qqqq"_qs) && text.size() < 320,
                 qPrintable(text.left(400)));
    }

    void vhodWithoutAConnectionSaysSo_data()
    {
        QTest::addColumn<bool>("serverMissing");
        QTest::newRow("the server did not answer") << true;
        QTest::newRow("the parameter file stopped the connecting") << false;
    }
    void vhodWithoutAConnectionSaysSo()
    {
        QFETCH(bool, serverMissing);
        if (serverMissing)
            fx_.useLocalServer(fx_.root.filePath(u"no-such-server"_qs));
        else
            fx_.writeParamText("\r\n2\r\nthree\r\n");
        create();
        QCOMPARE(seam_->messages.size(), size_t(1)); // what the creation reported
        // Of the two causes only the missing server asks the program to end. Clearing the request
        // puts both rows in the same state before the click.
        vesk::ui::clearTerminateRequest();
        QTest::keyClicks(fmAuth->pass, u"secret"_qs);
        fmAuth->ok->click();
        QCOMPARE(seam_->messages.size(), size_t(2));
        const auto& m = seam_->messages.back();
        // The bare sentence, with no carriage return and no server text after it, unlike the
        // message shown on creation.
        QCOMPARE(m.text, u"Не удалось подключиться к серверу!"_qs);
        QCOMPARE(m.caption, u"Ошибка"_qs);
        QCOMPARE(m.icon, BoxIcon::Error);
        QCOMPARE(OperatorContext.LoginOk, quint8(0));
        QCOMPARE(fmAuth->result(), int(QDialog::Rejected));
        // Nothing was compared, so the typed password stays in the field. A wrong password would
        // have cleared it.
        QCOMPARE(fmAuth->pass->text(), u"secret"_qs);
    }

    void centralServerNotSetNamesTheSettingsFile()
    {
        // Mode 0 uses the central server, but init() saved only the local account.
        fx_.writeParams(rlFuel, fx_.antonov, 0);
        create();
        QCOMPARE(seam_->messages.size(), size_t(1));
        // The message has to carry the path of the file in which the missing server can be
        // entered.
        QVERIFY2(seam_->messages.front().text.contains(vesk::os::WorkstationSettings::defaultPath()),
                 qPrintable(seam_->messages.front().text));
        QVERIFY(vesk::ui::terminateRequested());
    }

    void unreadableParameterFileIsReportedAndOnlyExitRemains()
    {
        fx_.writeParamText("\r\n2\r\nthree\r\n");
        create();
        QCOMPARE(seam_->messages.size(), size_t(1));
        const auto& m = seam_->messages.front();
        QCOMPARE(m.caption, u"Vesk"_qs);
        QCOMPARE(m.icon, BoxIcon::Error);
        QVERIFY2(m.text.contains(u"строка 3"_qs) && m.text.endsWith(u'.'), qPrintable(m.text));
        QVERIFY(!SQL->conn.connected());
        QCOMPARE(fmAuth->user->count(), 0);
        // Unlike a failed connection, a bad file does not end the program. The form can still be
        // shown, and the user leaves it by "Выход".
        QVERIFY(!vesk::ui::terminateRequested());
        seam_->onShow = [&](QDialog&) { fmAuth->exit->click(); };
        QCOMPARE(vesk::ui::showModal(*fmAuth), int(QDialog::Rejected));
        QCOMPARE(OperatorContext.LoginOk, quint8(0));
    }
};

VESK_FORMS_TEST_MAIN(TestLogin)
#include "test_login.moc"
