// The norm card commits exactly what its month edits show. Scripts are
// typed key by key on the focused edit (a fourth decimal, a lone "-" or ",",
// a value typed over a selection), with real focus changes (Tab, Enter, a
// click on another month or on the norm, "Разбить", "Применить" clicked or
// pressed without leaving the edit, "Отмена" and the norm opened again), and
// every message box is shown modally over the card and takes the focus while
// it is open. After the commit every stored month (tgsm_plan.mesN) is
// compared with the text its edit showed, and both half-years with the sums
// of what was stored. Client and server run on one fixed day.

#include "RegisterFixture.h"
#include "ModalBoxes.h"
#include "TypingSteps.h"
#include "format/Clock.h"
#include "format/NumberFormat.h"
#include "transport/fmTGsmPlan.h"
#include "transport/fmTGsmPlans.h"
#include "ui/LookupList.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>

#include <cmath>

using vesk::testing::clickInto;
using vesk::testing::RegisterFixture;
using vesk::testing::typingStep;
using vesk::testing::ModalBoxes;
using vesk::testing::round3;
using vesk::testing::shownNumber;

namespace {

TfmTGsmPlan& card() { return *fmTGsmPlan; }

// What the card showed as "Применить" was pressed.
struct Shown {
    int vehicle = 0, fuel = 0;
    std::array<QString, 12> months; // January to December
    QString first, second;          // "1 полугодие" January to June, "2 полугодие" July to December
};

// The card driven through a script of steps separated by ";":
//   vehicle K T  the vehicle K of kind T chosen in the card
//   click mN     a mouse click into the month edit of calendar month N
//   norm         a mouse click into the norm with surcharges
//   keys T       each character of T a key on the focused edit
//   select       Home, then Shift+End;  bs, tab, enter: that key
//   split        a click on "Разбить"
//   apply        a click on "Применить"; press: "Применить" pressed while the
//                edit keeps the focus
//   cancel       a click on "Отмена"; the register opens the card again
// A card shown again after a refusal goes on with the steps left.
struct Script {
    QStringList steps;
    Shown shown;

    void drive(QDialog& d)
    {
        // Shown after the activation a closed box gives back to its window.
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(&d);
        while (!steps.isEmpty() && d.isVisible()) {
            const QString step = steps.takeFirst();
            if (step == u"apply" || step == u"press")
                keep();
            perform(step);
            if (QTest::currentTestFailed())
                break;
        }
        if (d.isVisible())
            d.reject();
    }

    void keep()
    {
        shown.vehicle = card().ts_lkmbx->keyValue().toInt();
        shown.fuel = card().tFuel->keyValue().toInt();
        for (size_t i = 0; i < 12; ++i)
            shown.months[i] = card().mes[i]->text();
        shown.first = card().god1->text();
        shown.second = card().god2->text();
    }

    static void choose(vesk::ui::LookupList* lookup, const QVariant& key)
    {
        lookup->setKeyValue(key);
        QVERIFY2(lookup->hasChoice(), qPrintable(lookup->objectName() + u" has no key "_qs + key.toString()));
        emit lookup->click();
    }

    void perform(const QString& step)
    {
        QCoreApplication::processEvents();
        const QStringList words = step.split(u' ');
        const QString verb = words.value(0);
        const QString arg = step.section(u' ', 1);
        if (typingStep(step)) {
        } else if (verb == u"vehicle") {
            choose(card().tVid_ts, words.value(2).toInt());
            choose(card().ts_lkmbx, words.value(1).toInt());
        } else if (verb == u"click") {
            clickInto(card().mes[size_t(arg.mid(1).toInt() - 1)]);
        } else if (verb == u"norm") {
            clickInto(card().volume);
        } else if (verb == u"split") {
            QTest::mouseClick(card().SpeedButton1, Qt::LeftButton);
        } else if (verb == u"apply") {
            QTest::mouseClick(card().BOk, Qt::LeftButton);
        } else if (verb == u"press") {
            card().BOk->click();
        } else if (verb == u"cancel") {
            QTest::mouseClick(card().BCancel, Qt::LeftButton);
        } else {
            QFAIL(qPrintable(u"unknown step "_qs + step));
        }
    }
};

} // namespace

class TestNormsCommit : public QObject, RegisterFixture {
    Q_OBJECT
    // Set before the demo is made, so its seasons and norms lie around this day.
    vesk::TestClock clock{QDateTime(QDate(2027, 1, 20), QTime(10, 0))};

    static void goTo(int vehicle)
    {
        vesk::StoredProc& list = SQL->spTGsmPlan;
        for (int r = 0; r < list.recordCount(); ++r)
            if (list.value(r, list.fieldIndex(u"code_ts")).toInt() == vehicle)
                list.setCurrentRow(r);
        QCOMPARE(list.fieldByName(u"code_ts").asInteger(), vehicle);
    }

private Q_SLOTS:
    void cleanup() { stop(); }

    void theCardCommitsWhatItsMonthsShow_data()
    {
        QTest::addColumn<bool>("add");      // a new norm, else the УАЗ's (vehicle 1)
        QTest::addColumn<QString>("setup"); // a statement run on the catalogue first
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        const QString badNorm = u"Неверная норма расхода: «,»"_qs;
        // The excavator (vehicle 11, kind 9) has no norm yet.
        const QString excavator = u"vehicle 11 9"_qs;
        QTest::newRow("a fourth decimal, Tab") << false << QString() << u"click m1; select; bs; keys 1,2345; tab; apply"_qs << none;
        QTest::newRow("a lone comma, Применить pressed in the edit")
            << false << QString() << u"click m2; select; bs; keys ,; press"_qs << none;
        QTest::newRow("a minus is refused by the edit, Enter")
            << false << QString() << u"click m3; select; keys -; enter; apply"_qs << none;
        // The months hold three decimals: a digit typed over a selection is
        // refused by the edit's typing rule, and the month keeps its value.
        QTest::newRow("typed over a selection, Enter, a click on another month")
            << false << QString() << u"click m4; select; keys 7; enter; select; keys 3,5; click m12; apply"_qs << none;
        QTest::newRow("Применить clicked from the edit") << false << QString() << u"click m12; select; bs; keys 40; apply"_qs
                                                        << none;
        QTest::newRow("a month typed, Разбить at once, a month typed, Применить pressed")
            << true << QString() << excavator + u"; click m7; keys 100; split; click m1; select; bs; keys 5; press"_qs << none;
        QTest::newRow("Разбить refused for a lone comma, then Применить refused")
            << false << QString() << u"click m5; select; bs; keys 9; norm; select; bs; keys ,; split; click m6; select; bs; keys 8; apply; norm; keys 1; split; apply"_qs
            << QStringList{badNorm, badNorm};
        QTest::newRow("Отмена, opened again")
            << false << QString() << u"click m7; select; bs; keys 999; tab; cancel; click m8; select; bs; keys 1; apply"_qs << none;
        QTest::newRow("Отмена in the edit, opened again") << false << QString() << u"click m7; select; bs; keys 5; cancel; apply"_qs
                                                         << none;
        QTest::newRow("a duplicate add refused and the card shown again")
            << true << QString() << u"vehicle 1 1; click m1; select; bs; keys 50,5; press; "_qs + excavator + u"; click m2; keys 2; apply"_qs
            << QStringList{u"Невозможно добавить повторяющиеся данные"_qs};
        QTest::newRow("a fourth decimal the norm holds, another month typed")
            << false << u"UPDATE tgsm_plan SET mes2 = 12.3456, mes3 = 0.0004 WHERE code_ts = 1"_qs
            << u"click m1; select; bs; keys 2; apply"_qs << none;
    }
    void theCardCommitsWhatItsMonthsShow()
    {
        QFETCH(bool, add);
        QFETCH(QString, setup);
        QFETCH(QString, script);
        QFETCH(QStringList, messages);
        start(rlAdmin, 0, 1, 1);
        exec(u"UPDATE transport SET norma = 12.5, god = 2022, rab = 1 WHERE code = 11"_qs);
        if (!setup.isEmpty())
            exec(setup);
        seam_.reset(); // before the next seam is set, or its going would unset it
        seam_ = std::make_unique<ModalBoxes>();

        Script s;
        for (const QString& step : script.split(u';', Qt::SkipEmptyParts))
            s.steps << step.trimmed();
        QVariant season;
        bool registerShown = false;
        seam_->onShow = [&](QDialog& d) {
            if (d.objectName() == u"fmTGsmPlan") {
                s.drive(d);
                return;
            }
            registerShown = true;
            season = fmTGsmPlans->season->keyValue();
            // The card again after each "Отмена", until the script is done.
            while (!s.steps.isEmpty() && !QTest::currentTestFailed()) {
                if (!add)
                    goTo(1);
                const qsizetype left = s.steps.size();
                QTest::mouseClick(add ? fmTGsmPlans->BitBtn1 : fmTGsmPlans->BitBtn2, Qt::LeftButton);
                if (s.steps.size() == left) { // the card did not come: stop rather than click for ever
                    QTest::qFail("the card did not open", __FILE__, __LINE__);
                    break;
                }
            }
            d.reject();
        };
        fmMain->TS_4Click();
        QVERIFY(registerShown);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(takeMessages(), messages);

        const Shown& shown = s.shown;
        QVERIFY(shown.vehicle != 0);
        QStringList columns;
        for (int m = 1; m <= 12; ++m)
            columns << u"mes%1"_qs.arg(m);
        const std::vector<QVariantList> rows =
            catalogue_->rows(u"SELECT %1 FROM tgsm_plan WHERE season = %2 AND code_ts = %3 AND code_fuel = %4"_qs
                                 .arg(columns.join(u", "_qs))
                                 .arg(season.toInt())
                                 .arg(shown.vehicle)
                                 .arg(shown.fuel));
        QCOMPARE(rows.size(), size_t(1));
        const QVariantList& row = rows.front();
        QStringList wrong;
        double first = 0, second = 0;
        for (int i = 0; i < 12; ++i) {
            const double value = row[i].toDouble();
            (i < 6 ? first : second) += value;
            if (value != shownNumber(shown.months[size_t(i)]))
                wrong << u"month %1 showed «%2», stored %3"_qs.arg(i + 1).arg(shown.months[size_t(i)]).arg(value);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u"; "_qs)));
        QCOMPARE(round3(shownNumber(shown.first)), round3(first));
        QCOMPARE(round3(shownNumber(shown.second)), round3(second));
    }
};

QTEST_MAIN(TestNormsCommit)
#include "test_norms_commit.moc"
