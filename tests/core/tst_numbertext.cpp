/*
 * Pins down the text form FloatToText produces: at most 15 significant digits, no thousands
 * grouping, no trailing zeros or bare separator, and 0 for negative zero. Exponent form (an
 * upper-case E, with no plus sign or leading zeros) takes over once the rounded integer part
 * reaches 16 digits or the magnitude drops below 0.00001. The separator is the QChar passed in,
 * or, in the one-argument form, the default QLocale's decimal point.
 */
#include "node/numbertext.h"

#include <QLocale>
#include <QScopeGuard>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    void floatToText_data();
    void floatToText();
    void floatToTextFollowsTheDefaultLocale_data();
    void floatToTextFollowsTheDefaultLocale();
};

void TestNumberText::floatToText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("text");

    const QChar point = u'.';
    QTest::newRow("zero") << 0.0 << point << u"0"_s;
    QTest::newRow("negative zero") << -0.0 << point << u"0"_s;
    QTest::newRow("whole number, no separator") << 1000000.0 << point << u"1000000"_s;
    QTest::newRow("15 integer digits stay fixed") << 123456789012345.0 << point << u"123456789012345"_s;
    QTest::newRow("16 integer digits take an exponent") << 1e15 << point << u"1E15"_s;
    // At 15 significant digits 999999999999999.9 rounds to 1000000000000000, which has 16 integer
    // digits, so the switch to the exponent is decided on the rounded value.
    QTest::newRow("rounding up to 16 digits") << 999999999999999.9 << point << u"1E15"_s;
    QTest::newRow("smallest fixed magnitude") << 0.00001 << point << u"0.00001"_s;
    QTest::newRow("below it: exponent") << 1e-6 << point << u"1E-6"_s;
    QTest::newRow("negative exponent with digits") << -1.5e-7 << point << u"-1.5E-7"_s;
    QTest::newRow("negative") << -2.25 << point << u"-2.25"_s;
    QTest::newRow("locale separator") << 1.5 << QChar(u',') << u"1,5"_s;
    QTest::newRow("exponent rounded to 15 digits") << 1.23456789012346e20 << point << u"1.23456789012346E20"_s;
    QTest::newRow("exponent with locale separator") << 1.25e20 << QChar(u',') << u"1,25E20"_s;
    // 0.1 + 0.2 is 0.30000000000000004 in binary floating point; rounding to 15 significant digits
    // leaves 0.3.
    QTest::newRow("binary noise rounded away") << 0.1 + 0.2 << point << u"0.3"_s;
    // 2/3 rounds up in its fifteenth digit, which gives the trailing 7.
    QTest::newRow("15 significant digits of a fraction") << 2.0 / 3.0 << point << u"0.666666666666667"_s;
    QTest::newRow("fraction with leading zeros") << 0.000123 << point << u"0.000123"_s;
    QTest::newRow("price with cents") << 1234.5 << point << u"1234.5"_s;
    QTest::newRow("large quantity") << 1e9 << point << u"1000000000"_s;
}

void TestNumberText::floatToText()
{
    QFETCH(double, value);
    QFETCH(QChar, separator);
    QFETCH(QString, text);
    QCOMPARE(FloatToText(value, separator), text);
}

void TestNumberText::floatToTextFollowsTheDefaultLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("German comma") << german << 1.5 << u"1,5"_s;
    QTest::newRow("German negative") << german << -2.25 << u"-2,25"_s;
    QTest::newRow("German exponent") << german << 1.25e20 << u"1,25E20"_s;
    // German groups thousands with '.', yet only the decimal separator is taken from the locale,
    // so 1234567.5 stays ungrouped.
    QTest::newRow("no German grouping") << german << 1234567.5 << u"1234567,5"_s;
    QTest::newRow("English point") << QLocale(QLocale::English, QLocale::UnitedStates) << 1.5 << u"1.5"_s;
}

void TestNumberText::floatToTextFollowsTheDefaultLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(double, value);
    QFETCH(QString, text);

    // A failed comparison returns at once; the guard still puts the process's locale back.
    const auto restore = qScopeGuard([previous = QLocale()] { QLocale::setDefault(previous); });
    QLocale::setDefault(locale);
    QCOMPARE(FloatToText(value), text);
}

// Formatting needs no application object, so the APPLESS main is enough.
QTEST_APPLESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
