/*
 * Tests TDateTime, a double that counts days from 1899-12-30 and keeps the time of day in its
 * fraction. Each `_data` slot feeds rows to the test slot of the same name. The tests check that
 * parts encode and decode both ways, and that invalid parts, out-of-range or non-finite values and
 * unparsable text raise EConvertError. They also cover millisecond steps and differences, round
 * trips through QDateTime, and locale-dependent text.
 */
#include "app/datetime.h"
#include "node/error.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

class TestDateTime : public QObject
{
    Q_OBJECT

private slots:
    void encodeDecode_data();
    void encodeDecode();
    void invalidPartsRaise_data();
    void invalidPartsRaise();
    void valuesOutsideTheCalendarRaise_data();
    void valuesOutsideTheCalendarRaise();
    void differencesAndSteps();
    void qDateTimeKeepsWallClock();
    void text_data();
    void text();
    void unparsableTextRaises();
};

void TestDateTime::encodeDecode_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("msec");
    QTest::addColumn<double>("value");

    QTest::newRow("day zero") << 1899 << 12 << 30 << 0 << 0 << 0 << 0 << 0.0;
    QTest::newRow("unix epoch") << 1970 << 1 << 1 << 0 << 0 << 0 << 0 << 25569.0;
    // Eight hours is a third of a day, so the fraction is exactly 1/3.
    QTest::newRow("eight hours") << 1970 << 1 << 1 << 8 << 0 << 0 << 0 << 25569.0 + 1.0 / 3.0;
    // Whole day -1 is 1899-12-29, and the fraction 0.25 still adds 6 hours to that day instead of
    // counting backwards from midnight.
    QTest::newRow("before day zero counts the time forward") << 1899 << 12 << 29 << 6 << 0 << 0 << 0 << -1.25;
    QTest::newRow("leap day") << 2016 << 2 << 29 << 12 << 0 << 0 << 0 << 42429.5;
    // 23:59:59.999 is 86399999 ms of an 86400000 ms day, so decoding must not round this up into
    // the next day.
    QTest::newRow("last millisecond of a day") << 2014 << 3 << 1 << 23 << 59 << 59 << 999
                                              << 41699.0 + 86399999.0 / 86400000.0;
}

void TestDateTime::encodeDecode()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(int, second);
    QFETCH(int, msec);
    QFETCH(double, value);

    const TDateTime encoded = EncodeDateTime({year, month, day, hour, minute, second, msec});
    QCOMPARE(encoded, value);
    const DateTimeParts p = DecodeDateTime(value);
    QCOMPARE(QList<int>({p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond}),
             QList<int>({year, month, day, hour, minute, second, msec}));
}

void TestDateTime::invalidPartsRaise_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("second");

    QTest::newRow("31 April") << 4 << 31 << 0 << 0;
    QTest::newRow("month 13") << 13 << 1 << 0 << 0;
    QTest::newRow("29 February of a common year") << 2 << 29 << 0 << 0;
    QTest::newRow("hour 24") << 1 << 1 << 24 << 0;
    QTest::newRow("second 60") << 1 << 1 << 0 << 60;
}

void TestDateTime::invalidPartsRaise()
{
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, hour);
    QFETCH(int, second);
    QVERIFY_THROWS_EXCEPTION(EConvertError, EncodeDateTime({2014, month, day, hour, 0, second, 0}));
}

void TestDateTime::valuesOutsideTheCalendarRaise_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("after 9999-12-31") << 2958466.0;
    QTest::newRow("before 0001-01-01") << -693594.0;
    QTest::newRow("not a number") << std::nan("");
    QTest::newRow("infinite") << HUGE_VAL;
}

void TestDateTime::valuesOutsideTheCalendarRaise()
{
    QFETCH(double, value);
    QVERIFY_THROWS_EXCEPTION(EConvertError, DecodeDateTime(value));
}

void TestDateTime::differencesAndSteps()
{
    const TDateTime a = EncodeDateTime({2014, 3, 1, 23, 59, 59, 995});
    const TDateTime b = IncMilliseconds(a, 10);
    QCOMPARE(b, EncodeDateTime({2014, 3, 2, 0, 0, 0, 5}));
    // 0001-01-01 at noon decodes from -693593.5, so -693594 in the data above lies one day before
    // the range.
    const DateTimeParts first = DecodeDateTime(-693593.5);
    QCOMPARE(QList<int>({first.year, first.month, first.day, first.hour}), QList<int>({1, 1, 1, 12}));
    // The result is the same in both orders, so the difference is a distance rather than a signed
    // step.
    QCOMPARE(MillisecondsBetween(a, b), 10);
    QCOMPARE(MillisecondsBetween(b, a), 10);
    // 60999 ms gives 60 seconds: partial seconds are dropped, not rounded.
    QCOMPARE(SecondsBetween(a, IncMilliseconds(a, 60999)), 60);
    // Steps across day zero stay on one line.
    QCOMPARE(IncMilliseconds(0.0, -6 * 3600000), -1.75);
    // -1.25 (29 Dec 06:00) and 0.25 (30 Dec 06:00) are exactly one day apart, although subtracting
    // the doubles gives 1.5.
    QCOMPARE(MillisecondsBetween(-1.25, 0.25), 24 * 3600000);
    // A step beyond what 64 bits hold raises instead of wrapping around.
    QVERIFY_THROWS_EXCEPTION(EConvertError, IncMilliseconds(a, std::numeric_limits<qint64>::max()));
}

void TestDateTime::qDateTimeKeepsWallClock()
{
    // Only the date and the time fields are compared after the round trip, not the offset or time
    // spec.
    const QDateTime local(QDate(2014, 3, 9), QTime(2, 30, 15, 250), Qt::LocalTime);
    const TDateTime value = DateTimeFromQDateTime(local);
    const QDateTime back = QDateTimeFromDateTime(value);
    QCOMPARE(back.date(), local.date());
    QCOMPARE(back.time(), local.time());
}

void TestDateTime::text_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const TDateTime noon = EncodeDateTime({2014, 3, 5, 12, 7, 9, 0});
    const TDateTime midnight = EncodeDateTime({2014, 3, 5, 0, 0, 0, 0});
    QTest::newRow("german") << german << noon << u"05.03.14 12:07:09"_s;
    // At midnight the text omits the time, and parsing "05.03.14" must give back the same midnight
    // value.
    QTest::newRow("german midnight leaves the time out") << german << midnight << u"05.03.14"_s;
    QTest::newRow("chinese") << chinese << noon << u"2014/3/5 12:07:09"_s;
}

void TestDateTime::text()
{
    QFETCH(QLocale, locale);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(DateTimeToText(value, locale), text);
    // Parsing must reproduce the value exactly, so the rows use whole seconds, as the text carries
    // no milliseconds.
    QCOMPARE(TextToDateTime(text, locale), value);
}

void TestDateTime::unparsableTextRaises()
{
    QVERIFY_THROWS_EXCEPTION(EConvertError, TextToDateTime(u"tomorrow"_s, QLocale(QLocale::German)));
}

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestDateTime)
#include "tst_datetime.moc"
