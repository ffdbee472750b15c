#include "app/precisenettime.h"
#include "node/error.h"
#include "node/httpclient.h"
#include "testnodeprocess.h"

#include <QtTest>

#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A time server on simulated time: its clock runs offsetUs ahead of the local monotonic clock, a
// request takes roundTripUs, and the server reads its clock at a random point of the round trip.
struct SimulatedTimeServer
{
    qint64 offsetUs = 0;
    qint64 roundTripUs = 400;
    qint64 utcMinusMonotonicUs = 1'700'000'000'000'000; // the local wall clock, kept exact here
    bool dateTicks = true;
    bool sendsDate = true;
    qint64 nowUs = 5'000'000;
    int requests = 0;
    int hangFrom = 0;   // from this request on, no reply: the request raises at its deadline
    int refuseFrom = 0; // from this request on, the connection is refused at once
    std::vector<std::optional<qint64>> deadlines; // each request's, as the reader gave it
    std::mt19937_64 random{42};

    static QString HttpDate(qint64 secondsSinceEpoch)
    {
        const QDateTime time = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::UTC);
        return QLocale::c().toString(time, u"ddd, dd MMM yyyy HH:mm:ss"_s) + u" GMT"_s;
    }

    NetTimeProbeEnvironment Environment()
    {
        NetTimeProbeEnvironment environment;
        environment.monotonicUs = [this] { return nowUs; };
        environment.utcUs = [this] { return nowUs + utcMinusMonotonicUs; };
        environment.waitUntil = [this](qint64 until) { nowUs = std::max(nowUs, until); };
        environment.fetchDate = [this](std::optional<qint64> untilUs) {
            ++requests;
            deadlines.push_back(untilUs);
            if (refuseFrom > 0 && requests >= refuseFrom)
                throw EHttpError(u"Couldn't connect to server"_s);
            if (hangFrom > 0 && requests >= hangFrom) {
                nowUs = untilUs.value_or(nowUs + 90'000'000);
                throw EHttpError(u"Timed out"_s);
            }
            const qint64 serverReadsAt = nowUs + qint64(random() % quint64(roundTripUs + 1));
            nowUs += roundTripUs;
            if (!sendsDate)
                return QString();
            const qint64 serverUs = (dateTicks ? serverReadsAt : 5'000'000) + utcMinusMonotonicUs + offsetUs;
            return HttpDate(serverUs / 1'000'000);
        };
        return environment;
    }
};

} // namespace

class TestPreciseNetTime : public QObject
{
    Q_OBJECT

private slots:
    void findsTheOffsetWithinItsUncertainty_data();
    void findsTheOffsetWithinItsUncertainty();
    void eachRequestIsToldAsItIsSent();
    void serverWithoutDateGivesUp();
    void dateThatDoesNotTickGivesUp();
    void slowSourceEndsAtTheLimit_data();
    void slowSourceEndsAtTheLimit();
    void failureBeforeTheLimitStillRaises();
    void httpDates_data();
    void httpDates();
    void readsTheSimulatedNodesClock_data();
    void readsTheSimulatedNodesClock();
    void nodeWithoutDateHeaderGivesUp();
    void slowNodeEndsAtTheLimit();
    void precisionKeptWhileTheCallerRepaints();
};

void TestPreciseNetTime::findsTheOffsetWithinItsUncertainty_data()
{
    QTest::addColumn<qint64>("offsetMs");
    QTest::addColumn<qint64>("roundTripUs");
    for (const qint64 offset : {0, 1, 499, 500, 999, -1, -250, -1500, 3'600'123})
        QTest::addRow("offset %lld ms", offset) << offset << qint64(400);
    QTest::newRow("slow link, 30 ms round trip") << qint64(777) << qint64(30'000);
}

void TestPreciseNetTime::findsTheOffsetWithinItsUncertainty()
{
    QFETCH(qint64, offsetMs);
    QFETCH(qint64, roundTripUs);
    SimulatedTimeServer server;
    server.offsetUs = offsetMs * 1000 + 321; // off the millisecond grid on purpose
    server.roundTripUs = roundTripUs;

    const PreciseNetTime reading = ReadPreciseNetTime(server.Environment());

    QVERIFY(server.requests <= kPreciseNetTimeMaxRequests);
    QCOMPARE(reading.requests, server.requests);
    QVERIFY2(qAbs(reading.offsetMs - offsetMs) <= reading.uncertaintyMs + 1,
             qPrintable(u"offset %1 ± %2 ms"_s.arg(reading.offsetMs).arg(reading.uncertaintyMs)));
    QVERIFY(reading.uncertaintyMs <= 1 + roundTripUs / 1000);
    const qint64 trueServerUs = server.nowUs + server.utcMinusMonotonicUs + server.offsetUs;
    QVERIFY(qAbs(reading.serverUtcUs - trueServerUs) <= reading.uncertaintyMs * 1000);
}

// The status line's request number: told once per request, just before it goes out, after any
// pause that times it.
void TestPreciseNetTime::eachRequestIsToldAsItIsSent()
{
    SimulatedTimeServer server;
    NetTimeProbeEnvironment environment = server.Environment();
    QList<std::pair<int, int>> told; // (number told, requests the server had by then)
    qint64 lastWaitEndUs = 0;
    const auto wait = environment.waitUntil;
    environment.waitUntil = [&](qint64 until) {
        wait(until);
        lastWaitEndUs = server.nowUs;
    };
    environment.requestStarting = [&](int request) {
        told.append({request, server.requests});
        if (request > 1)
            QCOMPARE(server.nowUs, lastWaitEndUs);
    };
    const PreciseNetTime reading = ReadPreciseNetTime(environment);
    QCOMPARE(told.size(), reading.requests);
    for (int i = 0; i < told.size(); ++i)
        QCOMPARE(told[i], std::make_pair(i + 1, i));
}

void TestPreciseNetTime::serverWithoutDateGivesUp()
{
    SimulatedTimeServer server;
    server.sendsDate = false;
    try {
        ReadPreciseNetTime(server.Environment());
        QFAIL("a reading without a Date header succeeded");
    } catch (const Exception &error) {
        QCOMPARE(error.message(), u"The time server's reply has no Date header"_s);
    }
    QCOMPARE(server.requests, 1);
}

void TestPreciseNetTime::dateThatDoesNotTickGivesUp()
{
    SimulatedTimeServer server;
    server.dateTicks = false;
    try {
        ReadPreciseNetTime(server.Environment());
        QFAIL("a frozen Date gave a reading");
    } catch (const Exception &error) {
        QVERIFY2(error.message().contains(u"does not tick"_s), qPrintable(error.message()));
    }
    QVERIFY(server.requests <= kPreciseNetTimeMaxRequests);
}

void TestPreciseNetTime::slowSourceEndsAtTheLimit_data()
{
    QTest::addColumn<qint64>("roundTripUs");
    QTest::addColumn<int>("hangFrom");
    QTest::addColumn<int>("requests");
    QTest::addColumn<qint64>("endsAtUs"); // after the start, at the latest
    // The second reply could not come before the limit, so the request is not sent.
    QTest::newRow("10 s a reply") << qint64(10'000'000) << 0 << 1 << qint64(10'000'000);
    // The first request is a single reading: it has no deadline of the reading's.
    QTest::newRow("20 s a reply") << qint64(20'000'000) << 0 << 1 << qint64(20'000'000);
    QTest::newRow("4 s a reply") << qint64(4'000'000) << 0 << 3 << qint64(15'000'000);
    // A request under way at the limit is given up there; the two replies before it count.
    QTest::newRow("no reply from the third request") << qint64(400) << 3 << 2 << qint64(15'000'000);
}

void TestPreciseNetTime::slowSourceEndsAtTheLimit()
{
    QFETCH(qint64, roundTripUs);
    QFETCH(int, hangFrom);
    QFETCH(int, requests);
    QFETCH(qint64, endsAtUs);
    SimulatedTimeServer server;
    server.offsetUs = 123'456;
    server.roundTripUs = roundTripUs;
    server.hangFrom = hangFrom;
    const qint64 startUs = server.nowUs;

    const PreciseNetTime reading = ReadPreciseNetTime(server.Environment());

    QVERIFY(reading.limitReached);
    QCOMPARE(reading.requests, requests);
    QVERIFY2(server.nowUs - startUs <= endsAtUs, qPrintable(QString::number(server.nowUs - startUs)));
    QCOMPARE(server.deadlines.front(), std::nullopt);
    for (size_t i = 1; i < server.deadlines.size(); ++i)
        QCOMPARE(server.deadlines[i], std::optional<qint64>(startUs + kPreciseNetTimeLimit.count() * 1000));
    // Wider than a full reading, but true.
    QVERIFY2(qAbs(reading.offsetMs - 123) <= reading.uncertaintyMs + 1,
             qPrintable(u"offset %1 ± %2 ms"_s.arg(reading.offsetMs).arg(reading.uncertaintyMs)));
    QCOMPARE(reading.endMonotonicUs, server.nowUs);
}

void TestPreciseNetTime::failureBeforeTheLimitStillRaises()
{
    SimulatedTimeServer server;
    server.refuseFrom = 3;
    QVERIFY_THROWS_EXCEPTION(EHttpError, ReadPreciseNetTime(server.Environment()));
    QCOMPARE(server.requests, 3);
}

void TestPreciseNetTime::httpDates_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<qint64>("seconds"); // -1: not a date
    QTest::newRow("RFC 7231") << u"Sun, 06 Nov 1994 08:49:37 GMT"_s << qint64(784111777);
    QTest::newRow("epoch") << u"Thu, 01 Jan 1970 00:00:00 GMT"_s << qint64(0);
    QTest::newRow("lower-case month") << u"Tue, 15 nov 1994 08:12:31 GMT"_s << qint64(784887151);
    QTest::newRow("empty") << QString() << qint64(-1);
    QTest::newRow("unknown month") << u"Tue, 15 Foo 1994 08:12:31 GMT"_s << qint64(-1);
    QTest::newRow("31 April") << u"Thu, 31 Apr 2014 08:12:31 GMT"_s << qint64(-1);
    QTest::newRow("hour 24") << u"Tue, 15 Nov 1994 24:00:00 GMT"_s << qint64(-1);
    QTest::newRow("year 9999") << u"Fri, 31 Dec 9999 23:59:59 GMT"_s << qint64(253402300799);
    QTest::newRow("year of ten digits") << u"Sun, 06 Nov 1199999999 08:49:37 GMT"_s << qint64(-1);
    QTest::newRow("year 0") << u"Sun, 06 Nov 0 08:49:37 GMT"_s << qint64(-1);
    QTest::newRow("too few pieces") << u"Tue, 15 Nov 1994"_s << qint64(-1);
}

void TestPreciseNetTime::httpDates()
{
    QFETCH(QString, date);
    QFETCH(qint64, seconds);
    const std::optional<qint64> parsed = ParseHttpDateSeconds(date);
    QCOMPARE(parsed.value_or(-1), seconds);
}

void TestPreciseNetTime::readsTheSimulatedNodesClock_data()
{
    QTest::addColumn<int>("offsetMs");
    for (const int offset : {0, 1, 499, 500, 999, -1, -700})
        QTest::addRow("node clock %+d ms", offset) << offset;
}

// Over loopback the node's clock is the machine's plus its offset, so the true offset is known.
void TestPreciseNetTime::readsTheSimulatedNodesClock()
{
    QFETCH(int, offsetMs);
    TestNodeProcess::Options options;
    options.dateHeader = true;
    options.record = false;
    options.extraArguments = {u"--clock-offset-ms"_s, QString::number(offsetMs)};
    TestNodeProcess node(options);
    QVERIFY2(node.start(), qPrintable(node.errorString()));

    const PreciseNetTime reading = ReadPreciseNetTime(node.baseUrl() + u"/"_s);

    QVERIFY(reading.requests <= kPreciseNetTimeMaxRequests);
    QVERIFY2(qAbs(reading.offsetMs - offsetMs) <= reading.uncertaintyMs + 1,
             qPrintable(u"offset %1 ± %2 ms"_s.arg(reading.offsetMs).arg(reading.uncertaintyMs)));
    QVERIFY2(reading.uncertaintyMs <= 10, qPrintable(u"uncertainty %1 ms"_s.arg(reading.uncertaintyMs)));
}

void TestPreciseNetTime::nodeWithoutDateHeaderGivesUp()
{
    TestNodeProcess node;
    QVERIFY2(node.start(), qPrintable(node.errorString()));
    try {
        ReadPreciseNetTime(node.baseUrl() + u"/"_s);
        QFAIL("a node without a Date header gave a reading");
    } catch (const Exception &error) {
        QCOMPARE(error.message(), u"The time server's reply has no Date header"_s);
    }
}

// A time source that holds each reply back: the reading stops at its limit (here 2 s) with what
// the replies so far tell, rather than at a dozen times the wait.
void TestPreciseNetTime::slowNodeEndsAtTheLimit()
{
    TestNodeProcess::Options options;
    options.dateHeader = true;
    options.record = false;
    options.extraArguments = {u"--clock-offset-ms"_s, u"-321"_s};
    TestNodeProcess node(options);
    QVERIFY2(node.start(), qPrintable(node.errorString()));
    node.admin(u"/admin/fault?mode=delay&ms=700"_s); // the API path is the time source here

    const PreciseNetTime reading = ReadPreciseNetTime(node.baseUrl() + u"/nxt"_s, {}, {}, 2000ms);

    QVERIFY(reading.limitReached);
    QVERIFY2(reading.requests >= 1 && reading.requests <= 2, qPrintable(QString::number(reading.requests)));
    QVERIFY2(qAbs(reading.offsetMs + 321) <= reading.uncertaintyMs + 1,
             qPrintable(u"offset %1 ± %2 ms"_s.arg(reading.offsetMs).arg(reading.uncertaintyMs)));
}

// The caller's wait runs the while-waiting hook, here one that takes 40 ms as a big window's
// repaint might; the reading's requests go on elsewhere, so its precision does not suffer.
void TestPreciseNetTime::precisionKeptWhileTheCallerRepaints()
{
    TestNodeProcess::Options options;
    options.dateHeader = true;
    options.record = false;
    options.extraArguments = {u"--clock-offset-ms"_s, u"456"_s};
    TestNodeProcess node(options);
    QVERIFY2(node.start(), qPrintable(node.errorString()));
    int hookRuns = 0;
    SetWhileWaiting([&hookRuns] {
        ++hookRuns;
        std::this_thread::sleep_for(40ms);
    });
    const auto noHook = qScopeGuard([] { SetWhileWaiting({}); });

    const PreciseNetTime reading = ReadPreciseNetTime(node.baseUrl() + u"/"_s);

    QVERIFY2(qAbs(reading.offsetMs - 456) <= reading.uncertaintyMs + 1,
             qPrintable(u"offset %1 ± %2 ms"_s.arg(reading.offsetMs).arg(reading.uncertaintyMs)));
    QVERIFY2(reading.uncertaintyMs <= 10, qPrintable(u"uncertainty %1 ms"_s.arg(reading.uncertaintyMs)));
    // At least one run a second: the reading takes a second or more a request.
    QVERIFY2(hookRuns >= reading.requests, qPrintable(u"%1 hook runs"_s.arg(hookRuns)));
}

QTEST_GUILESS_MAIN(TestPreciseNetTime)
#include "tst_precisenettime.moc"
