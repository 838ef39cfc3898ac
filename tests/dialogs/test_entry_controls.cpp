// The entry controls: the number rule for typed and otherwise arriving text,
// the placeholders, the Enter key, and the strict reading of a number edit.

#include "format/Errors.h"
#include "ui/Application.h"
#include "ui/EntryControls.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using vesk::SignRule;

// Makes the enum storable in a QVariant, which the data tables need to carry a SignRule column
// from addColumn to QFETCH. It has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(SignRule)

namespace {

// A dialog with controls in a known tab order, shown on the offscreen platform.
struct Form {
    // Declared first because the member initialisers below pass its address as parent. The dialog
    // owns the controls and deletes them with itself, so the raw pointers need no cleanup.
    QDialog dialog;
    // The tab order follows the order in which the children are created, so the order of these
    // members is what the Enter tests walk through: first, lookup, date, last, ok. Reordering them
    // changes those tests.
    QLineEdit* first = new QLineEdit(&dialog);
    QComboBox* lookup = new QComboBox(&dialog);
    QDateEdit* date = new QDateEdit(&dialog);
    QLineEdit* last = new QLineEdit(&dialog);
    QPushButton* ok = new QPushButton(u"Применить"_qs, &dialog);

    Form()
    {
        auto* layout = new QVBoxLayout(&dialog);
        for (QWidget* w : std::initializer_list<QWidget*>{first, lookup, date, last, ok})
            layout->addWidget(w);
        first->setObjectName(u"first"_qs);
        lookup->setObjectName(u"lookup"_qs);
        date->setObjectName(u"date"_qs);
        last->setObjectName(u"last"_qs);
        ok->setObjectName(u"ok"_qs);
        // A default button is what QDialog presses on Enter, so without this the check that Enter
        // does not click it would prove nothing.
        ok->setDefault(true);
        dialog.show();
        // Keyboard focus exists only in an active window. Without activation
        // QApplication::focusWidget() would not report the controls that the tests focus.
        QApplication::setActiveWindow(&dialog);
        // On failure the macro records it and returns from the constructor only; the test that
        // built the form still runs on.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
    }

    // Moves focus as the Tab key would and checks that it arrived. With this reason a line edit
    // selects its whole text, so what is typed next replaces the content unless the caller moves
    // the caret first.
    void focus(QWidget* w)
    {
        w->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), w);
    }
};

} // namespace

// QTest runs the private slots by name and calls a slot ending in _data first, to fill the table
// for the test of the same name. Tests that need focus build their own Form, so no control state
// passes from one to the next.
class TestEntryControls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numKeyPressRule_data();
    void numKeyPressRule();
    void typingIntoNumberEdit();
    void textArrivingOtherwiseKeepsTheRule_data();
    void textArrivingOtherwiseKeepsTheRule();
    void placeholderOnEntryAndExit_data();
    void placeholderOnEntryAndExit();
    void batchPlaceholderMarksTheEditAndRestoresZero();
    void enterMovesToNextEnabledControlAndWraps();
    void enterDoesNotPressTheDefaultButton();
    void strictReadingRefusesWhatIsNoNumber_data();
    void strictReadingRefusesWhatIsNoNumber();
};

// Each row gives the text already in the edit, the key, the sign rule and the allowed decimals.
// The sign rule decides only about the minus; comma, digits and control characters are judged
// alike under both.
void TestEntryControls::numKeyPressRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("key");
    QTest::addColumn<SignRule>("sign");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("accepted");

    const auto none = SignRule::None;
    const auto lead = SignRule::Leading;
    QTest::newRow("digit into empty") << "" << QChar(u'1') << none << 3 << true;
    QTest::newRow("comma after digits") << "12" << QChar(u',') << none << 3 << true;
    QTest::newRow("third decimal") << "12,55" << QChar(u'5') << none << 3 << true;
    QTest::newRow("fourth decimal") << "12,555" << QChar(u'5') << none << 3 << false;
    // The function receives no caret position, so once the decimals are full it refuses a digit
    // even where it would land before the comma.
    QTest::newRow("digit before comma of full decimals") << "12,555" << QChar(u'9') << none << 3 << false;
    // Backspace arrives as character 8 and must pass even when the decimals are full, or a full
    // edit could not be corrected.
    QTest::newRow("backspace with full decimals") << "12,555" << QChar(8) << none << 3 << true;
    QTest::newRow("second comma") << "12,5" << QChar(u',') << none << 3 << false;
    QTest::newRow("point") << "12" << QChar(u'.') << none << 3 << false;
    QTest::newRow("minus without sign rule") << "" << QChar(u'-') << none << 3 << false;
    QTest::newRow("letter") << "" << QChar(u'a') << none << 3 << false;
    QTest::newRow("blank") << "1" << QChar(u' ') << none << 3 << false;
    QTest::newRow("paste shortcut character") << "" << QChar(22) << none << 3 << false;
    QTest::newRow("copy shortcut character") << "5" << QChar(3) << none << 3 << false;
    QTest::newRow("minus into empty") << "" << QChar(u'-') << lead << 3 << true;
    QTest::newRow("minus into blanks only") << "  " << QChar(u'-') << lead << 3 << true;
    QTest::newRow("second minus") << "-" << QChar(u'-') << lead << 3 << false;
    QTest::newRow("minus after digit") << "5" << QChar(u'-') << lead << 3 << false;
    QTest::newRow("comma after minus") << "-" << QChar(u',') << lead << 3 << true;
    // The limit comes from the argument: seven decimals leave room for an eighth, and the next row
    // refuses the ninth.
    QTest::newRow("eighth decimal") << "1,1234567" << QChar(u'8') << none << 8 << true;
    QTest::newRow("ninth decimal") << "1,12345678" << QChar(u'9') << none << 8 << false;
}

void TestEntryControls::numKeyPressRule()
{
    QFETCH(QString, text);
    QFETCH(QChar, key);
    QFETCH(SignRule, sign);
    QFETCH(int, decimals);
    QFETCH(bool, accepted);
    // The result is the key itself when it is accepted and a null QChar when it is refused.
    const QChar result = vesk::numKeyPress(text, key, sign, decimals);
    QCOMPARE(result, accepted ? key : QChar());
}

void TestEntryControls::typingIntoNumberEdit()
{
    Form f;
    vesk::numberEdit(f.first, SignRule::None, 3);
    f.focus(f.first);
    // The first three fives fill the decimals and the fourth is dropped, which leaves 12,555.
    QTest::keyClicks(f.first, u"12,5555"_qs);
    QCOMPARE(f.first->text(), u"12,555"_qs);
    // The caret before the 1: a digit is refused, backspace still deletes.
    f.first->setCursorPosition(0);
    QTest::keyClick(f.first, Qt::Key_9);
    QCOMPARE(f.first->text(), u"12,555"_qs);
    // With the caret after the 2, backspace removes that digit and 12,555 becomes 1,555.
    f.first->setCursorPosition(2);
    QTest::keyClick(f.first, Qt::Key_Backspace);
    QCOMPARE(f.first->text(), u"1,555"_qs);
    QTest::keyClicks(f.first, u"-.x"_qs);
    QCOMPARE(f.first->text(), u"1,555"_qs);

    // A comma typed into digits may not leave more decimals than the edit holds.
    f.first->setText(u"15555"_qs);
    // The caret matters for the comma. After the first digit it would give 1,5555 with four
    // decimals and is refused; after the second it gives 15,555 with three and is accepted.
    f.first->setCursorPosition(1);
    QTest::keyClick(f.first, Qt::Key_Comma);
    QCOMPARE(f.first->text(), u"15555"_qs);
    f.first->setCursorPosition(2);
    QTest::keyClick(f.first, Qt::Key_Comma);
    QCOMPARE(f.first->text(), u"15,555"_qs);

    // The paste shortcut is refused like any control character.
    QApplication::clipboard()->setText(u"7"_qs);
    f.first->clear();
    QTest::keyClick(f.first, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.first->text(), QString());

    vesk::numberEdit(f.last, SignRule::Leading, 3);
    f.focus(f.last);
    // The first minus enters the empty edit, the second is refused, the 5 passes, the minus after
    // it is refused, and ,25 completes -5,25.
    QTest::keyClicks(f.last, u"--5-,25"_qs);
    QCOMPARE(f.last->text(), u"-5,25"_qs);
}

// Refusal differs by route. A refused paste or drop leaves the earlier text standing, while
// setText with unsuitable text empties the edit: 12.5 set over 1 gives an empty edit, not 1.
void TestEntryControls::textArrivingOtherwiseKeepsTheRule_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("arriving");
    QTest::addColumn<SignRule>("sign");
    QTest::addColumn<QString>("after");

    const auto none = SignRule::None;
    const auto lead = SignRule::Leading;
    QTest::newRow("paste of a number") << "paste" << "" << "7,25" << none << "7,25";
    QTest::newRow("paste of text") << "paste" << "5" << "abc" << none << "5";
    QTest::newRow("paste of too many decimals") << "paste" << "" << "1,2345" << none << "";
    QTest::newRow("paste with the point") << "paste" << "" << "1.5" << none << "";
    QTest::newRow("paste of a minus without sign rule") << "paste" << "" << "-5" << none << "";
    QTest::newRow("paste of a negative number") << "paste" << "" << "-5,5" << lead << "-5,5";
    QTest::newRow("paste of a second comma") << "paste" << "1,5" << "," << none << "1,5";
    QTest::newRow("drop of a number") << "drop" << "" << "42" << none << "42";
    QTest::newRow("drop of text") << "drop" << "3" << "три" << none << "3";
    QTest::newRow("code sets a number") << "setText" << "1" << "3,5" << none << "3,5";
    // A lone minus is kept although it is no number yet, since it is a valid beginning under the
    // leading sign rule.
    QTest::newRow("code sets a lone minus") << "setText" << "" << "-" << lead << "-";
    QTest::newRow("code sets the point") << "setText" << "1" << "12.5" << none << "";
    QTest::newRow("code sets blanks around") << "setText" << "1" << " 5 " << none << "";
    QTest::newRow("code sets scientific form") << "setText" << "1" << "1,5E-7" << none << "";
}

void TestEntryControls::textArrivingOtherwiseKeepsTheRule()
{
    QFETCH(QString, way);
    QFETCH(QString, before);
    QFETCH(QString, arriving);
    QFETCH(SignRule, sign);
    QFETCH(QString, after);

    Form f;
    vesk::numberEdit(f.first, sign, 3);
    // The rule is already installed here, so the starting text passes through it too and has to be
    // acceptable itself.
    f.first->setText(before);
    f.focus(f.first);
    // Focusing by Tab selected the text. Moving to the end without marking drops the selection, so
    // a paste adds to the old text: a comma after 1,5 is then truly a second comma instead of a
    // replacement.
    f.first->end(false);
    if (way == u"paste") {
        QApplication::clipboard()->setText(arriving);
        f.first->paste();
    } else if (way == u"drop") {
        // The events hold only a pointer to this object, so it must outlive both sendEvent calls.
        QMimeData data;
        data.setText(arriving);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(f.first, &enter);
        // Dropping near the right edge puts the text after what the edit already holds.
        QDropEvent drop(QPointF(f.first->width() - 2, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(f.first, &drop);
    } else {
        f.first->setText(arriving);
    }
    QCOMPARE(f.first->text(), after);
}

// Entry clears the edit only when its text equals the placeholder exactly, so 00 stays. Exit puts
// the placeholder back when the edit is empty or holds only blanks; other text is left as it is,
// surrounding blanks included.
void TestEntryControls::placeholderOnEntryAndExit_data()
{
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("onEntry");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("onExit");

    QTest::newRow("zero cleared and put back") << "0" << "0" << "" << "" << "0";
    QTest::newRow("zero replaced by a value") << "0" << "0" << "" << "12" << "12";
    QTest::newRow("double zero is a value") << "0" << "00" << "00" << "" << "00";
    QTest::newRow("blanks only become the placeholder") << "0" << "   " << "   " << "" << "0";
    QTest::newRow("value with blanks keeps them") << "0" << " 5 " << " 5 " << "" << " 5 ";
    QTest::newRow("word placeholder") << "Отсутствует" << "Отсутствует" << "" << "" << "Отсутствует";
    QTest::newRow("one blank entered and left") << " " << " " << "" << "" << " ";
    QTest::newRow("empty edit entered and left") << " " << "" << "" << "" << " ";
}

void TestEntryControls::placeholderOnEntryAndExit()
{
    QFETCH(QString, placeholder);
    QFETCH(QString, before);
    QFETCH(QString, onEntry);
    QFETCH(QString, typed);
    QFETCH(QString, onExit);

    Form f;
    vesk::placeholder(f.last, placeholder);
    f.last->setText(before);
    // Focus goes elsewhere first so that the next line is a real entry into the edit. Leaving it
    // again further down triggers the exit step.
    f.focus(f.first);
    f.focus(f.last);
    QCOMPARE(f.last->text(), onEntry);
    QTest::keyClicks(f.last, typed);
    f.focus(f.first);
    QCOMPARE(f.last->text(), onExit);
}

// With the batch kind the base colour is yellow while the edit has focus and white after it is
// left. A lone minus left behind counts as no value and turns back into 0.
void TestEntryControls::batchPlaceholderMarksTheEditAndRestoresZero()
{
    Form f;
    vesk::numberEdit(f.last, SignRule::Leading, 3);
    vesk::placeholder(f.last, u"0"_qs, vesk::PlaceholderKind::Batch);
    f.last->setText(u"0"_qs);
    f.focus(f.first);
    f.focus(f.last);
    QCOMPARE(f.last->text(), QString());
    QCOMPARE(f.last->palette().color(QPalette::Base), QColor(Qt::yellow));
    QTest::keyClick(f.last, Qt::Key_Minus);
    f.focus(f.first);
    QCOMPARE(f.last->text(), u"0"_qs);
    QCOMPARE(f.last->palette().color(QPalette::Base), QColor(Qt::white));
}

// Both the main Return key and the keypad Enter move on. Controls are disabled and enabled after
// nextOnEnter was called, so their state has to be looked up at each key press and not remembered
// from the setup.
void TestEntryControls::enterMovesToNextEnabledControlAndWraps()
{
    Form f;
    vesk::nextOnEnter(&f.dialog);
    f.lookup->setEnabled(false);
    f.focus(f.first);
    // The lookup is next in the tab order but disabled, so focus skips it and lands on the date.
    QTest::keyClick(f.first, Qt::Key_Return);
    QVERIFY(f.date->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), f.last);
    // The button is a tab stop too; after it the search wraps to the first.
    f.ok->setEnabled(false);
    QTest::keyClick(f.last, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), f.first);
    f.lookup->setEnabled(true);
    // Enabled again, the lookup is the next stop without a further call to nextOnEnter.
    QTest::keyClick(f.first, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), f.lookup);
}

void TestEntryControls::enterDoesNotPressTheDefaultButton()
{
    Form f;
    vesk::nextOnEnter(&f.dialog, {f.last});
    // The spy must be connected before the key is sent, or a click would go uncounted. The button
    // ends up focused but not pressed.
    QSignalSpy pressed(f.ok, &QPushButton::clicked);
    f.focus(f.last);
    QTest::keyClick(f.last, Qt::Key_Return);
    QCOMPARE(pressed.count(), 0);
    QCOMPARE(QApplication::focusWidget(), f.ok);
}

// The refused rows hold texts that the edit itself accepts as beginnings of a number, such as a
// lone minus or comma. Only the reading turns them down, with a message that quotes the text; an
// empty edit has its own message.
void TestEntryControls::strictReadingRefusesWhatIsNoNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // empty: the value below is read
    QTest::addColumn<double>("value");

    QTest::newRow("empty") << "" << "Не введено число." << 0.0;
    QTest::newRow("lone minus") << "-" << "«-» не является числом." << 0.0;
    QTest::newRow("lone comma") << "," << "«,» не является числом." << 0.0;
    QTest::newRow("minus and comma") << "-," << "«-,» не является числом." << 0.0;
    QTest::newRow("number") << "12,555" << "" << 12.555;
    QTest::newRow("comma first") << ",5" << "" << 0.5;
    QTest::newRow("trailing comma") << "7," << "" << 7.0;
    QTest::newRow("negative") << "-0,25" << "" << -0.25;
}

void TestEntryControls::strictReadingRefusesWhatIsNoNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(double, value);
    QLineEdit edit;
    vesk::numberEdit(&edit, SignRule::Leading, 3);
    edit.setText(text);
    // Confirms that the number rule kept the text. Had setText emptied the edit, the reading below
    // would test the empty case instead of the row.
    QCOMPARE(edit.text(), text);
    if (message.isEmpty()) {
        QCOMPARE(vesk::editNumber(&edit), value);
        return;
    }
    try {
        vesk::editNumber(&edit);
        // Reached only when no exception was thrown. The macro records the failure and returns
        // from the test.
        QFAIL("the text was read as a number");
    } catch (const vesk::ConversionError& e) {
        QCOMPARE(e.message(), message);
    }
}

int main(int argc, char** argv)
{
    // The platform plugin is chosen when the application object is constructed, so the variable
    // must be set before that. A value already in the environment wins, which allows a run on a
    // real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vesk::ui::Application app(argc, argv);
    TestEntryControls test;
    // The result is nonzero when tests fail, and it becomes the exit code that a test runner sees.
    return QTest::qExec(&test, argc, argv);
}

#include "test_entry_controls.moc"
