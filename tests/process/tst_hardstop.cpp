// Hard stops of a placement run, in a process of its own: killed with SIGKILL after some orders,
// its log file holds exactly the whole lines of the orders it had accepted; a node that stops
// mid-run makes the remaining placements fail and the totals count both. Two programs on one log
// file: the second places nothing and says why, the first one's log stays whole.
#include "demoids.h"
#include "testnodeprocess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

class TestHardStop : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void killedRunKeepsWholeLinesOfAcceptedOrders();
    void nodeStoppedMidRunFailsTheRest();
    void secondProgramOnTheSameLogPlacesNothing();

private:
    QStringList driverArguments(int times) const;
    void startDriver(int times);
    // The log file's lines, each with its line end; a last line without one is kept as it is.
    QStringList logLines() const;
    int orderLines() const;

    std::unique_ptr<TestNodeProcess> m_node;
    QTemporaryDir m_logDir;
    QProcess m_driver;
};

void TestHardStop::init()
{
    TestNodeProcess::Options options;
    options.seed = u"demo"_s;
    m_node = std::make_unique<TestNodeProcess>(options);
    QVERIFY2(m_node->start(), qPrintable(m_node->errorString()));
    QFile::remove(QDir(m_logDir.path()).filePath(u"0.log"_s));
}

void TestHardStop::cleanup()
{
    if (m_driver.state() != QProcess::NotRunning) {
        m_driver.kill();
        m_driver.waitForFinished();
    }
    m_node.reset();
}

QStringList TestHardStop::driverArguments(int times) const
{
    return {m_logDir.path(), m_node->baseUrl(), QString::fromLatin1(demo::alicePhrase), QString::fromLatin1(demo::zgold),
            QString::number(times)};
}

void TestHardStop::startDriver(int times)
{
    m_driver.start(QString::fromUtf8(ZENTRAVO_PLACEMENT_DRIVER), driverArguments(times));
    QVERIFY(m_driver.waitForStarted());
}

QStringList TestHardStop::logLines() const
{
    QFile file(QDir(m_logDir.path()).filePath(u"0.log"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.mid(3);
    QStringList lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf("\r\n", start);
        const qsizetype stop = end < 0 ? bytes.size() : end + 2;
        lines << QString::fromUtf8(bytes.mid(start, stop - start));
        start = stop;
    }
    return lines;
}

int TestHardStop::orderLines() const
{
    static const QRegularExpression order(u"^\\d+ \\{"_s);
    return int(logLines().filter(order).size());
}

void TestHardStop::killedRunKeepsWholeLinesOfAcceptedOrders()
{
    constexpr int acceptedBeforeKill = 5;
    startDriver(1000);
    QTRY_VERIFY_WITH_TIMEOUT(orderLines() >= acceptedBeforeKill, 20000);
    ::kill(pid_t(m_driver.processId()), SIGKILL);
    QVERIFY(m_driver.waitForFinished());
    QCOMPARE(m_driver.exitStatus(), QProcess::CrashExit);

    // Every line whole, the orders numbered from 1 without a gap, each a reply of the node.
    const QStringList lines = logLines();
    QVERIFY(lines.size() >= acceptedBeforeKill);
    for (int i = 0; i < lines.size(); ++i) {
        QVERIFY2(lines[i].endsWith(u"\r\n"_s), qPrintable(lines[i]));
        const QRegularExpression whole(u"^%1 \\{\"transaction\":\"\\d+\"\\}\r\n$"_s.arg(i + 1));
        QVERIFY2(whole.match(lines[i]).hasMatch(), qPrintable(lines[i]));
    }
    // The node took these and perhaps the one in flight at the kill, never fewer.
    const int placed = int(m_node->recordedApiRequests(u"placeBidOrder"_s).size());
    QVERIFY2(placed == lines.size() || placed == lines.size() + 1,
             qPrintable(u"%1 placed, %2 logged"_s.arg(placed).arg(lines.size())));
}

void TestHardStop::nodeStoppedMidRunFailsTheRest()
{
    constexpr int times = 3000;
    startDriver(times);
    QTRY_VERIFY_WITH_TIMEOUT(orderLines() >= 3, 20000);
    m_node->stop();
    QVERIFY(m_driver.state() == QProcess::NotRunning || m_driver.waitForFinished(60000));
    QCOMPARE(m_driver.exitCode(), 0);

    const QStringList lines = logLines();
    const int accepted = orderLines();
    QVERIFY(accepted >= 3 && accepted < times);
    QCOMPARE(lines.size(), accepted + 1);
    QVERIFY2(lines.last().endsWith(u" %1 succeed trans %2 failed\r\n"_s.arg(accepted).arg(times - accepted)),
             qPrintable(lines.last()));
    QVERIFY(m_driver.readAllStandardOutput().contains(
        u"succeeded %1 failed %2"_s.arg(accepted).arg(times - accepted).toUtf8()));
}

void TestHardStop::secondProgramOnTheSameLogPlacesNothing()
{
    constexpr int times = 20;
    m_node->admin(u"/admin/fault?mode=delay&ms=100"_s); // each order of the first takes a while
    startDriver(times);
    // The first run holds the log before its first order reaches the node.
    QTRY_VERIFY_WITH_TIMEOUT(!m_node->recordedRequests().isEmpty(), 20000);
    QProcess second;
    second.start(QString::fromUtf8(ZENTRAVO_PLACEMENT_DRIVER), driverArguments(5));
    QVERIFY(second.waitForFinished(30000));
    QVERIFY(m_driver.state() != QProcess::NotRunning); // the second was over within the first's run
    QCOMPARE(second.exitCode(), 3);
    const QString error = QString::fromUtf8(second.readAllStandardError()).trimmed();
    QCOMPARE(error, u"The log file \"%1\" is in use by another running copy of this program: nothing is written "
                    u"to it and no order is placed. Choose another log number (a node profile in the settings) "
                    u"and try again."_s.arg(QDir(m_logDir.path()).filePath(u"0.log"_s)));
    QCOMPARE(QString::fromUtf8(second.readAllStandardOutput()).trimmed(),
             u"run stopped: "_s + error + u" (0 succeed, 0 failed)"_s);

    QVERIFY(m_driver.waitForFinished(60000));
    QCOMPARE(m_driver.exitCode(), 0);
    m_node->admin(u"/admin/fault?mode=none"_s);
    const QStringList lines = logLines();
    QCOMPARE(lines.size(), times + 1);
    for (int i = 0; i < times; ++i) {
        const QRegularExpression whole(u"^%1 \\{\"transaction\":\"\\d+\"\\}\r\n$"_s.arg(i + 1));
        QVERIFY2(whole.match(lines[i]).hasMatch(), qPrintable(lines[i]));
    }
    QVERIFY2(lines.last().endsWith(u" %1 succeed trans 0 failed\r\n"_s.arg(times)), qPrintable(lines.last()));
    QCOMPARE(m_node->recordedApiRequests(u"placeBidOrder"_s).size(), times);
}

QTEST_GUILESS_MAIN(TestHardStop)
#include "tst_hardstop.moc"
