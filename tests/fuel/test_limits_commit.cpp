// The limit card commits exactly what its month edits show. Scripts are
// typed key by key on the focused edit (a fourth decimal, a lone "-" or ",",
// a value typed over a selection), with real focus changes (Tab, Enter, a
// click on another month or on the total, "Разбить", "Применить" clicked or
// pressed without leaving the edit, "Отмена" and the limit opened again), and
// every message box is shown modally over the card and takes the focus while
// it is open. After the commit every stored month (planned.mesN) is compared
// with the text its edit showed, and the total and both half-years with the
// sums of what was stored. Client and server run on one fixed day.

#include "FuelFormsFixture.h"
#include "ModalBoxes.h"
#include "TypingSteps.h"
#include "format/Clock.h"
#include "format/NumberFormat.h"
#include "fuel/fmPlan.h"
#include "fuel/fmPlans.h"
#include "ui/LookupList.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>

#include <cmath>

using vesk::testing::clickInto;
using vesk::testing::FuelFormsFixture;
using vesk::testing::ModalBoxes;
using vesk::testing::round3;
using vesk::testing::shownNumber;
using vesk::testing::typingStep;

namespace {

constexpr int kSeasonMonths[12] = {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6};

// What the card showed as "Применить" was pressed.
struct Shown {
    int storage = 0, fuel = 0;
    std::array<QString, 13> months; // by calendar month
    QString total, second, first;   // "2 полугодие" July to December, "1 полугодие" January to June
};

// The card driven through a script of steps separated by ";":
//   storage K   the object K chosen in the card (an add)
//   click mN    a mouse click into the month edit of calendar month N
//   total       a mouse click into the total
//   keys T      each character of T a key on the focused edit
//   select      Home, then Shift+End;  bs, tab, enter: that key
//   split       a click on "Разбить"
//   apply       a click on "Применить"; press: "Применить" pressed while the
//               edit keeps the focus
//   cancel      a click on "Отмена"; the window opens the card again
// A card shown again after a refusal goes on with the steps left.
struct Script {
    QStringList steps;
    Shown shown;
    bool cardClosed = false;

    void drive(QDialog& card)
    {
        cardClosed = false;
        while (!steps.isEmpty() && card.isVisible()) {
            const QString step = steps.takeFirst();
            if (step == u"apply" || step == u"press")
                keep();
            perform(step);
            if (QTest::currentTestFailed())
                break;
        }
        if (card.isVisible())
            card.reject();
        cardClosed = true;
    }

    void keep()
    {
        shown.storage = fmPlan->Storage->keyValue().toInt();
        shown.fuel = fmPlan->fuel->keyValue().toInt();
        for (int m = 1; m <= 12; ++m)
            shown.months[m] = fmPlan->mes[m]->text();
        shown.total = fmPlan->volume->text();
        shown.second = fmPlan->god2->text();
        shown.first = fmPlan->god1->text();
    }

    void perform(const QString& step)
    {
        QCoreApplication::processEvents();
        const QString verb = step.section(u' ', 0, 0);
        const QString arg = step.section(u' ', 1);
        if (typingStep(step)) {
        } else if (verb == u"storage") {
            vesk::ui::LookupList* l = fmPlan->Storage;
            const int column = l->listSource()->fieldColumn(u"code");
            for (int row = 0; row < l->listSource()->rowCount(); ++row)
                if (l->listSource()->data(l->listSource()->index(row, column), Qt::EditRole).toInt() == arg.toInt())
                    Q_EMIT l->activated(row);
            QCOMPARE(l->keyValue().toInt(), arg.toInt());
        } else if (verb == u"click") {
            clickInto(fmPlan->mes[arg.mid(1).toInt()]);
        } else if (verb == u"total") {
            clickInto(fmPlan->volume);
        } else if (verb == u"split") {
            QTest::mouseClick(fmPlan->SpeedButton1, Qt::LeftButton);
        } else if (verb == u"apply") {
            QTest::mouseClick(fmPlan->BOk, Qt::LeftButton);
        } else if (verb == u"press") {
            fmPlan->BOk->click();
        } else if (verb == u"cancel") {
            QTest::mouseClick(fmPlan->BCancel, Qt::LeftButton);
        } else {
            QFAIL(qPrintable(u"unknown step "_qs + step));
        }
    }
};

} // namespace

class TestLimitsCommit : public QObject {
    Q_OBJECT
    // Set before the demo is made, so its seasons and limits lie around this day.
    vesk::TestClock clock{QDateTime(QDate(2027, 1, 20), QTime(10, 0))};
    FuelFormsFixture f;

private Q_SLOTS:
    // Each case on a catalogue of its own.
    void init() { f.startCatalogue(); }
    void cleanup()
    {
        f.close();
        f.stopCatalogue();
    }

    void theCardCommitsWhatItsMonthsShow_data()
    {
        QTest::addColumn<bool>("add");        // a new limit, else boiler house 2's diesel
        QTest::addColumn<QString>("setup");   // a statement run on the catalogue first
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("expected"); // the months stored, July to June, where the case knows them
        const QStringList none;
        const QString unsplit = u"Лимит не равен сумме по месяцам: нажмите «Разбить» или исправьте месяцы."_qs;
        QTest::newRow("a fourth decimal, Tab")
            << false << QString() << u"click m7; select; keys 1,2345; tab; apply"_qs << none << QString();
        QTest::newRow("a lone comma, Применить pressed in the edit")
            << false << QString() << u"click m8; select; keys ,; press"_qs << none << QString();
        QTest::newRow("a minus is refused by the edit, Enter")
            << false << QString() << u"click m9; select; keys -; enter; apply"_qs << none << QString();
        QTest::newRow("typed over a selection, Enter, a click on another month")
            << false << QString() << u"click m10; select; keys 7; enter; select; keys 3,5; click m1; apply"_qs << none
            << QString();
        QTest::newRow("Применить clicked from the edit")
            << false << QString() << u"click m12; select; keys 40; apply"_qs << none << QString();
        QTest::newRow("a month typed, Разбить at once: the split keeps what the months show")
            << true << QString() << u"storage 4; click m7; keys 100; split; apply"_qs << none
            << u"100 0 0 0 0 0 0 0 0 0 0 0"_qs;
        QTest::newRow("a month typed over, Разбить, a month typed, Применить pressed")
            << false << QString() << u"click m7; select; keys 0; total; select; keys 1200; split; click m1; select; keys 5; press"_qs
            << none << QString();
        QTest::newRow("a total typed and not split is refused, then split")
            << false << QString() << u"total; select; keys 999; apply; split; apply"_qs << QStringList{unsplit}
            << QString();
        QTest::newRow("a total typed and not split, pressed in the edit, then a month")
            << false << QString() << u"total; select; keys 5; press; click m7; select; keys 5; apply"_qs
            << QStringList{unsplit} << QString();
        QTest::newRow("Разбить refused for a lone comma, a month typed, Применить")
            << false << QString() << u"click m11; select; keys 6; total; select; bs; keys ,; split; click m12; select; keys 4; apply"_qs
            << QStringList{u"Неверный лимит: «,»"_qs} << QString();
        QTest::newRow("Отмена, opened again")
            << false << QString() << u"click m7; select; keys 999; tab; cancel; click m8; select; keys 1; apply"_qs << none
            << QString();
        QTest::newRow("Отмена in the edit, opened again")
            << false << QString() << u"click m7; select; keys 5; cancel; apply"_qs << none << QString();
        QTest::newRow("a duplicate add refused and the card shown again")
            << true << QString() << u"storage 1; click m7; keys 50,5; press; storage 4; click m8; keys 2; apply"_qs
            << QStringList{u"Невозможно добавить повторяющиеся данные"_qs} << u"50.5 2 0 0 0 0 0 0 0 0 0 0"_qs;
        QTest::newRow("a fourth decimal the limit holds, another month typed")
            << false << u"UPDATE planned SET mes8 = 12.3456, mes9 = 0.0004 WHERE storage = 2 AND fuel = 2"_qs
            << u"click m1; select; keys 2; apply"_qs << none << QString();
        QTest::newRow("a fourth decimal the limit holds, Разбить")
            << false << u"UPDATE planned SET mes8 = 12.3456 WHERE storage = 2 AND fuel = 2"_qs
            << u"total; select; keys 100; split; apply"_qs << none << QString();
    }
    void theCardCommitsWhatItsMonthsShow()
    {
        QFETCH(bool, add);
        QFETCH(QString, setup);
        QFETCH(QString, script);
        QFETCH(QStringList, messages);
        QFETCH(QString, expected);
        if (!setup.isEmpty())
            f.exec(setup);
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(1);
        f.seam.reset();
        f.seam = std::make_unique<ModalBoxes>();

        Script s;
        for (const QString& step : script.split(u';', Qt::SkipEmptyParts))
            s.steps << step.trimmed();
        QVariant season;
        bool windowShown = false;
        f.seam->onShow = [&](QDialog& d) {
            if (d.objectName() == u"fmPlan") {
                s.drive(d);
                return;
            }
            windowShown = true;
            season = fmPlans->season->keyValue();
            // The card again after each "Отмена", until the script is done.
            while (!s.steps.isEmpty() && !QTest::currentTestFailed()) {
                if (!add)
                    FuelFormsFixture::goToLimit(2, 2);
                const qsizetype left = s.steps.size();
                QTest::mouseClick(add ? fmPlans->BitBtn1 : fmPlans->BitBtn2, Qt::LeftButton);
                if (s.steps.size() == left) { // the card did not come: stop rather than click for ever
                    QTest::qFail("the card did not open", __FILE__, __LINE__);
                    break;
                }
            }
            d.reject();
        };
        w->Fuel_15Click();
        QVERIFY(windowShown);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(f.takeMessages(), messages);

        const Shown& shown = s.shown;
        QVERIFY(shown.storage != 0);
        QStringList columns;
        for (int m = 1; m <= 12; ++m)
            columns << u"mes%1"_qs.arg(m);
        const std::vector<QVariantList> rows = f.catalogue->rows(u"SELECT %1 FROM planned WHERE season = %2 AND storage = %3 AND fuel = %4"_qs
                                                       .arg(columns.join(u", "_qs))
                                                       .arg(season.toInt())
                                                       .arg(shown.storage)
                                                       .arg(shown.fuel));
        QCOMPARE(rows.size(), size_t(1));
        const QVariantList& row = rows.front();
        QCOMPARE(row.size(), 12);
        QStringList wrong, stored;
        double second = 0, first = 0;
        for (int m : kSeasonMonths) {
            const double value = row[m - 1].toDouble();
            stored << QString::number(value);
            (m >= 7 ? second : first) += value;
            if (value != shownNumber(shown.months[m]))
                wrong << u"month %1 showed «%2», stored %3"_qs.arg(m).arg(shown.months[m]).arg(value);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u"; "_qs)));
        QCOMPARE(round3(shownNumber(shown.second)), round3(second));
        QCOMPARE(round3(shownNumber(shown.first)), round3(first));
        QCOMPARE(round3(shownNumber(shown.total)), round3(first + second));
        if (!expected.isEmpty())
            QCOMPARE(stored.join(u' '), expected);
    }
};

QTEST_MAIN(TestLimitsCommit)
#include "test_limits_commit.moc"
