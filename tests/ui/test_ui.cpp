// The UI base: the boxes, the error boundary of the event loop, the dialog
// seam, the lookup list and the fixed-size form.

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "format/Errors.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/FixedForm.h"
#include "ui/LookupList.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace vesk::ui;

namespace {

// A list whose rows the test sets; re-running it fetches them again.
class ListDataset : public vesk::Dataset {
public:
    ListDataset() : Dataset(u"spList"_qs) {}
    std::vector<std::pair<int, QString>> rows;

protected:
    vesk::ResultSet fetchRows() override
    {
        vesk::ResultSet set;
        set.addColumn(u"kod"_qs, vesk::FieldType::Integer);
        set.addColumn(u"name"_qs, vesk::FieldType::Text);
        for (const auto& [kod, name] : rows) {
            set.appendRow();
            set.setInteger(set.rowCount() - 1, 0, kod);
            set.setText(set.rowCount() - 1, 1, name);
        }
        return set;
    }
};

} // namespace

class TestUi : public QObject {
    Q_OBJECT

    struct List {
        ListDataset dataset;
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
    void boxesCarryTheirCaptionAndIcon()
    {
        ScriptedDialogs seam;
        showMessage(u"Сохранено"_qs);
        messageBox(u"Выберите филиал"_qs, u"Внимание"_qs, BoxIcon::Warning);
        seam.answers.push_back(QMessageBox::No);
        QCOMPARE(messageBox(u"Удалить?"_qs, u"Vesk"_qs, BoxIcon::Question, QMessageBox::Yes | QMessageBox::No),
                 QMessageBox::No);
        QCOMPARE(seam.messages.size(), size_t(3));
        QCOMPARE(seam.messages[0].caption, u"Vesk"_qs);
        QCOMPARE(seam.messages[0].icon, BoxIcon::None);
        QCOMPARE(seam.messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(seam.messages[1].caption, u"Внимание"_qs);
        QCOMPARE(seam.messages[1].icon, BoxIcon::Warning);
    }

    void errorBoxEndsItsTextWithAFullStop_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("without") << u"Нет связи с сервером"_qs << u"Нет связи с сервером."_qs;
        QTest::newRow("with") << u"Нет связи."_qs << u"Нет связи."_qs;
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
        ScriptedDialogs seam;
        QWidget window;
        auto* failing = new QPushButton(u"Сохранить"_qs, &window);
        auto* other = new QPushButton(u"Обновить"_qs, &window);
        other->move(0, 40);
        int others = 0;
        QObject::connect(failing, &QPushButton::clicked, [] {
            throw vesk::DatabaseError(u"Нарушено ограничение уникальности"_qs);
        });
        QObject::connect(other, &QPushButton::clicked, [&] {
            ++others;
            if (others == 2)
                throw std::runtime_error("bad_alloc-like failure");
        });
        window.show();
        QTest::mouseClick(failing, Qt::LeftButton);
        QTest::mouseClick(other, Qt::LeftButton);
        QTest::mouseClick(other, Qt::LeftButton);
        QTest::mouseClick(failing, Qt::LeftButton);
        QCOMPARE(others, 2);
        QCOMPARE(seam.texts(), QStringList({u"Нарушено ограничение уникальности."_qs,
                                            u"bad_alloc-like failure."_qs,
                                            u"Нарушено ограничение уникальности."_qs}));
        QCOMPARE(seam.messages.front().icon, BoxIcon::Error);
    }

    void modalShowsGoThroughTheSeamAndEndOnceTerminating()
    {
        ScriptedDialogs seam;
        QDialog dialog;
        dialog.setObjectName(u"fmDate"_qs);
        seam.onShow = [](QDialog& d) { d.accept(); };
        QCOMPARE(showModal(dialog), int(QDialog::Accepted));
        requestTerminate();
        QCOMPARE(showModal(dialog), int(QDialog::Rejected));
        clearTerminateRequest();
        QCOMPARE(seam.shown, std::vector<QString>({u"fmDate"_qs}));
    }

    void settingTheKeyMovesTheListCursorWithoutAClick()
    {
        List list;
        QSignalSpy clicks(&list.lookup, &LookupList::click);
        list.lookup.setKeyValue(20);
        QCOMPARE(list.lookup.currentText(), u"Двадцать"_qs);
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
        QVERIFY(list.lookup.keyValue().isNull());
        QCOMPARE(list.dataset.recNo(), 3);
    }

    void operatorsChoiceMovesTheCursorAndClicks()
    {
        List list;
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
        QCOMPARE(form.minimumSize(), form.maximumSize());
        const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
        QVERIFY((form.frameGeometry().center() - centre).manhattanLength() <= 2);
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    TestUi test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_ui.moc"
