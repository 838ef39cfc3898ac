// The UI base: the boxes, the error boundary of the event loop, the dialog
// seam, the lookup list and the fixed-size form.

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "format/Errors.h"
#include "ui/Application.h"
#include "ui/DateEdit.h"
#include "ui/Dialogs.h"
#include "ui/FixedForm.h"
#include "ui/LookupList.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace vesk::ui;

namespace {

// A list whose rows the test sets; re-running it fetches them again.
class ListDataset : public vesk::Dataset {
public:
    ListDataset() : Dataset(u"spList"_qs) {}
    // Changing these does not alter an open list. They are read when it is opened or run again.
    std::vector<std::pair<int, QString>> rows;

protected:
    vesk::ResultSet fetchRows() override
    {
        vesk::ResultSet set;
        set.addColumn(u"kod"_qs, vesk::FieldType::Integer);
        set.addColumn(u"name"_qs, vesk::FieldType::Text);
        for (const auto& [kod, name] : rows) {
            set.appendRow();
            // The cells go into the row just appended, and columns 0 and 1 follow the order in
            // which the columns were added.
            set.setInteger(set.rowCount() - 1, 0, kod);
            set.setText(set.rowCount() - 1, 1, name);
        }
        return set;
    }
};

// A form's window: its handlers and its own event handlers run under the boundary.
class Window : public vesk::GuardedHandlers<QWidget> {
public:
    Window() { resize(300, 200); }
    int others = 0;
    int presses = 0;
    int changes = 0;

    // Neither slot catches anything itself. What they throw has to be stopped by the base class's
    // boundary.
    void wire(QPushButton* failing, QPushButton* other)
    {
        connect(failing, &QPushButton::clicked, this, [] {
            throw vesk::DatabaseError(u"Нарушено ограничение уникальности"_qs);
        });
        connect(other, &QPushButton::clicked, this, &Window::otherClick);
    }
    void otherClick()
    {
        // Counted before the throw, so the counter shows that the second click arrived even though
        // its handler failed. The exception is a plain standard one, which the boundary must show
        // as well as the program's own errors.
        ++others;
        if (others == 2)
            throw std::runtime_error("bad_alloc-like failure");
    }
    void changed() { ++changes; }
    void failing(const QString& text) { throw vesk::Error(u"Не сохранено: "_qs + text); }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        // Only the first press fails. The count then tells whether a later press still reaches the
        // window.
        if (++presses == 1)
            throw vesk::Error(u"Кнопка мыши не отпущена"_qs);
    }
};

} // namespace

class TestUi : public QObject {
    Q_OBJECT

    struct List {
        ListDataset dataset;
        // The model points at the dataset and the lookup at the model. Members are destroyed in
        // reverse order, so each goes before the one it uses; keep this order of declaration.
        vesk::DatasetModel model{&dataset};
        LookupList lookup;
        List()
        {
            dataset.rows = {{10, u"Десять"_qs}, {20, u"Двадцать"_qs}, {30, u"Тридцать"_qs}};
            dataset.open();
            lookup.setListSource(&model, u"kod"_qs, u"name"_qs);
        }
    };

private Q_SLOTS:
    // The arrow keys step the section the cursor stands in through the
    // calendar, across the ends of months and years, as the period pickers
    // are set up (dd.MM.yyyy with the calendar's pop-up).
    void datePickerStepsAcrossMonthsAndYearsFromTheKeyboard_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("section"); // QDateTimeEdit::Section
        QTest::addColumn<int>("key");
        QTest::addColumn<QDate>("to");
        using S = QDateTimeEdit;
        QTest::newRow("month back into last year") << QDate(2027, 1, 3) << int(S::MonthSection) << int(Qt::Key_Down)
                                                   << QDate(2026, 12, 3);
        QTest::newRow("month on into next year") << QDate(2026, 12, 31) << int(S::MonthSection) << int(Qt::Key_Up)
                                                 << QDate(2027, 1, 31);
        QTest::newRow("day back into last year") << QDate(2027, 1, 1) << int(S::DaySection) << int(Qt::Key_Down)
                                                 << QDate(2026, 12, 31);
        QTest::newRow("day on past a leap day") << QDate(2028, 2, 29) << int(S::DaySection) << int(Qt::Key_Up)
                                                << QDate(2028, 3, 1);
        QTest::newRow("month back from a 31st") << QDate(2027, 3, 31) << int(S::MonthSection) << int(Qt::Key_Down)
                                                << QDate(2027, 2, 28);
        QTest::newRow("year back from a leap day") << QDate(2028, 2, 29) << int(S::YearSection) << int(Qt::Key_Down)
                                                   << QDate(2027, 2, 28);
        QTest::newRow("a page down is ten steps")
            << QDate(2027, 1, 3) << int(S::MonthSection) << int(Qt::Key_PageDown) << QDate(2026, 3, 3);
    }
    void datePickerStepsAcrossMonthsAndYearsFromTheKeyboard()
    {
        QFETCH(QDate, from);
        QFETCH(int, section);
        QFETCH(int, key);
        QFETCH(QDate, to);
        QWidget window;
        auto* picker = new DateEdit(&window);
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(u"dd.MM.yyyy"_qs);
        picker->setDate(from);
        window.show();
        picker->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        picker->setSelectedSection(QDateTimeEdit::Section(section));
        QSignalSpy committed(picker, &DateEdit::dateCommitted);
        QTest::keyClick(picker, Qt::Key(key));
        QCOMPARE(picker->date(), to);
        QCOMPARE(committed.size(), 1);
        QCOMPARE(picker->currentSection(), QDateTimeEdit::Section(section));
    }

    void boxesCarryTheirCaptionAndIcon()
    {
        ScriptedDialogs seam;
        showMessage(u"Сохранено"_qs);
        messageBox(u"Выберите филиал"_qs, u"Внимание"_qs, BoxIcon::Warning);
        // Queued after the two plain boxes, so the answer is there for the question alone.
        seam.answers.push_back(QMessageBox::No);
        QCOMPARE(messageBox(u"Удалить?"_qs, u"Vesk"_qs, BoxIcon::Question, QMessageBox::Yes | QMessageBox::No),
                 QMessageBox::No);
        QCOMPARE(seam.messages.size(), size_t(3));
        QCOMPARE(seam.messages[0].caption, u"Vesk"_qs);
        // A plain message carries the program's name, no icon and the OK button only.
        QCOMPARE(seam.messages[0].icon, BoxIcon::None);
        QCOMPARE(seam.messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(seam.messages[1].caption, u"Внимание"_qs);
        QCOMPARE(seam.messages[1].icon, BoxIcon::Warning);
    }

    // The real box, closed: the form it stood over is the active window
    // again, so its keys (Tab among them) move its focus as before.
    void aClosedBoxHandsTheActivationBack()
    {
        QWidget form;
        form.resize(200, 100);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTimer::singleShot(0, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->accept();
        });
        showMessage(u"Расход не может превышать остаток!"_qs, &form);
        QTRY_VERIFY_WITH_TIMEOUT(form.isActiveWindow(), 1000);
    }

    void errorBoxEndsItsTextWithAFullStop_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("without") << u"Нет связи с сервером"_qs << u"Нет связи с сервером."_qs;
        QTest::newRow("with") << u"Нет связи."_qs << u"Нет связи."_qs;
        // Only a full stop counts as an ending, so another mark gets one added after it.
        QTest::newRow("other mark") << u"Ошибка!"_qs << u"Ошибка!."_qs;
    }
    void errorBoxEndsItsTextWithAFullStop()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        ScriptedDialogs seam;
        showError(text);
        QCOMPARE(seam.messages.at(0).text, shown);
        QCOMPARE(seam.messages.at(0).caption, u"Vesk"_qs);
        QCOMPARE(seam.messages.at(0).icon, BoxIcon::Error);
    }

    void exceptionLeavingAHandlerIsShownAndTheProgramGoesOn()
    {
        // Handlers wired as a form wires them: the failure is shown where the
        // handler runs, and the click's own delivery goes on (the group the
        // button belongs to still hears it).
        ScriptedDialogs seam;
        Window window;
        auto* failing = new QPushButton(u"Сохранить"_qs, &window);
        auto* other = new QPushButton(u"Обновить"_qs, &window);
        // New child widgets both start at the top left corner, so the second is moved clear of the
        // first.
        other->move(0, 40);
        QButtonGroup group;
        group.addButton(failing, 1);
        group.addButton(other, 2);
        QList<int> heard;
        // The group is a second listener to the same clicks. An exception escaping from a handler
        // would cut the delivery short, and its number would be missing here.
        QObject::connect(&group, &QButtonGroup::idClicked, &window, [&](int id) { heard << id; });
        window.wire(failing, other);
        window.show();
        QTest::mouseClick(failing, Qt::LeftButton);
        QTest::mouseClick(other, Qt::LeftButton);
        QTest::mouseClick(other, Qt::LeftButton);
        QTest::mouseClick(failing, Qt::LeftButton);
        QCOMPARE(window.others, 2);
        QCOMPARE(heard, QList<int>({1, 2, 2, 1}));
        // Four clicks but three boxes: the first click on the second button succeeds. The order of
        // the boxes is the order of the clicks.
        QCOMPARE(seam.texts(), QStringList({u"Нарушено ограничение уникальности."_qs,
                                            u"bad_alloc-like failure."_qs,
                                            u"Нарушено ограничение уникальности."_qs}));
        QCOMPARE(seam.messages.front().icon, BoxIcon::Error);
        // The form's own event handlers: a press that fails is shown, the next one arrives.
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(200, 100));
        // The point lies inside the 300 by 200 window and away from the buttons, so the window
        // itself gets the press.
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(200, 100));
        QCOMPARE(window.presses, 2);
        // Three boxes from the buttons and one from the first press; the second press adds none.
        QCOMPARE(seam.texts().size(), 4);
        QCOMPARE(seam.texts().back(), u"Кнопка мыши не отпущена."_qs);
    }

    void handlerTakesTheSignalsLeadingArguments()
    {
        ScriptedDialogs seam;
        Window window;
        QLineEdit edit;
        QStringList texts;
        int bare = 0;
        vesk::connectHandler(&edit, &QLineEdit::textChanged, &window, [&](const QString& t) { texts << t; });
        vesk::connectHandler(&edit, &QLineEdit::textChanged, &window, [&] { ++bare; });
        vesk::connectHandler(&edit, &QLineEdit::textChanged, &window, &Window::changed);
        // The three handlers above run inside setText. This one waits for the event loop, so it
        // also shows that an error thrown during queued delivery is caught.
        vesk::connectHandler(&edit, &QLineEdit::textChanged, &window, &Window::failing, Qt::QueuedConnection);
        edit.setText(u"один"_qs);
        edit.setText(u"два"_qs);
        QCOMPARE(texts, QStringList({u"один"_qs, u"два"_qs}));
        QCOMPARE(bare, 2);
        QCOMPARE(window.changes, 2);
        QVERIFY(seam.messages.empty()); // the queued handler runs from the loop
        // Each queued call keeps the text of its own signal; otherwise both boxes would show the
        // later one.
        QTRY_COMPARE(seam.texts(), QStringList({u"Не сохранено: один."_qs, u"Не сохранено: два."_qs}));
    }

    void modalShowsGoThroughTheSeamAndEndOnceTerminating()
    {
        ScriptedDialogs seam;
        QDialog dialog;
        dialog.setObjectName(u"fmDate"_qs);
        seam.onShow = [](QDialog& d) { d.accept(); };
        QCOMPARE(showModal(dialog), int(QDialog::Accepted));
        // From here a modal show must return Rejected without reaching the seam, whose handler
        // would have accepted the dialog. That is why only one show is recorded at the end.
        requestTerminate();
        QCOMPARE(showModal(dialog), int(QDialog::Rejected));
        // The request outlives the seam and the dialog, so leaving it set would reject modal shows
        // in later tests.
        clearTerminateRequest();
        QCOMPARE(seam.shown, std::vector<QString>({u"fmDate"_qs}));
    }

    void settingTheKeyMovesTheListCursorWithoutAClick()
    {
        List list;
        QSignalSpy clicks(&list.lookup, &LookupList::click);
        list.lookup.setKeyValue(20);
        QCOMPARE(list.lookup.currentText(), u"Двадцать"_qs);
        // Record numbers start at 1, so key 20 is record 2.
        QCOMPARE(list.dataset.recNo(), 2);
        QCOMPARE(list.lookup.keyValue().toInt(), 20);
        QCOMPARE(clicks.count(), 0);
    }

    void unknownKeyLeavesNoChoiceAndTheCursorWhereItWas()
    {
        List list;
        list.lookup.setKeyValue(30);
        list.lookup.setKeyValue(99);
        QVERIFY(!list.lookup.hasChoice());
        QCOMPARE(list.lookup.currentText(), QString());
        // With the list open, an unlisted key is dropped, not kept for later.
        QVERIFY(list.lookup.keyValue().isNull());
        QCOMPARE(list.dataset.recNo(), 3);
    }

    void operatorsChoiceMovesTheCursorAndClicks()
    {
        List list;
        // Set before the spy exists, so the single click counted comes from the key press.
        list.lookup.setKeyValue(10);
        QSignalSpy clicks(&list.lookup, &LookupList::click);
        QTest::keyClick(&list.lookup, Qt::Key_Down);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(list.lookup.keyValue().toInt(), 20);
        QCOMPARE(list.dataset.fieldByName(u"name").asString(), u"Двадцать"_qs);
    }

    void choiceSurvivesARerunOnlyWhileItsKeyIsListed()
    {
        List list;
        list.lookup.setKeyValue(30);
        list.dataset.rows = {{30, u"Тридцать"_qs}, {40, u"Сорок"_qs}};
        list.dataset.requery();
        // Key 30 has moved from the third row to the first. The choice follows the key, not the
        // row number.
        QCOMPARE(list.lookup.currentText(), u"Тридцать"_qs);
        list.dataset.rows = {{40, u"Сорок"_qs}};
        list.dataset.requery();
        QVERIFY(!list.lookup.hasChoice());
        QCOMPARE(list.lookup.currentText(), QString());
    }

    void keyIsSetBeforeTheListOpens()
    {
        ListDataset dataset;
        vesk::DatasetModel model(&dataset);
        LookupList lookup;
        lookup.setListSource(&model, u"kod"_qs, u"name"_qs);
        lookup.setKeyValue(20);
        // The key has nothing to match yet, but it must be remembered, since opening the list
        // below is all that turns it into a choice.
        QVERIFY(!lookup.hasChoice());
        dataset.rows = {{10, u"Десять"_qs}, {20, u"Двадцать"_qs}};
        dataset.open();
        QCOMPARE(lookup.currentText(), u"Двадцать"_qs);
    }

    void fixedFormKeepsItsSizeAndOpensCentred()
    {
        FixedForm form(nullptr, u"Авторизация"_qs, 363, 170);
        form.show();
        QCOMPARE(form.size(), QSize(363, 170));
        // Equal minimum and maximum sizes are what keep the operator from resizing the form.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // Measured with the window frame included. Centres are whole pixels, so a small rounding
        // difference is allowed.
        QVERIFY((form.frameGeometry().center() - centre).manhattanLength() <= 2);
    }
};

int main(int argc, char** argv)
{
    // The platform is chosen when the application object is constructed, so this must come first.
    // A value already in the environment wins, which allows a run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own application class takes the place of the plain one that Qt's test macro
    // would create. It has to exist before the tests build any widget.
    Application app(argc, argv);
    TestUi test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_ui.moc"
