#pragma once
// The steps the typing tables share, as an operator types them: a mouse
// click into an edit, and keys on whatever widget has the focus.

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QTest>

namespace vesk::testing {

// A mouse click at the right end of an edit, where an operator clicks to
// type on; the edit has the focus after it.
inline void clickInto(QLineEdit* edit)
{
    QVERIFY(edit);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
    QCOMPARE(QApplication::focusWidget(), edit);
}

// One of the shared steps on the focused widget, true when `step` is one:
//   keys T   each character of T a key
//   select   Home, then Shift+End
//   bs, tab, backtab, enter, space   that key
inline bool typingStep(const QString& step)
{
    const QString verb = step.section(u' ', 0, 0);
    static const QStringList keys{u"bs"_qs, u"tab"_qs, u"backtab"_qs, u"enter"_qs, u"space"_qs};
    if (verb != u"keys" && verb != u"select" && !keys.contains(verb))
        return false;
    QWidget* focused = QApplication::focusWidget();
    if (!focused) {
        QTest::qFail(qPrintable(u"no focus for "_qs + step), __FILE__, __LINE__);
        return true;
    }
    if (verb == u"keys") {
        for (QChar ch : step.section(u' ', 1))
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    } else if (verb == u"select") {
        QTest::keyClick(focused, Qt::Key_Home);
        QTest::keyClick(focused, Qt::Key_End, Qt::ShiftModifier);
    } else {
        const Qt::Key key = verb == u"bs"        ? Qt::Key_Backspace
                            : verb == u"tab"     ? Qt::Key_Tab
                            : verb == u"backtab" ? Qt::Key_Backtab
                            : verb == u"enter"   ? Qt::Key_Return
                                                 : Qt::Key_Space;
        QTest::keyClick(focused, key);
    }
    return true;
}

} // namespace vesk::testing
