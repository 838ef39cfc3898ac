// Russian everywhere, whatever the system's locale: Qt's own texts and the
// locale's numbers and month names.

#include "ui/Language.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <QTest>

class TestLanguage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void qtsOwnTextsAreRussianUnderAnEnglishSystem()
    {
        // An English default comes first, so the Russian texts below can only be the work of the
        // call under test.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(vesk::ui::useRussian(*qApp));

        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), u"Отмена"_qs);
        QCOMPARE(QLocale().toString(1.5), u"1,5"_qs);
        QCOMPARE(QLocale().standaloneMonthName(3), u"март"_qs);
        // Built after the switch, because a widget without a locale of its own takes the default
        // one. A calendar created earlier would not show whether the default had changed.
        QCalendarWidget calendar;
        QCOMPARE(calendar.locale().language(), QLocale::Russian);
    }
};

QTEST_MAIN(TestLanguage)
#include "test_language.moc"
