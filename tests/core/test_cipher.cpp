// The text cipher of the parameter file and the machine settings.

#include "Cipher.h"

#include <QTest>

using vesk::TextCipher;

// Pins down the text cipher on raw bytes and on QString text. Enciphering first folds the text,
// taking bytes alternately from its two ends, and then adds the addend to each byte modulo 256.
// Deciphering undoes both steps. Each test builds its own cipher and shares no state, so the order
// of the tests does not matter.
class TestCipher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTripRestoresEveryText_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<int>("addend");
        QTest::newRow("empty") << QByteArray() << 5;
        QTest::newRow("one byte") << QByteArray("V") << 5;
        QTest::newRow("one byte above 127") << QByteArray("\xC0") << 5;
        QTest::newRow("two bytes, nul and 255") << QByteArray("\x00\xFF", 2) << 5;
        QTest::newRow("odd length") << QByteArray("Vesk1") << 5;
        QTest::newRow("even length") << QByteArray("Vesk") << 5;
        QTest::newRow("Cyrillic, odd") << QByteArray("\xD2\xEE\xEF\xEB\xE8\xE2\xEE") << 5;
        // Folded, these bytes are FB 00 FC FF FD FE. Adding 5 gives 00 05 01 04 02 03, so the sum
        // must wrap at 256 and not saturate.
        QTest::newRow("wraps past 255") << QByteArray("\xFB\xFC\xFD\xFE\xFF\x00", 6) << 5;
        QTest::newRow("addend 0") << QByteArray("abc") << 0;
        QTest::newRow("addend 255") << QByteArray("\x01\x80zz", 4) << 255;
        QByteArray all;
        for (int b = 255; b >= 0; --b)
            all.append(char(b));
        QTest::newRow("every byte") << all << 131;
    }
    void roundTripRestoresEveryText()
    {
        QFETCH(QByteArray, plain);
        QFETCH(int, addend);
        const TextCipher cipher(addend);
        const QByteArray enciphered = cipher.encipher(plain);
        QCOMPARE(enciphered.size(), plain.size());
        QCOMPARE(cipher.decipher(enciphered), plain);
        // Addend 0 only reorders, and a single byte would then come out unchanged, so a difference
        // is demanded for other addends alone.
        if (addend != 0 && !plain.isEmpty())
            QVERIFY(enciphered != plain);
    }

    void foldTakesEndsInTurn_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("folded");
        // First, last, second, second to last, then the middle: a, e, b, d, c.
        QTest::newRow("five") << QByteArray("abcde") << QByteArray("aebdc");
        QTest::newRow("four") << QByteArray("abcd") << QByteArray("adbc");
        QTest::newRow("one") << QByteArray("a") << QByteArray("a");
        QTest::newRow("none") << QByteArray() << QByteArray();
    }
    void foldTakesEndsInTurn()
    {
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, folded);
        QCOMPARE(vesk::fold(plain), folded);
        QCOMPARE(vesk::unfold(folded), plain);
        // With addend 0 the cipher is the fold alone, which ties the two together.
        QCOMPARE(TextCipher(0).encipher(plain), folded);
    }

    // Files and machine settings already written must stay readable: the
    // default addend and the fold order are fixed.
    void defaultCipherOfTheDefaultCatalogueIsFixed()
    {
        // "Vesk" folds to "Vkes", and adding 5 to each letter gives "[pjx".
        QCOMPARE(TextCipher().encipher("Vesk"), QByteArray("[pjx"));
        QCOMPARE(TextCipher().decipher("[pjx"), QByteArray("Vesk"));
    }

    void otherAddendCannotReadTheText()
    {
        const QByteArray enciphered = TextCipher(5).encipher("Vesk");
        // One addend off shifts each letter by one, so the text reads "Udrj".
        QVERIFY(TextCipher(6).decipher(enciphered) != QByteArray("Vesk"));
    }

    void koderKeepsCyrillicText()
    {
        const TextCipher cipher;
        const QString name = u"Котельная-1"_qs;
        QCOMPARE(cipher.dekoder(cipher.koder(name)), name);
        QVERIFY(cipher.koder(name) != name);
    }
};

QTEST_GUILESS_MAIN(TestCipher)
#include "test_cipher.moc"
