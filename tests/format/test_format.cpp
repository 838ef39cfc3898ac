#include "format/Clock.h"
#include "format/DateTimeFormat.h"
#include "format/Errors.h"
#include "format/NumberFormat.h"

#include <QTest>

#include <functional>

Q_DECLARE_METATYPE(std::function<void()>)

using namespace vesk;

class FormatTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The runs on chosen dates (under faketime, .ci/run) name the day they
    // set in VESK_EXPECTED_DAY: the faked clock must reach the tests, or
    // those runs would pass on the real day. A test clock sets the day and
    // lets the time of day go on.
    void theClockReadsTheDayTheRunIsSetTo()
    {
        const QByteArray expected = qgetenv("VESK_EXPECTED_DAY");
        if (!expected.isEmpty()) {
            QCOMPARE(QDate::currentDate().toString(Qt::ISODate), QString::fromLatin1(expected));
            QCOMPARE(vesk::currentDate().toString(Qt::ISODate), QString::fromLatin1(expected));
        }
        const QDateTime before = vesk::currentDateTime();
        {
            vesk::TestClock clock(QDateTime(QDate(2028, 2, 29), QTime(23, 59, 59)));
            QCOMPARE(vesk::currentDate(), QDate(2028, 2, 29));
            QTest::qWait(1100);
            QCOMPARE(vesk::currentDate(), QDate(2028, 3, 1));
        }
        QVERIFY(qAbs(before.secsTo(vesk::currentDateTime())) < 10);
    }

    void patterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("expected");
        // Day, month, hour, minute and second are all different and below ten, so a mixed-up field
        // or a missing leading zero shows in the result.
        const QDateTime t(QDate(2026, 3, 7), QTime(9, 5, 4, 30));
        // The slash stands for the date separator and comes out as a point.
        QTest::newRow("period start") << "dd/mm/yyyy" << t << "07.03.2026";
        // Digits in a pattern are copied as they are: the result says 23:59:00 although the
        // value's own time is 09:05:04.
        QTest::newRow("period end keeps its literal time") << "dd/mm/yyyy 23:59:00" << t << "07.03.2026 23:59:00";
        QTest::newRow("two blanks") << "dd/mm/yyyy  23:59:00" << t << "07.03.2026  23:59:00";
        // The same two letters mean two things: the first MM gives the month, 03, the second
        // follows the hour and gives the minutes, 05.
        QTest::newRow("MM after an hour is minutes") << "dd/MM/yyyy HH:mm:ss" << t << "07.03.2026 09:05:04";
        QTest::newRow("month name") << "mmmm yyyy" << t << "Март 2026";
        QTest::newRow("words copied") << "mmmm месяц yyyy" << t << "Март месяц 2026";
        QTest::newRow("hours and minutes") << "hh:nn" << t << "09:05";
        QTest::newRow("first of the month") << "01/mm/yyyy" << t << "01.03.2026";
        QTest::newRow("short forms") << "d.m.yy h:n:s" << t << "7.3.26 9:5:4";
        // Letters inside quotes are copied without the quotes; the dd outside them is the day.
        QTest::newRow("quoted text") << "'dd' dd" << t << "dd 07";
        QTest::newRow("milliseconds") << "ss.zzz" << t << "04.030";
        // The day stands between the hour and mm, so mm is the month again: 03 and not 05.
        QTest::newRow("mm after a date is the month") << "hh dd mm" << t << "09 07 03";
    }
    void patterns()
    {
        QFETCH(QString, pattern);
        QFETCH(QDateTime, value);
        QFETCH(QString, expected);
        QCOMPARE(formatDateTime(pattern, value), expected);
    }

    void floatToStr_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("whole") << 125.0 << "125";
        QTest::newRow("decimal comma") << 12.5 << "12,5";
        QTest::newRow("negative") << -0.125 << "-0,125";
        // Fifteen digits are kept, which is also what turns the sum 0.1 + 0.2, stored as slightly
        // more than 0.3, into "0,3" in the last row.
        QTest::newRow("15 significant digits") << 1.0 / 3.0 << "0,333333333333333";
        QTest::newRow("no thousands separator") << 1234567.25 << "1234567,25";
        QTest::newRow("small uses exponent") << 0.0000015 << "1,5E-6";
        QTest::newRow("large uses exponent") << 1e20 << "1E20";
        QTest::newRow("rounding noise removed") << 0.1 + 0.2 << "0,3";
    }
    void floatToStr()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        // The qualifier is needed: inside the class the plain name finds the test function, which
        // hides the one under test.
        QCOMPARE(vesk::floatToStr(value), expected);
    }

    // In the rows marked false the value is a filler that is never compared.
    void strictNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("comma") << "12,5" << true << 12.5;
        QTest::newRow("minus") << "-3" << true << -3.0;
        // Digits on one side of the comma are enough, but a comma alone is refused below.
        QTest::newRow("trailing comma") << "3," << true << 3.0;
        QTest::newRow("leading comma") << ",5" << true << 0.5;
        QTest::newRow("point is not the decimal mark") << "12.5" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("lone minus") << "-" << false << 0.0;
        QTest::newRow("lone comma") << "," << false << 0.0;
        QTest::newRow("letters") << "12a" << false << 0.0;
        QTest::newRow("two commas") << "1,2,3" << false << 0.0;
    }
    void strictNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const auto parsed = parseFloat(text);
        QCOMPARE(parsed.has_value(), valid);
        // Reading an empty optional is undefined, so the value is compared only for accepted
        // texts.
        if (valid)
            QCOMPARE(*parsed, value);
    }

    // Each parser's failure: the operator's line naming the text and what to
    // type, then the English line for the administrator.
    void conversionErrorsNameTheText_data()
    {
        QTest::addColumn<std::function<void()>>("convert");
        QTest::addColumn<QString>("message");
        QTest::newRow("float") << std::function<void()>([] { strToFloat(u"12.5"); })
                               << u"«12.5» не является числом. Введите число цифрами, дробную часть через запятую "
                                  "(например, 12,5).\n'12.5' is not a valid floating point value"_qs;
        QTest::newRow("integer") << std::function<void()>([] { strToInt(u"7x"); })
                                 << u"«7x» не является целым числом. Введите целое число цифрами, без запятой и "
                                    "пробелов.\n'7x' is not a valid integer value"_qs;
        QTest::newRow("integer out of range") << std::function<void()>([] { strToInt(u"3000000000"); })
                                              << u"«3000000000» не является целым числом. Введите целое число "
                                                 "цифрами, без запятой и пробелов.\n'3000000000' is not a valid "
                                                 "integer value"_qs;
        QTest::newRow("date and time") << std::function<void()>([] { strToDateTime(u"31.02.2027 10:00"); })
                                       << u"«31.02.2027 10:00» не является датой и временем. Введите их в виде "
                                          "дд.мм.гггг чч:мм.\n'31.02.2027 10:00' is not a valid date and time"_qs;
        QTest::newRow("date with a time") << std::function<void()>([] { strToDate(u"01.02.2027 10:00"); })
                                          << u"«01.02.2027 10:00» не является датой. Введите дату в виде "
                                             "дд.мм.гггг.\n'01.02.2027 10:00' is not a valid date"_qs;
    }
    void conversionErrorsNameTheText()
    {
        QFETCH(std::function<void()>, convert);
        QFETCH(QString, message);
        try {
            convert();
            QFAIL("no error");
        } catch (const ConversionError& e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(strToInt(u"-42"), -42);
    }

    void conversionErrorsQuoteALongTextCut()
    {
        const QString pasted = u"1"_qs + QString(u'x').repeated(5000);
        for (const auto& convert : std::initializer_list<std::function<void()>>{
                 [&] { strToFloat(pasted); }, [&] { strToInt(pasted); }, [&] { strToDateTime(pasted); },
                 [&] { strToDate(pasted); }}) {
            try {
                convert();
                QFAIL("no error");
            } catch (const ConversionError& e) {
                // Both lines quote the text cut: the operator's and the administrator's.
                const QStringList lines = e.message().split(u'\n');
                QCOMPARE(lines.size(), 2);
                QVERIFY2(lines[0].size() < 160 && lines[0].contains(u"«1xxxxxxxxx"_qs) && lines[0].contains(u"…»"_qs),
                         qPrintable(lines[0].left(200)));
                QVERIFY2(lines[1].size() < 100 && lines[1].contains(u"'1xxxxxxxxx"_qs) && lines[1].contains(u"…'"_qs),
                         qPrintable(lines[1].left(200)));
            }
        }
    }

    // An invalid QDateTime as the expected value means that the text must be refused.
    void strictDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("date") << "01.12.2026" << QDateTime(QDate(2026, 12, 1), QTime(0, 0));
        QTest::newRow("period end") << "31.12.2026 23:59:00" << QDateTime(QDate(2026, 12, 31), QTime(23, 59));
        QTest::newRow("two blanks") << "31.12.2026  23:59:00" << QDateTime(QDate(2026, 12, 31), QTime(23, 59));
        QTest::newRow("hours and minutes") << "5.1.2026 7:30" << QDateTime(QDate(2026, 1, 5), QTime(7, 30));
        // The form is right but the day does not exist; it must be refused, not carried over into
        // March.
        QTest::newRow("no such day") << "31.02.2026" << QDateTime();
        QTest::newRow("slashes are not the separator") << "01/12/2026" << QDateTime();
        QTest::newRow("two-digit year") << "01.12.26" << QDateTime();
        // The hours end at 23, so midnight written as 24:00:00 is refused.
        QTest::newRow("hour out of range") << "01.12.2026 24:00:00" << QDateTime();
        QTest::newRow("trailing text") << "01.12.2026 x" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
    }
    void strictDates()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto parsed = parseDateTime(text);
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed)
            QCOMPARE(*parsed, expected);
    }
};

QTEST_GUILESS_MAIN(FormatTest)
#include "test_format.moc"
