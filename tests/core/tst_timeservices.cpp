// Network time: the Date header read from the simulated node, and its two conversions.
#include "app/dataNext.h"
#include "app/timeservices.h"
#include "node/error.h"

#include "testnodeprocess.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The expected column is a double, so NaN marks the rows that must throw. It is detected with
// std::isnan because NaN compares unequal even to itself.
const double kRaises = std::numeric_limits<double>::quiet_NaN();

// Builds the expected value from calendar fields with zero milliseconds.
TDateTime at(int year, int month, int day, int hour, int minute, int second)
{
    return EncodeDateTime({year, month, day, hour, minute, second, 0});
}

// "Sun, 06 Nov 1994 08:49:37 GMT", the HTTP date format.
bool isHttpDate(const QString &text)
{
    // The pattern is anchored at both ends, so any extra text before or after the date fails the
    // match.
    static const QRegularExpression format(u"^[A-Z][a-z]{2}, \\d\\d [A-Z][a-z]{2} \\d{4} \\d\\d:\\d\\d:\\d\\d GMT$"_s);
    return format.match(text).hasMatch();
}

} // namespace

// The conversion tests need no node. The network tests talk to m_node or to a node process they
// start themselves.
class TestTimeServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void gmtConversion_data();
    void gmtConversion();
    void unreadablePieceIsNamed_data();
    void unreadablePieceIsNamed();
    void beijingConversion_data();
    void beijingConversion();
    void unixToDateTime_data();
    void unixToDateTime();

    void netTimeIsTheDateHeaderOfAPost();
    void dataModuleReadsItsTimeSource();
    void errorStatusStillGivesTheHeader();
    void replyWithoutDateGivesEmptyTextAndTheConversionRaises();
    void refusedPortRaises();
    void silentServerRunsIntoTheReceiveTimeout();

private:
    // A single node process is shared by every network test and started once in initTestCase.
    // Tests that need a node configured otherwise, or a stopped one, create their own.
    TestNodeProcess m_node{{u"empty"_s, true, 0, true, {}, {}, {}}};
};

void TestTimeServices::initTestCase()
{
    // If the node cannot start, the node's own error text is shown as the failure message.
    QVERIFY2(m_node.start(), qPrintable(m_node.errorString()));
}

// Data module: split at comma, blank and colon; every piece read as written or an error.
void TestTimeServices::gmtConversion_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<double>("expected"); // kRaises: conversion error

    QTest::newRow("RFC 7231 example") << u"Tue, 15 Nov 1994 08:12:31 GMT"_s << at(1994, 11, 15, 8, 12, 31);
    QTest::newRow("lower-case month") << u"Tue, 15 nov 1994 08:12:31 GMT"_s << at(1994, 11, 15, 8, 12, 31);
    QTest::newRow("unknown month") << u"Tue, 15 Foo 1994 08:12:31 GMT"_s << kRaises;
    QTest::newRow("non-numeric hour") << u"Tue, 15 Nov 1994 xx:12:31 GMT"_s << kRaises;
    // The GMT conversion keeps a two-digit year as written, so "14" is year 14. The Beijing
    // variant below maps it into a century window instead.
    QTest::newRow("two-digit year taken as written") << u"Sat, 15 Nov 14 08:12:31 GMT"_s << at(14, 11, 15, 8, 12, 31);
    // The zone word is optional: the time is read as GMT whether or not "GMT" follows it.
    QTest::newRow("no zone word") << u"Tue, 15 Nov 1994 08:12:31"_s << at(1994, 11, 15, 8, 12, 31);
    // Impossible dates and times raise an error rather than rolling over, for example 31 April or
    // hour 24.
    QTest::newRow("day 31 of April") << u"Thu, 31 Apr 2014 08:12:31 GMT"_s << kRaises;
    QTest::newRow("hour 24") << u"Tue, 15 Nov 1994 24:00:00 GMT"_s << kRaises;
    // Years with more than four digits are refused.
    QTest::newRow("year beyond 9999") << u"Tue, 15 Nov 70000 08:12:31 GMT"_s << kRaises;
    QTest::newRow("empty header") << QString() << kRaises;
    // A header that stops after the year lacks the time pieces and raises an error.
    QTest::newRow("too few pieces") << u"Tue, 15 Nov 1994"_s << kRaises;
}

void TestTimeServices::gmtConversion()
{
    QFETCH(QString, header);
    QFETCH(double, expected);
    if (std::isnan(expected)) {
        QVERIFY_THROWS_EXCEPTION(EConvertError, GmtHeaderToDateTime(header));
        return;
    }
    // QCOMPARE on doubles compares them fuzzily, so the expected value must come from the same
    // at() encoding.
    QCOMPARE(GmtHeaderToDateTime(header), expected);
}

// A piece that cannot be read stops the conversion with a text that names it; none is taken from
// the local clock, whose zone would put the moment off by hours.
void TestTimeServices::unreadablePieceIsNamed_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("named");

    QTest::newRow("unknown month") << u"Tue, 15 Foo 1994 08:12:31 GMT"_s << u"its month 'Foo'"_s;
    QTest::newRow("day") << u"Tue, 1S Nov 1994 08:12:31 GMT"_s << u"its day '1S'"_s;
    QTest::newRow("year") << u"Tue, 15 Nov 199x 08:12:31 GMT"_s << u"its year '199x'"_s;
    QTest::newRow("hour") << u"Tue, 15 Nov 1994 xx:12:31 GMT"_s << u"its hour 'xx'"_s;
    QTest::newRow("minute") << u"Tue, 15 Nov 1994 08:1.5:31 GMT"_s << u"its minute '1.5'"_s;
    QTest::newRow("second") << u"Tue, 15 Nov 1994 08:12:3l GMT"_s << u"its second '3l'"_s;
    // The empty piece between the two colons is skipped, so 31 is taken as the minute and "GMT" as
    // the second.
    QTest::newRow("no minute: the zone word is the second") << u"Tue, 15 Nov 1994 08::31 GMT"_s
                                                             << u"its second 'GMT'"_s;
    // Without a weekday the pieces shift left by one, so "1994" sits where the month is read. The
    // month is named, not the day "Nov", so the month is checked first; the asctime row below
    // shows the same.
    QTest::newRow("no weekday") << u"15 Nov 1994 08:12:31 GMT"_s << u"its month '1994'"_s;
    QTest::newRow("asctime format") << u"Sun Nov  6 08:49:37 1994"_s << u"its month '6'"_s;
}

void TestTimeServices::unreadablePieceIsNamed()
{
    QFETCH(QString, header);
    QFETCH(QString, named);
    try {
        GmtHeaderToDateTime(header);
        QFAIL("no EConvertError");
    } catch (const EConvertError &e) {
        // The message quotes the whole header and then names the unreadable piece.
        QCOMPARE(e.message(), u"'%1' is not a Date header: %2 cannot be read"_s.arg(header, named));
    }
}

// Issue dialog's variant: year/month/day and the whole time of day, plus 8 hours.
void TestTimeServices::beijingConversion_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<double>("expected"); // kRaises: conversion error

    QTest::newRow("RFC 7231 example") << u"Tue, 15 Nov 1994 08:12:31 GMT"_s << at(1994, 11, 15, 16, 12, 31);
    // Adding 8 hours to 16:00 GMT carries the result into the next day.
    QTest::newRow("16:00 is the next day") << u"Tue, 15 Nov 1994 16:00:00 GMT"_s << at(1994, 11, 16, 0, 0, 0);
    // "NOV" in capitals is still read as November, so the month name is matched regardless of
    // case.
    QTest::newRow("lower-case month") << u"Tue, 15 NOV 1994 08:12:31 GMT"_s << at(1994, 11, 15, 16, 12, 31);
    QTest::newRow("two-digit year in the century window")
        << u"Sat, 15 Nov 14 08:12:31 GMT"_s
        << at(YearInCenturyWindow(14, QDate::currentDate().year()), 11, 15, 16, 12, 31);
    QTest::newRow("unknown month") << u"Tue, 15 Foo 1994 08:12:31 GMT"_s << kRaises;
    QTest::newRow("non-numeric hour") << u"Tue, 15 Nov 1994 xx:12:31 GMT"_s << kRaises;
    QTest::newRow("day 31 of April") << u"Thu, 31 Apr 2014 08:12:31 GMT"_s << kRaises;
    QTest::newRow("empty header") << QString() << kRaises;
}

void TestTimeServices::beijingConversion()
{
    QFETCH(QString, header);
    QFETCH(double, expected);
    if (std::isnan(expected)) {
        QVERIFY_THROWS_EXCEPTION(EConvertError, GmtHeaderToBeijingDateTime(header));
        return;
    }
    QCOMPARE(GmtHeaderToBeijingDateTime(header), expected);
}

void TestTimeServices::unixToDateTime_data()
{
    QTest::addColumn<qint32>("seconds");
    QTest::addColumn<double>("expected");

    QTest::newRow("0") << 0 << at(1970, 1, 1, 0, 0, 0);
    QTest::newRow("86400") << 86400 << at(1970, 1, 2, 0, 0, 0);
    // Negative seconds count back before 1970: -86400 is the start of 31 December 1969, and -1 is
    // its last second.
    QTest::newRow("-86400") << -86400 << at(1969, 12, 31, 0, 0, 0);
    QTest::newRow("-1") << -1 << at(1969, 12, 31, 23, 59, 59);
    QTest::newRow("1994 example") << 784887151 << at(1994, 11, 15, 8, 12, 31);
}

void TestTimeServices::unixToDateTime()
{
    QFETCH(qint32, seconds);
    QFETCH(double, expected);
    // The values are compared as whole milliseconds, which pins the result exactly instead of
    // relying on a fuzzy comparison of doubles.
    QCOMPARE(DateTimeToMilliseconds(UnixToDateTime(seconds)), DateTimeToMilliseconds(expected));
}

void TestTimeServices::netTimeIsTheDateHeaderOfAPost()
{
    // The record is cleared first, so it holds only the one request made below.
    m_node.clearRecord();
    const QString header = GetNetTime(m_node.baseUrl() + u"/nxt?requestType=getTime"_s);

    QVERIFY2(isHttpDate(header), qPrintable(header));
    // The header must be a real timestamp: the moment it gives must lie within 3 seconds of the
    // local UTC clock.
    const qint64 skew = MillisecondsBetween(GmtHeaderToDateTime(header),
                                            DateTimeFromQDateTime(QDateTime::currentDateTimeUtc()));
    QVERIFY2(skew < 3000, qPrintable(header));
    const QList<QJsonObject> record = m_node.recordedRequests();
    QCOMPARE(record.size(), 1);
    // GetNetTime sends a POST with an empty body and uses only the reply's Date header.
    QCOMPARE(record[0].value(u"method"_s).toString(), u"POST"_s);
    QCOMPARE(record[0].value(u"body"_s).toString(), QString());
}

void TestTimeServices::dataModuleReadsItsTimeSource()
{
    TDataNxt data(QDir::tempPath());
    // The data module's default time source is an http URL. It is then pointed at the simulated
    // node so the test needs no outside network.
    QVERIFY(data.TimeSourceURL.startsWith(u"http://"_s));
    data.TimeSourceURL = m_node.baseUrl();
    const QString header = data.GetNetTime(data.TimeSourceURL);
    const qint64 skew = MillisecondsBetween(data.GMT2BjDateTime(header),
                                            DateTimeFromQDateTime(QDateTime::currentDateTimeUtc()));
    QVERIFY2(skew < 3000, qPrintable(header));
}

void TestTimeServices::errorStatusStillGivesTheHeader()
{
    // The node answers any other path with 404, and with its Date header all the same.
    const QString header = GetNetTime(m_node.baseUrl() + u"/no-such-page"_s);
    QVERIFY2(isHttpDate(header), qPrintable(header));
}

void TestTimeServices::replyWithoutDateGivesEmptyTextAndTheConversionRaises()
{
    TestNodeProcess plain; // no --date-header: a real node sends none
    QVERIFY2(plain.start(), qPrintable(plain.errorString()));
    // A reply without a Date header gives an empty text and no exception; the conversion is what
    // raises.
    const QString header = GetNetTime(plain.baseUrl());
    QCOMPARE(header, QString());
    QVERIFY_THROWS_EXCEPTION(EConvertError, GmtHeaderToDateTime(header));
}

void TestTimeServices::refusedPortRaises()
{
    // The node is started and then stopped, so its URL names a port where nothing listens any
    // more.
    TestNodeProcess stopped;
    QVERIFY2(stopped.start(), qPrintable(stopped.errorString()));
    const QString url = stopped.baseUrl();
    stopped.stop();
    QElapsedTimer timer;
    timer.start();
    QVERIFY_THROWS_EXCEPTION(EHttpError, GetNetTime(url));
    // A refused connection must fail fast, well inside 10 seconds, not by running into a timeout.
    QVERIFY(timer.elapsed() < 10000);
}

void TestTimeServices::silentServerRunsIntoTheReceiveTimeout()
{
    // The node delays its next reply by 3000 ms, once, which is longer than both durations passed
    // to GetNetTime below.
    m_node.admin(u"/admin/fault?mode=delay&ms=3000&count=1"_s);
    try {
        GetNetTime(m_node.baseUrl() + u"/nxt?requestType=getTime"_s, {1000ms, 300ms});
        QFAIL("no EHttpError");
    } catch (const EHttpError &e) {
        QVERIFY2(e.message().contains(u"timed out"_s), qPrintable(e.message()));
    }
    // The delay mode is switched off again so that the later tests on the shared node get prompt
    // replies.
    m_node.admin(u"/admin/fault?mode=none"_s);
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, unlike the APPLESS main of the other tests.
QTEST_GUILESS_MAIN(TestTimeServices)
#include "tst_timeservices.moc"
