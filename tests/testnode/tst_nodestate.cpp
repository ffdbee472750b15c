/*
 * Starts whole node processes to check state and process behaviour. It compares two nodes built
 * from the demo seed, inspects the empty seed's genesis state, and runs seeds and command lines
 * that must stop the start with a given exit code and message. It also covers a taken port,
 * bulk-built state, timed blocks, concurrent clients and stopping on a signal. Each test starts
 * its own nodes, either through TestNodeProcess or, where a failed start is expected, directly
 * with QProcess, so no state carries over between tests.
 */
#include "tst_nodestate.h"

#include "demoids.h"
#include "httpprobe.h"
#include "testnodeprocess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

#include <signal.h>

namespace {

// Yields an empty object when the text is not a JSON object.
QJsonObject objectOf(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// A missing member gives an empty array, which makes size checks fail instead of crashing.
QJsonArray arrayOf(const QByteArray &json, const char *member)
{
    return objectOf(json).value(QString::fromLatin1(member)).toArray();
}

} // namespace

void NodeStateTest::demoSeedIsStable()
{
    TestNodeProcess::Options options;
    options.seed = QStringLiteral("demo");
    TestNodeProcess first(options);
    TestNodeProcess second(options);
    QVERIFY2(first.start(), qPrintable(first.errorString()));
    QVERIFY2(second.start(), qPrintable(second.errorString()));
    // Replies are compared byte for byte, so the demo seed must build identical ids and order on
    // every start. The block id is the one emptySeedHasOneFundedAccount shows as the genesis
    // block.
    for (const char *query : {"requestType=getAssetIds", "requestType=getBlock&block=2680262203532249785",
                              "requestType=getAccountTransactionIds&account=6571360898596077400&timestamp=0"})
        QCOMPARE(first.api(QString::fromLatin1(query)), second.api(QString::fromLatin1(query)));
    // getState also tells the time, which may differ between the two.
    const QJsonObject state = objectOf(first.api(QStringLiteral("requestType=getState")));
    QCOMPARE(state.value(QStringLiteral("lastBlock")), objectOf(second.api(QStringLiteral("requestType=getState"))).value(QStringLiteral("lastBlock")));
    // These are the demo seed's own contents: 4 trades, 12 assets and 3 peers.
    QCOMPARE(state.value(QStringLiteral("numberOfTrades")).toInt(), 4);
    const QJsonArray assets = arrayOf(first.api(QStringLiteral("requestType=getAssetIds")), "assetIds");
    QCOMPARE(assets.size(), 12);
    QVERIFY(assets.contains(QString::fromLatin1(demo::zgold)));
    QVERIFY(first.api(QStringLiteral("requestType=getAsset&asset=%1").arg(QString::fromLatin1(demo::zgold)))
                .contains(R"("name":"ZGOLD")"));
    for (const char *account : {demo::alice, demo::bob, demo::carol, demo::dave}) {
        const QJsonObject holder = objectOf(first.api(QStringLiteral("requestType=getAccount&account=%1").arg(QString::fromLatin1(account))));
        QVERIFY(holder.value(QStringLiteral("balance")).toDouble() > 0);
        QVERIFY(!holder.value(QStringLiteral("assetBalances")).toArray().isEmpty());
    }
    QCOMPARE(arrayOf(first.api(QStringLiteral("requestType=getPeers")), "peers").size(), 3);
}

void NodeStateTest::emptySeedHasOneFundedAccount()
{
    TestNodeProcess node;
    QVERIFY2(node.start(), qPrintable(node.errorString()));
    QCOMPARE(node.api(QStringLiteral("requestType=getAssetIds")), QByteArray(R"({"assetIds":[]})"));
    // On the empty seed, this is the one funded account; nothing is reserved, so all three figures
    // are equal.
    QCOMPARE(node.api(QStringLiteral("requestType=getBalance&account=11814019019209567058")),
             QByteArray(R"({"unconfirmedBalance":1000000000,"balance":1000000000,"effectiveBalance":1000000000})"));
    const QJsonObject state = objectOf(node.api(QStringLiteral("requestType=getState")));
    QCOMPARE(state.value(QStringLiteral("numberOfBlocks")).toInt(), 1);
    QCOMPARE(state.value(QStringLiteral("lastBlock")).toString(), QStringLiteral("2680262203532249785"));
    QCOMPARE(state.value(QStringLiteral("totalEffectiveBalance")).toDouble(), 100000000000.0);
    const QJsonObject genesis = objectOf(node.api(QStringLiteral("requestType=getBlock&block=2680262203532249785")));
    QCOMPARE(genesis.value(QStringLiteral("height")).toInt(), 0);
    // The genesis block is marked by height 0 and version -1 and has no neighbours; the node
    // forged nothing after it.
    QCOMPARE(genesis.value(QStringLiteral("version")).toInt(), -1);
    QVERIFY(!genesis.contains(QStringLiteral("previousBlock")));
    QVERIFY(!genesis.contains(QStringLiteral("nextBlock")));
}

void NodeStateTest::badSeedStopsTheStart_data()
{
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("not JSON") << QByteArray("{accounts") << QByteArray("parse");
    QTest::newRow("refused request")
        << QByteArray(R"({"accounts":[{"name":"a","secretPhrase":"p","balance":10}],)"
                      R"("blocks":[[{"requestType":"issueAsset","as":"a","name":"Poor","quantity":1,"fee":1000}]]})")
        << QByteArray("Not enough funds");
    QTest::newRow("unknown reference")
        << QByteArray(R"({"blocks":[[{"requestType":"getAsset","asset":"@nothing"}]]})") << QByteArray("@nothing");
}

void NodeStateTest::badSeedStopsTheStart()
{
    QFETCH(QByteArray, seed);
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("seed.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(seed);
    file.close();
    QProcess node;
    // Started directly, because TestNodeProcess::start is expected to succeed; port 0 avoids any
    // clash.
    node.start(QStringLiteral(ZENTRAVO_TESTNODE_PATH),
               {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"), file.fileName()});
    QVERIFY(node.waitForFinished(15000));
    QCOMPARE(node.exitStatus(), QProcess::NormalExit);
    // A non-zero code on a normal exit, with nothing on standard output, not even a listening
    // line, shows the start was stopped.
    QVERIFY(node.exitCode() != 0);
    QVERIFY(node.readAllStandardOutput().isEmpty());
    const QByteArray error = node.readAllStandardError();
    QVERIFY2(error.contains(message), error.constData());
}

void NodeStateTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output"); // expected in standard output (exit 0) or standard error
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << QByteArray("--clock-offset-ms MS");
    QTest::newRow("offset not a number") << QStringList{QStringLiteral("--clock-offset-ms"), QStringLiteral("1.5")}
                                         << 2 << QByteArray("--clock-offset-ms takes milliseconds");
    // 31622400001 ms is one more than 366 days in milliseconds.
    QTest::newRow("offset above a year")
        << QStringList{QStringLiteral("--clock-offset-ms"), QStringLiteral("31622400001")} << 2
        << QByteArray("--clock-offset-ms takes milliseconds");
    QTest::newRow("offset without value") << QStringList{QStringLiteral("--clock-offset-ms")} << 2
                                          << QByteArray("--clock-offset-ms needs a value");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--clock")} << 2
                                    << QByteArray("unknown option --clock");
    QTest::newRow("certificate without key") << QStringList{QStringLiteral("--tls-cert"), QStringLiteral("node.pem")}
                                             << 2 << QByteArray("--tls-cert and --tls-key go together");
    // Usage errors exit with 2, while a certificate that cannot be loaded exits with 1.
    QTest::newRow("certificate that cannot be loaded")
        << QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--tls-cert"),
                       QStringLiteral("/nonexistent/node.pem"), QStringLiteral("--tls-key"),
                       QStringLiteral("/nonexistent/node.key")}
        << 1 << QByteArray("cannot load the TLS certificate /nonexistent/node.pem");
}

void NodeStateTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);
    QProcess node;
    node.start(QStringLiteral(ZENTRAVO_TESTNODE_PATH), arguments);
    QVERIFY(node.waitForFinished(15000));
    QCOMPARE(node.exitStatus(), QProcess::NormalExit);
    QCOMPARE(node.exitCode(), exitCode);
    // Help goes to standard output; every failure message goes to standard error.
    const QByteArray text = exitCode == 0 ? node.readAllStandardOutput() : node.readAllStandardError();
    QVERIFY2(text.contains(output), text.constData());
}

// A second node on a port the first listens on must not share it (each would answer part of the
// connections from a chain of its own): it stops with exit code 1 and the first keeps answering.
void NodeStateTest::takenPortStopsTheStart()
{
    TestNodeProcess first;
    QVERIFY2(first.start(), qPrintable(first.errorString()));
    QProcess second;
    second.start(QStringLiteral(ZENTRAVO_TESTNODE_PATH), {QStringLiteral("--port"), QString::number(first.port())});
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitCode(), 1);
    const QByteArray refusal = "cannot listen on 127.0.0.1:" + QByteArray::number(first.port());
    QVERIFY(second.readAllStandardError().contains(refusal));
    // The first node still answers after the refused second one.
    QVERIFY(first.api(QStringLiteral("requestType=getTime")).startsWith("{\"time\":"));
}

void NodeStateTest::bulkMakesLargeState()
{
    TestNodeProcess node;
    QVERIFY2(node.start(), qPrintable(node.errorString()));
    const QString account = QStringLiteral("10322776092501614478");
    // Asks the node to build 1000 assets, 500 ask orders on one further asset, and 400
    // transactions for the given account.
    const QJsonObject made = objectOf(node.admin(
        QStringLiteral("/admin/bulk?assets=1000&orders=500&transactions=400&account=%1").arg(account)));
    QCOMPARE(made.value(QStringLiteral("account")).toString(), account);
    const QString orderAsset = made.value(QStringLiteral("orderAsset")).toString();
    QVERIFY(!orderAsset.isEmpty());

    // The 1000 bulk assets plus the order asset give 1001.
    QCOMPARE(arrayOf(node.api(QStringLiteral("requestType=getAssetIds")), "assetIds").size(), 1001);
    const QJsonArray asks = arrayOf(node.api(QStringLiteral("requestType=getAskOrderIds&asset=") + orderAsset), "askOrderIds");
    QCOMPARE(asks.size(), 500);
    const QJsonObject cheapest = objectOf(node.api(QStringLiteral("requestType=getAskOrder&order=") + asks.first().toString()));
    const QJsonObject dearest = objectOf(node.api(QStringLiteral("requestType=getAskOrder&order=") + asks.last().toString()));
    // The asks come cheapest first, with prices running from 100 to 599, one for each of the 500
    // orders.
    QCOMPARE(cheapest.value(QStringLiteral("price")).toInt(), 100);
    QCOMPARE(dearest.value(QStringLiteral("price")).toInt(), 599);
    const QJsonArray payments = arrayOf(
        node.api(QStringLiteral("requestType=getAccountTransactionIds&account=%1&timestamp=0").arg(account)), "transactionIds");
    QCOMPARE(payments.size(), 400);
    QCOMPARE(node.api(QStringLiteral("requestType=getBalance&account=") + account),
             QByteArray(R"({"unconfirmedBalance":40000,"balance":40000,"effectiveBalance":40000})"));
    // A negative count is answered with usage text instead of state.
    QCOMPARE(node.admin(QStringLiteral("/admin/bulk?assets=-1")).contains("usage"), true);
}

void NodeStateTest::timedBlocksConfirmLater()
{
    TestNodeProcess::Options options;
    // Blocks come on a 300 ms timer, not one per submitted transaction, so confirmation arrives
    // later.
    options.blockIntervalMs = 300;
    TestNodeProcess node(options);
    QVERIFY2(node.start(), qPrintable(node.errorString()));
    const QString id = objectOf(node.api(QStringLiteral(
                                    "requestType=issueAsset&secretPhrase=zentravo+test+account&name=Later&quantity=5&fee=1000")))
                           .value(QStringLiteral("transaction"))
                           .toString();
    QVERIFY(!id.isEmpty());
    const QString lookup = QStringLiteral("requestType=getTransaction&transaction=") + id;
    // Until a block takes it the transaction waits in the pool and the asset is unknown;
    // a block may come at any moment, so only what holds in either case is checked here.
    const QJsonObject early = objectOf(node.api(lookup));
    if (!early.contains(QStringLiteral("confirmations"))) {
        QVERIFY(!early.contains(QStringLiteral("block")));
        QVERIFY(early.value(QStringLiteral("attachment")).toObject().contains(QStringLiteral("name")));
    }
    // Waits up to 20 s for two blocks to include and then confirm the transaction.
    QTRY_VERIFY_WITH_TIMEOUT(objectOf(node.api(lookup)).value(QStringLiteral("confirmations")).toInt() >= 2, 20000);
    QVERIFY(node.api(QStringLiteral("requestType=getAsset&asset=") + id).contains("\"name\":\"Later\""));
    // Once the transaction is confirmed, the pool of unconfirmed transactions is empty.
    QCOMPARE(node.api(QStringLiteral("requestType=getUnconfirmedTransactionIds")),
             QByteArray(R"({"unconfirmedTransactionIds":[]})"));
}

void NodeStateTest::concurrentClientsAreServed()
{
    TestNodeProcess::Options options;
    options.seed = QStringLiteral("demo");
    TestNodeProcess node(options);
    QVERIFY2(node.start(), qPrintable(node.errorString()));
    const QString reads = node.baseUrl() + QStringLiteral("/nxt?requestType=getAsset&asset=") + QString::fromLatin1(demo::zgold);
    const QString writes = node.baseUrl()
                           + QStringLiteral("/nxt?requestType=placeBidOrder&secretPhrase=zentravo+demo+bob&asset=%1&quantity=1&fee=1&deadline=1440&price=")
                                 .arg(QString::fromLatin1(demo::zcopper));
    // Incremented from all threads, so it is atomic.
    std::atomic<int> good{0};
    std::vector<std::thread> clients;
    constexpr int threads = 8;
    constexpr int requestsEach = 40;
    for (int t = 0; t < threads; ++t) {
        clients.emplace_back([&, t] {
            for (int i = 0; i < requestsEach; ++i) {
                // Every fourth request is a bid, priced 1 + t * 40 + i, so prices run from 1 to
                // 320 and no two bids share one.
                const HttpReply reply = (i % 4 == 0) ? httpGet(writes + QString::number(1 + t * requestsEach + i)) : httpGet(reads);
                if (reply.code == CURLE_OK && reply.status == 200 && QJsonDocument::fromJson(reply.body).isObject())
                    ++good;
            }
        });
    }
    for (std::thread &client : clients)
        client.join();
    // All 8 × 40 = 320 requests must succeed, with none dropped or garbled.
    QCOMPARE(good.load(), threads * requestsEach);
    // Every bid had its own price, so each one is an order of its own; nobody sells this asset.
    const QJsonArray bids = arrayOf(node.api(QStringLiteral("requestType=getBidOrderIds&asset=") + QString::fromLatin1(demo::zcopper)), "bidOrderIds");
    // 320 / 4 = 80 new bids plus the one bid the demo seed already holds give 81.
    QCOMPARE(bids.size(), 1 + threads * requestsEach / 4);
}

void NodeStateTest::stopsCleanlyOnSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void NodeStateTest::stopsCleanlyOnSignal()
{
    QFETCH(int, signal);
    QProcess node;
    // A 50 ms block timer keeps the node busy forging while the signal arrives.
    node.start(QStringLiteral(ZENTRAVO_TESTNODE_PATH), {QStringLiteral("--port"), QStringLiteral("0"),
                                                        QStringLiteral("--block-interval"), QStringLiteral("50")});
    // The signal is sent only after the listening line, so it reaches a running server, not one
    // still starting.
    QVERIFY(node.waitForReadyRead(15000));
    QVERIFY(node.readLine().startsWith("zentravo-testnode listening on 127.0.0.1:"));
    QCOMPARE(::kill(pid_t(node.processId()), signal), 0);
    QVERIFY(node.waitForFinished(15000));
    QCOMPARE(node.exitStatus(), QProcess::NormalExit);
    // A normal exit with code 0, not death by the signal, shows the node handled the signal and
    // shut down.
    QCOMPARE(node.exitCode(), 0);
}
