// The row view of the staging forms: controls only for the lines in view,
// the focus line kept wherever it scrolls, what is typed kept in its line,
// Tab and Enter through the value edits and out of the box at both ends.

#include "forms/BatchRows.h"
#include "format/Errors.h"
#include "ui/EntryControls.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <set>

using vesk::forms::BatchColumn;
using vesk::forms::BatchLine;
using vesk::forms::BatchRowView;

namespace {

constexpr int kRowHeight = 21;

// A form: an edit, the box (ten lines high) and a button. Columns: name,
// "mes" value, "temp" value.
struct Form {
    QDialog dialog;
    QLineEdit* before = new QLineEdit(&dialog);
    BatchRowView* box;
    QPushButton* after = new QPushButton(u"Применить"_qs, &dialog);
    int prepared = 0;
    std::set<int> columns; // of the edits prepared

    explicit Form(int lines)
    {
        box = new BatchRowView({BatchColumn::text(0, 150), BatchColumn::value(150, 80, u"mes"_qs),
                                BatchColumn::value(230, 80, u"temp"_qs)},
                               kRowHeight, &dialog);
        box->prepareEdit = [this](QLineEdit* edit, int column) {
            ++prepared;
            columns.insert(column);
            if (column == 2)
                vesk::numberEdit(edit, vesk::SignRule::None, 3);
        };
        box->setFrameShape(QFrame::NoFrame);
        box->setFixedHeight(10 * kRowHeight);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(before);
        layout->addWidget(box);
        layout->addWidget(after);
        QWidget::setTabOrder(before, box);
        QWidget::setTabOrder(box, after);
        std::vector<BatchLine> rows;
        for (int i = 0; i < lines; ++i) // keys that are not the line numbers; line 4's "temp" breaks its rule
            rows.push_back(
                {1000 + 7 * i, {u"Котельная %1"_qs.arg(i), QString::number(i), i == 4 ? u"1,23456"_qs : u"0"_qs}, false});
        box->setLines(std::move(rows));
        dialog.resize(400, 300);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
    }

    static int key(int line) { return 1000 + 7 * line; }
    QLineEdit* focused() const { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }
    int editsBuilt() const { return int(box->widget()->findChildren<QLineEdit*>().size()); }
};

} // namespace

class TestBatchRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyTheLinesInViewHaveControls()
    {
        Form f(500);
        QCOMPARE(f.box->count(), 500);
        QVERIFY(f.box->boundLines() >= 10 && f.box->boundLines() <= 11);
        QCOMPARE(f.editsBuilt(), 2 * f.box->boundLines());
        QCOMPARE(f.prepared, f.editsBuilt());
        QCOMPARE(f.columns, (std::set<int>{1, 2}));
        // A far line's edit: scrolled into view, in its place, named after its row.
        QLineEdit* far = f.box->edit(Form::key(321), 1);
        QVERIFY(far);
        QCOMPARE(far->objectName(), u"mes%1"_qs.arg(Form::key(321)));
        QCOMPARE(far->y(), 321 * kRowHeight);
        QCOMPARE(far->text(), u"321"_qs);
        QVERIFY(far->isVisible());
        QVERIFY(f.box->boundLines() <= 11);
        QVERIFY(f.editsBuilt() <= 2 * 11); // no more controls than a screen needs
        QCOMPARE(f.box->edit(Form::key(321), 0), nullptr); // a text column has no edit
        QCOMPARE(f.box->edit(999, 1), nullptr);
        // A hidden edit carries no row's name.
        for (QLineEdit* e : f.box->widget()->findChildren<QLineEdit*>())
            QCOMPARE(e->isVisible(), !e->objectName().isEmpty());
        QVERIFY(f.dialog.findChild<QLineEdit*>(u"mes%1"_qs.arg(Form::key(0))) == nullptr);
    }

    void whatIsTypedStaysWithItsLine()
    {
        Form f(300);
        QLineEdit* third = f.box->edit(Form::key(3), 2);
        third->setFocus();
        QTest::keyClicks(third, u"12,5"_qs);
        f.before->setFocus();
        QScrollBar* bar = f.box->verticalScrollBar();
        bar->setValue(bar->maximum());
        QCOMPARE(f.box->text(Form::key(3), 2), u"012,5"_qs);
        QVERIFY(third->objectName() != u"temp%1"_qs.arg(Form::key(3))); // its control serves another line now
        bar->setValue(0);
        QCOMPARE(f.box->edit(Form::key(3), 2)->text(), u"012,5"_qs);
        // A text the edit's number rule empties is kept as the edit shows it.
        QCOMPARE(f.box->edit(Form::key(4), 2)->text(), QString());
        QCOMPARE(f.box->text(Form::key(4), 2), QString());
        // A text set from code is kept too.
        f.box->edit(Form::key(280), 1)->setText(u"7"_qs);
        bar->setValue(0);
        QCOMPARE(f.box->text(Form::key(280), 1), u"7"_qs);
    }

    void theFocusLineStaysBoundWhereverItScrolls()
    {
        Form f(300);
        QLineEdit* second = f.box->edit(Form::key(2), 1);
        second->setFocus();
        QScrollBar* bar = f.box->verticalScrollBar();
        bar->setValue(bar->maximum());
        QCOMPARE(f.focused(), second);
        QCOMPARE(second->objectName(), u"mes%1"_qs.arg(Form::key(2)));
        QCOMPARE(second->y(), 2 * kRowHeight);
        QTest::keyClicks(second, u"9"_qs);
        QCOMPARE(f.box->text(Form::key(2), 1), u"29"_qs);
        // Every line in view has its own controls besides it.
        for (int line = 290; line < 300; ++line)
            QCOMPARE(f.box->edit(Form::key(line), 1)->objectName(), u"mes%1"_qs.arg(Form::key(line)));
        QCOMPARE(f.focused(), second);
    }

    // Tab and Enter: across a line, then down, scrolling; Shift+Tab back; out
    // of the box at both ends, and into it at its first or last edit.
    void tabAndEnterWalkTheEditsAndLeaveAtBothEnds()
    {
        Form f(40);
        f.before->setFocus();
        QTest::keyClick(f.before, Qt::Key_Tab);
        QCOMPARE(f.focused(), f.box->edit(Form::key(0), 1));
        QTest::keyClick(f.focused(), Qt::Key_Tab);
        QCOMPARE(f.focused()->objectName(), u"temp%1"_qs.arg(Form::key(0)));
        QTest::keyClick(f.focused(), Qt::Key_Return);
        QCOMPARE(f.focused()->objectName(), u"mes%1"_qs.arg(Form::key(1)));
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(f.focused(), i % 2 ? Qt::Key_Enter : Qt::Key_Tab);
        QCOMPARE(f.focused()->objectName(), u"mes%1"_qs.arg(Form::key(16)));
        // Scrolled so that the line is in view.
        const int top = f.box->verticalScrollBar()->value();
        QVERIFY(16 * kRowHeight >= top && 17 * kRowHeight <= top + f.box->viewport()->height());
        QTest::keyClick(f.focused(), Qt::Key_Backtab);
        QCOMPARE(f.focused()->objectName(), u"temp%1"_qs.arg(Form::key(15)));
        QTest::keyClick(f.focused(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(f.focused()->objectName(), u"mes%1"_qs.arg(Form::key(15)));

        f.box->edit(Form::key(39), 2)->setFocus();
        QTest::keyClick(f.focused(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.after);
        QTest::keyClick(f.after, Qt::Key_Backtab);
        QCOMPARE(f.focused()->objectName(), u"temp%1"_qs.arg(Form::key(39)));
        f.box->edit(Form::key(0), 1)->setFocus();
        QTest::keyClick(f.focused(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), f.before);
    }

    void anEmptyBoxIsPassedOverAndClearingDestroysItsControls()
    {
        Form f(5);
        QCOMPARE(f.editsBuilt(), 10);
        f.box->edit(Form::key(1), 1)->setFocus();
        f.box->clear();
        QCOMPARE(f.box->count(), 0);
        QCOMPARE(f.editsBuilt(), 0);
        f.before->setFocus();
        QTest::keyClick(f.before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.after);
        QTest::keyClick(f.after, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), f.before);
    }

    void aKeyListedTwiceIsAnError()
    {
        Form f(0);
        QVERIFY_THROWS_EXCEPTION(vesk::Error, f.box->setLines({{1, {}, false}, {2, {}, false}, {1, {}, false}}));
    }
};

QTEST_MAIN(TestBatchRows)
#include "test_batch_rows.moc"
