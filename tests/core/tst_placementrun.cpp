// The placement run against the simulated node, through the node client's routines: what reached
// the node (its record), what went to the log file and to the journal.
#include "app/dataNext.h"
#include "app/placementrun.h"
#include "node/error.h"
#include "node/nxtthread.h"

#include "cannedserver.h"
#include "demoids.h"
#include "steppedclock.h"
#include "filefaults.h"
#include "testnodeprocess.h"

#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

TDateTime local(int hour, int minute, int second)
{
    return EncodeDateTime({2026, 3, 14, hour, minute, second, 0});
}

// The dialog as a run sees it: the order kind and what happens when control goes to the window.
class RunHost final : public PlacementRunHost
{
public:
    void HandOver() override
    {
        ++handOvers;
        if (onHandOver)
            onHandOver();
    }
    bool AskChecked() override { return askPattern.isEmpty() || askPattern[(handOvers - 1) % askPattern.size()]; }
    void AddJournalLine(const QString &line) override { journal << line; }
    void ShowStep(const QString &text) override { steps << text; }
    bool StopRequested() override { return stopFromHandOver > 0 && handOvers >= stopFromHandOver; }

    QList<bool> askPattern; // empty: always ask
    std::function<void()> onHandOver;
    int handOvers = 0;
    int stopFromHandOver = 0; // the Stop press has come by this hand-over; 0: never
    QStringList journal;
    QStringList steps;
};

} // namespace

Q_DECLARE_METATYPE(PlacementCounts)

class TestPlacementRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void priceLadder_data();
    void priceLadder();
    void nodeErrorReplyCountsAsFailed();
    void orderKindIsReadBeforeEachPlacement();
    void cutOff_data();
    void cutOff();
    void fieldThatIsNoNumberStopsBeforeAnyPlacement();
    void runAskedForDuringARunIsRefused();
    void noSecretPhraseSendsNothing();
    void replyWithoutTransactionCountsAsFailed_data();
    void replyWithoutTransactionCountsAsFailed();
    void loggedReplyIsOneMaskedLine_data();
    void loggedReplyIsOneMaskedLine();
    void logThatCannotBeWrittenStopsTheRun();
    void logThatCannotBeOpenedPlacesNothing_data();
    void logThatCannotBeOpenedPlacesNothing();
    void stopEndsTheRunAfterTheOrderInFlight_data();
    void stopEndsTheRunAfterTheOrderInFlight();
    void runSummary_data();
    void runSummary();

    void timedRunTakesItsPreparedFirstOrder();
    void runAtOnceCallsAPreparedOrderBack();
    void runAtOnceIsRefusedOnceTheFirstOrderIsOut();
    void preparationDeclinedSendsNothing_data();
    void preparationDeclinedSendsNothing();

private:
    std::optional<PlacementCounts> run(const PlacementFieldTexts &fields, const QString &asset = QString::fromLatin1(demo::zgold));
    QStringList logLines() const;
    QList<int> recordedPrices() const;

    // Points the run at a loopback server that answers every order with body (status 200).
    void answerWith(const QByteArray &body);
    // Prepares a timed run of asks for ZGOLD from price 9, times as given, its first order due a
    // second after clock's time now; returns that moment.
    std::chrono::nanoseconds prepareTimed(PlacementRunner &runner, SteppedClock &clock, const QString &times);

    TestNodeProcess m_node{{u"demo"_s, false, 0, true, {}, {}, {}}};
    std::unique_ptr<CannedServer> m_canned;
    std::unique_ptr<QTemporaryDir> m_logDir;
    std::unique_ptr<TDataNxt> m_data;
    RunHost m_host;
    std::function<TDateTime()> m_localNow;
};

void TestPlacementRun::initTestCase()
{
    QVERIFY2(m_node.start(), qPrintable(m_node.errorString()));
}

void TestPlacementRun::init()
{
    m_logDir = std::make_unique<QTemporaryDir>();
    m_data = std::make_unique<TDataNxt>(m_logDir->path());
    m_data->NxtNode = m_node.baseUrl();
    m_data->Account = QString::fromLatin1(demo::alice);
    m_data->SecretPhrase = QString::fromLatin1(demo::alicePhrase);
    SetSecretPhraseSource([data = m_data.get()] { return data->SecretPhrase; });
    m_host = RunHost();
    m_localNow = [] { return local(12, 0, 0); };
    m_node.clearRecord();
}

void TestPlacementRun::cleanup()
{
    SetSecretPhraseSource({});
    m_node.admin(u"/admin/fault?mode=none"_s);
    m_canned.reset();
}

void TestPlacementRun::answerWith(const QByteArray &body)
{
    if (!m_canned)
        m_canned = std::make_unique<CannedServer>();
    QVERIFY(m_canned->isListening());
    m_canned->setReply(200, body.toStdString());
    m_data->NxtNode = m_canned->baseUrl();
}

std::optional<PlacementCounts> TestPlacementRun::run(const PlacementFieldTexts &fields, const QString &asset)
{
    PlacementRunner runner(*m_data, NxtThreadRoutines(), [this] { return m_localNow(); });
    return runner.Run(fields, asset, m_host);
}

QStringList TestPlacementRun::logLines() const
{
    QFile file(QDir(m_logDir->path()).filePath(u"0.log"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringList lines = QString::fromUtf8(bytes).split(u"\r\n"_s);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QList<int> TestPlacementRun::recordedPrices() const
{
    QList<int> prices;
    for (const QJsonObject &request : m_node.recordedRequests())
        prices << request.value(u"params"_s).toObject().value(u"price"_s).toString().toInt();
    return prices;
}

void TestPlacementRun::priceLadder_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("times");
    QTest::addColumn<QList<int>>("prices");
    QTest::addColumn<int>("failed"); // the node refuses price 0
    QTest::addColumn<QStringList>("journal");

    QTest::newRow("price 9, times 3") << u"9"_s << u"3"_s << QList<int>{9, 10, 1} << 0
                                      << QStringList{u"succeed=2 failed 0"_s};
    QTest::newRow("price 0, times 12") << u"0"_s << u"12"_s << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1} << 1
                                       << QStringList{u"1 failed: Incorrect \"price\""_s, u"succeed=10 failed 1"_s};
    QTest::newRow("price above 10 used once") << u"15"_s << u"2"_s << QList<int>{15, 1} << 0
                                              << QStringList{u"succeed=1 failed 0"_s};
    QTest::newRow("times 0") << u"9"_s << u"0"_s << QList<int>{} << 0 << QStringList{};
    QTest::newRow("times negative") << u"9"_s << u"-4"_s << QList<int>{} << 0 << QStringList{};
}

void TestPlacementRun::priceLadder()
{
    QFETCH(QString, price);
    QFETCH(QString, times);
    QFETCH(QList<int>, prices);
    QFETCH(int, failed);
    QFETCH(QStringList, journal);

    const std::optional<PlacementCounts> counts = run({u"1"_s, u"1"_s, price, u"1440"_s, times});
    QVERIFY(counts);
    QCOMPARE(counts->succeeded, prices.size() - failed);
    QCOMPARE(counts->failed, failed);
    QCOMPARE(recordedPrices(), prices);
    QCOMPARE(m_host.journal, journal);
    QCOMPARE(m_host.handOvers, prices.size());

    const QList<QJsonObject> record = m_node.recordedRequests();
    const QStringList lines = logLines();
    QCOMPARE(lines.size(), prices.size() - failed + 1);
    for (qsizetype i = 0; i < record.size(); ++i) {
        const QJsonObject params = record[i].value(u"params"_s).toObject();
        QCOMPARE(params.value(u"requestType"_s).toString(), u"placeAskOrder"_s);
        QCOMPARE(params.value(u"asset"_s).toString(), QString::fromLatin1(demo::zgold));
        QCOMPARE(params.value(u"quantity"_s).toString(), u"1"_s);
        QCOMPARE(params.value(u"deadline"_s).toString(), u"1440"_s);
        if (i >= failed) // an accepted order: its number and the node's reply
            QVERIFY2(lines[i - failed].startsWith(QString::number(i + 1) + u" {\"transaction\":"_s),
                     qPrintable(lines[i - failed]));
    }
    QCOMPARE(lines.last(), DateTimeToText(local(12, 0, 0)) + u' ' + QString::number(prices.size() - failed)
                               + u" succeed trans "_s + QString::number(failed) + u" failed"_s);
    for (const QString &line : lines + m_host.journal)
        QVERIFY(!line.contains(u"zentravo demo"_s) && !line.contains(u"secretPhrase"_s));
}

void TestPlacementRun::nodeErrorReplyCountsAsFailed()
{
    // The node knows no asset 1: each order gets an error reply. The second gets a refused
    // connection instead.
    m_host.onHandOver = [this] {
        if (m_host.handOvers == 2)
            m_node.admin(u"/admin/fault?mode=close&count=1"_s);
    };
    const std::optional<PlacementCounts> counts = run({u"1"_s, u"1"_s, u"5"_s, u"1440"_s, u"3"_s}, u"1"_s);
    QVERIFY(counts);
    QCOMPARE(counts->succeeded, 0);
    QCOMPARE(counts->failed, 3);
    QCOMPARE(m_node.recordedRequests().size(), 3);
    QCOMPARE(logLines(), QStringList{DateTimeToText(local(12, 0, 0)) + u" 0 succeed trans 3 failed"_s});
    QVERIFY2(NodeLastError().contains(u"errorCode"_s), qPrintable(NodeLastError()));
    QCOMPARE(counts->firstFailedNo, 1);
    QCOMPARE(counts->firstFailureReason, u"Not enough funds"_s);
    // Each failure says why in the journal: the node's description, or the request's failure.
    QCOMPARE(m_host.journal, (QStringList{u"1 failed: Not enough funds"_s,
                                          u"2 failed: EHttpError Empty reply from server"_s,
                                          u"3 failed: Not enough funds"_s}));
}

void TestPlacementRun::orderKindIsReadBeforeEachPlacement()
{
    m_host.askPattern = {true, false, true};
    const std::optional<PlacementCounts> counts = run({u"1"_s, u"1"_s, u"2"_s, u"1440"_s, u"3"_s});
    QVERIFY(counts);
    QStringList kinds;
    for (const QJsonObject &request : m_node.recordedRequests())
        kinds << request.value(u"params"_s).toObject().value(u"requestType"_s).toString();
    QCOMPARE(kinds, (QStringList{u"placeAskOrder"_s, u"placeBidOrder"_s, u"placeAskOrder"_s}));
    QCOMPARE(counts->succeeded, 3);
}

// The local clock is read once for the cut-off, then after each placement.
void TestPlacementRun::cutOff_data()
{
    QTest::addColumn<QList<double>>("clock"); // successive readings; the last one repeats
    QTest::addColumn<int>("placed");

    QTest::newRow("begun after 18:30") << QList<double>{local(18, 31, 0)} << 1;
    QTest::newRow("passes 18:30 after the third")
        << QList<double>{local(18, 29, 58), local(18, 29, 59), local(18, 30, 0), local(18, 30, 1)} << 3;
    QTest::newRow("18:30 itself is not later") << QList<double>{local(18, 30, 0)} << 4;
}

void TestPlacementRun::cutOff()
{
    QFETCH(QList<double>, clock);
    QFETCH(int, placed);
    auto readings = std::make_shared<QList<double>>(clock);
    m_localNow = [readings] { return readings->size() > 1 ? readings->takeFirst() : readings->first(); };

    const std::optional<PlacementCounts> counts = run({u"1"_s, u"1"_s, u"2"_s, u"1440"_s, u"4"_s});
    QVERIFY(counts);
    QCOMPARE(m_node.recordedRequests().size(), placed);
    QCOMPARE(counts->cutOff, placed < 4);
    const QStringList lines = logLines();
    QCOMPARE(lines.size(), placed < 4 ? placed : placed + 1); // no summary after a cut-off
    if (placed == 4)
        QVERIFY(lines.last().endsWith(u" 4 succeed trans 0 failed"_s));
}

void TestPlacementRun::fieldThatIsNoNumberStopsBeforeAnyPlacement()
{
    // Quantity is read first: its error is the one shown.
    try {
        run({u"1q"_s, u"fee"_s, u"2"_s, u"1440"_s, u"3"_s});
        QFAIL("no EConvertError");
    } catch (const EConvertError &e) {
        QVERIFY2(e.message().contains(u"'1q'"_s), qPrintable(e.message()));
    }
    QVERIFY_THROWS_EXCEPTION(EConvertError, run({u"1"_s, u"1"_s, u"2"_s, u"1440"_s, u"3.5"_s}));
    QCOMPARE(m_node.recordedRequests().size(), 0);
    QCOMPARE(m_host.handOvers, 0);
    QVERIFY(!QFile::exists(QDir(m_logDir->path()).filePath(u"0.log"_s)));
}

// A run asked for while the first hands control to the window (an OK press, a timed fire) is
// refused; the first run's numbers and counts stay its own.
void TestPlacementRun::runAskedForDuringARunIsRefused()
{
    PlacementRunner runner(*m_data, NxtThreadRoutines(), [this] { return m_localNow(); });
    std::optional<PlacementCounts> inner{PlacementCounts{}};
    m_host.onHandOver = [&] {
        if (m_host.handOvers == 2)
            inner = runner.Run({u"1"_s, u"1"_s, u"7"_s, u"1440"_s, u"5"_s}, QString::fromLatin1(demo::zgold), m_host);
    };
    const std::optional<PlacementCounts> outer =
        runner.Run({u"1"_s, u"1"_s, u"2"_s, u"1440"_s, u"3"_s}, QString::fromLatin1(demo::zgold), m_host);

    QVERIFY(!inner);
    QVERIFY(outer);
    QCOMPARE(outer->succeeded, 3);
    QCOMPARE(m_host.journal, QStringList{RefusedRunLine()});
    QCOMPARE(recordedPrices(), (QList<int>{2, 3, 4}));
    const QStringList lines = logLines();
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].startsWith(u"1 "_s) && lines[1].startsWith(u"2 "_s) && lines[2].startsWith(u"3 "_s));
    QVERIFY(lines[3].endsWith(u" 3 succeed trans 0 failed"_s));
    QVERIFY(!runner.Running());
}

void TestPlacementRun::noSecretPhraseSendsNothing()
{
    m_data->SecretPhrase.clear();
    const std::optional<PlacementCounts> counts = run({u"1"_s, u"1"_s, u"2"_s, u"1440"_s, u"2"_s});
    QVERIFY(counts);
    QCOMPARE(counts->failed, 2);
    QCOMPARE(m_node.recordedRequests().size(), 0);
    QCOMPARE(logLines(), QStringList{DateTimeToText(local(12, 0, 0)) + u" 0 succeed trans 2 failed"_s});
    const QString notSent = u"No secret phrase is set: the order was not sent"_s;
    QCOMPARE(m_host.journal, (QStringList{u"1 failed: "_s + notSent, u"2 failed: "_s + notSent}));
}

// Every reply but an object with the new transaction's id is a failed order: no numbered line,
// counted among the failed, and one journal line that says what was wrong.
void TestPlacementRun::replyWithoutTransactionCountsAsFailed_data()
{
    QTest::addColumn<QString>("fault");      // the simulated node's fault for the order, or
    QTest::addColumn<QByteArray>("canned");  // a reply it never gives
    QTest::addColumn<QString>("journal");    // the journal line, or its start when it ends in "…"

    const QString noTransaction = u"1 failed: The node's reply holds no transaction: "_s;
    QTest::newRow("HTML page") << u"nonjson"_s << QByteArray()
                               << u"1 failed: The node's reply is not JSON: "
                                  u"<html><body>Service temporarily unavailable</body></html>"_s;
    QTest::newRow("HTTP 500") << u"http500"_s << QByteArray() << u"1 failed: EHttpError HTTP/1.1 500 Internal Server Error"_s;
    QTest::newRow("array") << u"array"_s << QByteArray()
                           << u"1 failed: The node's reply is not a JSON object: [1,2,3]"_s;
    QTest::newRow("error code alone") << u"marker"_s << QByteArray() << noTransaction + u"{\"errorCode\":4}"_s;
    QTest::newRow("empty body") << u"empty"_s << QByteArray() << u"1 failed: The node's reply is empty"_s;
    QTest::newRow("whole error reply") << u"refuse"_s << QByteArray() << u"1 failed: Not allowed"_s;
    QTest::newRow("wrong types") << u"types"_s << QByteArray() << noTransaction + u"{\"assetIds\":7,…"_s;
    QTest::newRow("10 MiB object") << u"huge"_s << QByteArray()
                                   << noTransaction + u"{\"padding\":\""_s + QString(188, u'x')
                                          + u"… (10485560 more characters)"_s;
    QTest::newRow("empty object") << QString() << QByteArray("{}") << noTransaction + u"{}"_s;
    QTest::newRow("an error of another form") << QString() << QByteArray(R"({"error":"Not enough funds"})")
                                              << noTransaction + u"{\"error\":\"Not enough funds\"}"_s;
    QTest::newRow("error reply with blanks") << QString()
                                             << QByteArray(R"({"errorCode" : 6, "errorDescription" : "Not enough funds"})")
                                             << u"1 failed: Not enough funds"_s;
    QTest::newRow("empty transaction id") << QString() << QByteArray(R"({"transaction":""})")
                                          << noTransaction + u"{\"transaction\":\"\"}"_s;
    QTest::newRow("transaction and an error code") << QString() << QByteArray(R"({"transaction":"5","errorCode":5})")
                                                   << noTransaction + u"{\"transaction\":\"5\",\"errorCode\":5}"_s;
    QTest::newRow("reply naming the phrase")
        << QString() << QByteArray(R"({"error":"bad phrase zentravo demo alice","echo":"secretPhrase=zentravo+demo+alice"})")
        << noTransaction + u"{\"error\":\"bad phrase ***\",\"echo\":\"secretPhrase=***\"}"_s;
}

void TestPlacementRun::replyWithoutTransactionCountsAsFailed()
{
    QFETCH(QString, fault);
    QFETCH(QByteArray, canned);
    QFETCH(QString, journal);
    if (fault.isEmpty())
        answerWith(canned);
    else
        m_node.admin(u"/admin/fault?count=1&mode="_s + fault);

    const std::optional<PlacementCounts> counts = run({u"1"_s, u"1"_s, u"5"_s, u"1440"_s, u"1"_s});
    QVERIFY(counts);
    QCOMPARE(counts->succeeded, 0);
    QCOMPARE(counts->failed, 1);
    QCOMPARE(logLines(), QStringList{DateTimeToText(local(12, 0, 0)) + u" 0 succeed trans 1 failed"_s});
    QCOMPARE(m_host.journal.size(), 1);
    if (journal.endsWith(u'…'))
        QVERIFY2(m_host.journal[0].startsWith(journal.chopped(1)), qPrintable(m_host.journal[0]));
    else
        QCOMPARE(m_host.journal[0], journal);
    QVERIFY(m_host.journal[0].size() <= 350);
    if (fault.isEmpty())
        QCOMPARE(m_canned->requests().size(), 1);
    else
        QCOMPARE(m_node.recordedRequests().size(), 1);
}

// An accepted order's reply goes to the log as one line: a reply that echoes the request or
// carries the phrase has it masked, line breaks of its own are written as \r \n, and a reply of
// a megabyte is cut after 4096 characters.
void TestPlacementRun::loggedReplyIsOneMaskedLine_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("line");

    QTest::newRow("echo of the request") << QByteArray(
        R"({"transaction":"9","echo":"/nxt?requestType=placeAskOrder&secretPhrase=zentravo+demo+alice&asset=1",)"
        R"("phrase":"zentravo demo alice","escaped":"zentravo demo alice"})")
                                         << u"1 {\"transaction\":\"9\",\"echo\":\"/nxt?requestType=placeAskOrder"
                                            u"&secretPhrase=***&asset=1\",\"phrase\":\"***\",\"escaped\":\"***\"}"_s;
    QTest::newRow("a forged summary line") << QByteArray("{\"transaction\":\"9\",\r\n\"x\":\"1 succeed trans 0 failed\"}")
                                           << u"1 {\"transaction\":\"9\",\\r\\n\"x\":\"1 succeed trans 0 failed\"}"_s;
    const QByteArray head = R"({"transaction":"9","padding":")";
    const QByteArray flood = head + QByteArray(1024 * 1024, 'x') + "\"}";
    QTest::newRow("a megabyte") << flood
                                << u"1 "_s + QString::fromLatin1(flood.left(kLoggedReplyLimit))
                                       + u"… (%1 more characters)"_s.arg(flood.size() - kLoggedReplyLimit);
}

void TestPlacementRun::loggedReplyIsOneMaskedLine()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, line);
    answerWith(reply);
    const std::optional<PlacementCounts> counts = run({u"1"_s, u"1"_s, u"5"_s, u"1440"_s, u"1"_s});
    QVERIFY(counts);
    QCOMPARE(counts->succeeded, 1);
    QCOMPARE(logLines(), (QStringList{line, DateTimeToText(local(12, 0, 0)) + u" 1 succeed trans 0 failed"_s}));
}

// The log stops taking lines before the 9th of 40 orders (a limit on the file's size, so part of
// the line fits): the 9th order, accepted by the node, goes to the journal with its number and
// reply, the journal says why the run stopped and its counts, no further order is placed, and the
// error goes on once. The log keeps 8 whole lines; the next run's first line starts on its own.
void TestPlacementRun::logThatCannotBeWrittenStopsTheRun()
{
    std::unique_ptr<FileSizeLimit> limit;
    const QString path = QDir(m_logDir->path()).filePath(u"0.log"_s);
    m_host.onHandOver = [&] {
        if (m_host.handOvers == 9)
            limit = std::make_unique<FileSizeLimit>(QFileInfo(path).size() + 5);
    };
    QString error;
    try {
        run({u"1"_s, u"1"_s, u"2"_s, u"1440"_s, u"40"_s});
        QFAIL("no EFileError");
    } catch (const EFileError &e) {
        error = e.message();
    }
    QVERIFY(limit && limit->isSet());
    limit.reset();
    QCOMPARE(error, u"Cannot write to the log file \"%1\": File too large"_s.arg(path));
    QCOMPARE(m_node.recordedRequests().size(), 9);
    QCOMPARE(m_host.handOvers, 9);
    QCOMPARE(m_host.journal.size(), 2);
    QVERIFY2(QRegularExpression(u"^not logged: 9 \\{\"transaction\":\"\\d+\"\\}$"_s).match(m_host.journal[0]).hasMatch(),
             qPrintable(m_host.journal[0]));
    QCOMPARE(m_host.journal[1], u"run stopped: "_s + error + u" (9 succeed, 0 failed)"_s);
    QStringList lines = logLines();
    QCOMPARE(lines.size(), 8);
    for (int i = 0; i < 8; ++i)
        QVERIFY2(lines[i].startsWith(QString::number(i + 1) + u" {\"transaction\":"_s) && lines[i].endsWith(u"\"}"_s),
                 qPrintable(lines[i]));

    m_host = RunHost();
    QVERIFY(run({u"1"_s, u"1"_s, u"2"_s, u"1440"_s, u"1"_s}));
    lines = logLines();
    QCOMPARE(lines.size(), 10);
    QVERIFY2(lines[8].startsWith(u"1 {\"transaction\":"_s), qPrintable(lines[8]));
    QVERIFY(lines[9].endsWith(u" 1 succeed trans 0 failed"_s));
}

void TestPlacementRun::logThatCannotBeOpenedPlacesNothing_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("error"); // %1: the log file's path
    QTest::newRow("read-only folder") << u"read-only"_s
                                      << u"Cannot create the log file \"%1\": Read-only file system"_s;
    QTest::newRow("a folder of that name") << u"folder"_s << u"Cannot create the log file \"%1\": Is a directory"_s;
    QTest::newRow("held by another program")
        << u"held"_s
        << u"The log file \"%1\" is in use by another running copy of this program: nothing is written to it and "
           u"no order is placed. Choose another log number (a node profile in the settings) and try again."_s;
}

// A run that could not log an accepted order places none: it says why and sends nothing.
void TestPlacementRun::logThatCannotBeOpenedPlacesNothing()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, error);
    std::unique_ptr<TinyFilesystem> readOnly;
    std::unique_ptr<TDataNxt> holder;
    QString dir = m_logDir->path();
    if (obstacle == u"read-only"_s) {
        readOnly = std::make_unique<TinyFilesystem>(4096, TinyFilesystem::Access::ReadOnly);
        if (!readOnly->isMounted())
            QSKIP(qPrintable(readOnly->errorString()));
        dir = readOnly->path();
        m_data = std::make_unique<TDataNxt>(dir);
        m_data->NxtNode = m_node.baseUrl();
        m_data->Account = QString::fromLatin1(demo::alice);
        m_data->SecretPhrase = QString::fromLatin1(demo::alicePhrase);
    } else if (obstacle == u"folder"_s) {
        QVERIFY(QDir(dir).mkdir(u"0.log"_s));
    } else {
        holder = std::make_unique<TDataNxt>(dir);
        holder->InsLog(u"1 {\"transaction\":\"1\"}"_s);
    }
    const QString path = QDir(dir).filePath(u"0.log"_s);

    QString raised;
    try {
        run({u"1"_s, u"1"_s, u"2"_s, u"1440"_s, u"3"_s});
        QFAIL("no EFileError");
    } catch (const EFileError &e) {
        raised = e.message();
    }
    QCOMPARE(raised, error.arg(path));
    QCOMPARE(m_host.journal, QStringList{u"run stopped: "_s + raised + u" (0 succeed, 0 failed)"_s});
    QCOMPARE(m_node.recordedRequests().size(), 0);
    QCOMPARE(m_host.handOvers, 0);
    if (holder)
        QCOMPARE(logLines(), QStringList{u"1 {\"transaction\":\"1\"}"_s});
}

std::chrono::nanoseconds TestPlacementRun::prepareTimed(PlacementRunner &runner, SteppedClock &clock,
                                                       const QString &times)
{
    const std::chrono::nanoseconds moment = clock.now() + 1s;
    const bool prepared = runner.PrepareTimed({u"1"_s, u"1"_s, u"9"_s, u"1440"_s, times},
                                              QString::fromLatin1(demo::zgold), m_host, {moment, false, clock.clocks()});
    [&] {
        QVERIFY(prepared);
        QTRY_VERIFY(clock.sleeping()); // connected, held for the moment
    }();
    return moment;
}

// The first order is prepared a second before its moment with the fields and the kind as they
// are then, and goes out when the clock reaches the moment; the run at the moment, given other
// fields, takes that order as its first and goes on from its price; the log and the journal are
// as for a run at once.
void TestPlacementRun::timedRunTakesItsPreparedFirstOrder()
{
    SteppedClock clock;
    PlacementRunner runner(*m_data, NxtThreadRoutines(), [this] { return m_localNow(); });
    const std::chrono::nanoseconds moment = prepareTimed(runner, clock, u"3"_s);
    QVERIFY(m_node.recordedRequests().isEmpty());
    QVERIFY(QFile::exists(QDir(m_logDir->path()).filePath(u"0.log"_s))); // claimed before the first order

    m_host.askPattern = {false}; // a bid, were the kind read now
    m_host.onHandOver = [&] { clock.moveTo(moment); };
    const std::optional<PlacementCounts> counts =
        runner.Run({u"1"_s, u"1"_s, u"2"_s, u"1440"_s, u"1"_s}, QString::fromLatin1(demo::zgold), m_host, RunKind::Timed);
    QVERIFY(counts);
    QCOMPARE(counts->succeeded, 3);
    QCOMPARE(recordedPrices(), (QList<int>{9, 10, 1}));
    QStringList kinds;
    for (const QJsonObject &request : m_node.recordedRequests())
        kinds << request.value(u"params"_s).toObject().value(u"requestType"_s).toString();
    QCOMPARE(kinds, (QStringList{u"placeAskOrder"_s, u"placeBidOrder"_s, u"placeBidOrder"_s}));
    QCOMPARE(m_host.journal, QStringList{u"succeed=2 failed 0"_s});
    const QStringList lines = logLines();
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[0].startsWith(u"1 {\"transaction\":"_s), qPrintable(lines[0]));
    QVERIFY(lines[3].endsWith(u" 3 succeed trans 0 failed"_s));
    QVERIFY(runner.LastFiring() && runner.LastFiring()->sent && !runner.LastFiring()->newConnection);
    QCOMPARE(runner.LastFiring()->sentAt, moment);
    QVERIFY(runner.GiveUpTimed()); // nothing left of it
}

// OK pressed in the second before the moment: the prepared order is called back and the run at
// once places its own; the moment then sends nothing.
void TestPlacementRun::runAtOnceCallsAPreparedOrderBack()
{
    SteppedClock clock;
    PlacementRunner runner(*m_data, NxtThreadRoutines(), [this] { return m_localNow(); });
    const std::chrono::nanoseconds moment = prepareTimed(runner, clock, u"3"_s);
    const std::optional<PlacementCounts> counts =
        runner.Run({u"1"_s, u"1"_s, u"5"_s, u"1440"_s, u"1"_s}, QString::fromLatin1(demo::zgold), m_host);
    QVERIFY(counts);
    QCOMPARE(recordedPrices(), QList<int>{5});
    clock.moveTo(moment);
    QTRY_VERIFY(!clock.sleeping());
    QTest::qWait(50);
    QCOMPARE(recordedPrices(), QList<int>{5});
    QVERIFY(!runner.LastFiring());
}

// The first order has gone out before the firing tick: OK is refused, as during a run; the timed
// run then takes the order.
void TestPlacementRun::runAtOnceIsRefusedOnceTheFirstOrderIsOut()
{
    SteppedClock clock(true);
    PlacementRunner runner(*m_data, NxtThreadRoutines(), [this] { return m_localNow(); });
    QVERIFY(runner.PrepareTimed({u"1"_s, u"1"_s, u"9"_s, u"1440"_s, u"1"_s}, QString::fromLatin1(demo::zgold), m_host,
                                {clock.now(), false, clock.clocks()}));
    QTRY_COMPARE(m_node.recordedRequests().size(), 1);
    QVERIFY(!runner.Run({u"1"_s, u"1"_s, u"5"_s, u"1440"_s, u"1"_s}, QString::fromLatin1(demo::zgold), m_host));
    QCOMPARE(m_host.journal, QStringList{RefusedRunLine()});
    QVERIFY(!runner.GiveUpTimed());

    const std::optional<PlacementCounts> counts =
        runner.Run({}, QString::fromLatin1(demo::zgold), m_host, RunKind::Timed);
    QVERIFY(counts);
    QCOMPARE(counts->succeeded, 1);
    QCOMPARE(recordedPrices(), QList<int>{9});
    QCOMPARE(logLines().size(), 2);
}

// Whatever would stop the run before its first order, or leave it unsent, prepares nothing: the
// run at the moment goes as it would have, and says why there.
void TestPlacementRun::preparationDeclinedSendsNothing_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("times");
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("quantity not a whole number") << u"1q"_s << u"3"_s << QString();
    QTest::newRow("times 0") << u"1"_s << u"0"_s << QString();
    QTest::newRow("no secret phrase") << u"1"_s << u"3"_s << u"no phrase"_s;
    QTest::newRow("log held by another program") << u"1"_s << u"3"_s << u"log held"_s;
    QTest::newRow("a run under way") << u"1"_s << u"3"_s << u"running"_s;
}

void TestPlacementRun::preparationDeclinedSendsNothing()
{
    QFETCH(QString, quantity);
    QFETCH(QString, times);
    QFETCH(QString, obstacle);
    SteppedClock clock(true);
    PlacementRunner runner(*m_data, NxtThreadRoutines(), [this] { return m_localNow(); });
    TDataNxt other(m_logDir->path());
    if (obstacle == u"no phrase"_s)
        m_data->SecretPhrase.clear();
    if (obstacle == u"log held"_s)
        other.InsLog(u"held"_s);
    const auto prepare = [&] {
        return runner.PrepareTimed({quantity, u"1"_s, u"9"_s, u"1440"_s, times}, QString::fromLatin1(demo::zgold),
                                   m_host, {clock.now(), false, clock.clocks()});
    };
    bool prepared = true;
    if (obstacle == u"running"_s) {
        m_host.onHandOver = [&] { prepared = prepare(); };
        runner.Run({u"1"_s, u"1"_s, u"5"_s, u"1440"_s, u"1"_s}, QString::fromLatin1(demo::zgold), m_host);
        m_node.clearRecord();
    } else {
        prepared = prepare();
    }
    QVERIFY(!prepared);
    QTest::qWait(50);
    QVERIFY(m_node.recordedRequests().isEmpty());
    QVERIFY(runner.GiveUpTimed());
}

void TestPlacementRun::stopEndsTheRunAfterTheOrderInFlight_data()
{
    QTest::addColumn<int>("stopFromHandOver");
    QTest::addColumn<int>("placed");
    QTest::newRow("before the first order") << 1 << 0;
    QTest::newRow("while order 2 waits") << 3 << 2;
    QTest::newRow("while the last order waits") << 6 << 5; // nothing is left to stop
}

// The Stop press comes while an order waits on the node; the run sees it when control comes
// back from the window: that order is counted and logged, no further order is sent, the journal
// says where the run stopped and the log gets the summary of what was placed.
void TestPlacementRun::stopEndsTheRunAfterTheOrderInFlight()
{
    QFETCH(int, stopFromHandOver);
    QFETCH(int, placed);
    m_host.stopFromHandOver = stopFromHandOver;
    const std::optional<PlacementCounts> counts = run({u"1"_s, u"1"_s, u"2"_s, u"1440"_s, u"5"_s});
    QVERIFY(counts);
    const bool stopped = placed < 5;
    QCOMPARE(counts->stopped, stopped);
    QCOMPARE(counts->succeeded, placed);
    QCOMPARE(m_node.recordedRequests().size(), placed);
    QStringList steps;
    for (int order = 1; order <= placed; ++order)
        steps << u"Placing order %1 of 5"_s.arg(order);
    QCOMPARE(m_host.steps, steps);
    QCOMPARE(m_host.journal, stopped ? QStringList{u"stopped after %1 of 5"_s.arg(placed)} : QStringList{});
    const QStringList lines = logLines();
    QCOMPARE(lines.size(), placed + 1);
    for (int i = 0; i < placed; ++i)
        QVERIFY2(lines[i].startsWith(QString::number(i + 1) + u" {\"transaction\":"_s), qPrintable(lines[i]));
    QCOMPARE(lines.last(), DateTimeToText(local(12, 0, 0)) + u" %1 succeed trans 0 failed"_s.arg(placed));
    const QString summary = u"%1 succeed trans 0 failed"_s.arg(placed);
    QCOMPARE(RunSummaryText(*counts), stopped ? summary + u", stopped after %1 of 5"_s.arg(placed) : summary);
}

void TestPlacementRun::runSummary_data()
{
    QTest::addColumn<PlacementCounts>("counts");
    QTest::addColumn<QString>("summary");
    const auto counts = [](qint32 succeeded, qint32 failed, qint32 times) {
        PlacementCounts c;
        c.succeeded = succeeded;
        c.failed = failed;
        c.times = times;
        return c;
    };
    QTest::newRow("all placed") << counts(12, 0, 12) << u"12 succeed trans 0 failed"_s;
    PlacementCounts failures = counts(12, 3, 15);
    failures.firstFailedNo = 4;
    failures.firstFailureReason = u"Not enough funds"_s;
    const QString firstFailure = u"; first failure, order 4: Not enough funds"_s;
    QTest::newRow("first failure") << failures << u"12 succeed trans 3 failed"_s + firstFailure;
    failures.stopped = true;
    failures.times = 300;
    QTest::newRow("stopped with failures")
        << failures << u"12 succeed trans 3 failed, stopped after 15 of 300"_s + firstFailure;
    PlacementCounts noReason = counts(0, 1, 2);
    noReason.cutOff = true;
    noReason.firstFailedNo = 1;
    QTest::newRow("cut off, failure without a reason")
        << noReason
        << u"0 succeed trans 1 failed, ended at 18:30 after 1 of 2; first failure, order 1: no reason given"_s;
}

void TestPlacementRun::runSummary()
{
    QFETCH(PlacementCounts, counts);
    QFETCH(QString, summary);
    QCOMPARE(RunSummaryText(counts), summary);
}

QTEST_GUILESS_MAIN(TestPlacementRun)
#include "tst_placementrun.moc"
