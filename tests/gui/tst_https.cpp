// The program against an https node, through the real buttons. Every command runs once against a
// node over http and once against the same node data over https: the node must receive the same
// requests, byte for byte. A certificate nobody trusts and one made for another host stop every
// road to the node before a byte of a request leaves, with the reason in what the user sees. The
// settings dialog's "Trusted certificate" reaches every road: the shared client, the client object
// of the placements and the time source.
#include "app/setting.h"
#include "demoids.h"
#include "dialogs/issueAsset.h"
#include "dialogs/placeorder.h"
#include "dialogs/transfer.h"
#include "marketviews.h"
#include "testcertificates.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Commands in the order they run: those that only read first, so that the signed ones, whose
// transactions differ between the two nodes, change nothing a later command reads.
const QStringList kCommands{
    u"Get Assetids"_s,  u"Refresh Ask"_s,          u"Refresh Bid"_s,         u"Trades with accounts"_s,
    u"Transactions"_s,  u"Button1 (POST)"_s,       u"network time"_s,        u"precise network time"_s,
    u"issue dialog network time"_s, u"Cancel Ask"_s, u"Cancel Bid"_s,        u"Place Order at once"_s,
    u"Issue Asset"_s,   u"Answer-Transfer"_s};

// One recorded request as text, the Host header's port (the only byte that may differ) masked.
QString requestText(QJsonObject request)
{
    QJsonObject headers = request[u"headers"_s].toObject();
    for (const QString &name : headers.keys()) {
        if (name.compare(u"Host"_s, Qt::CaseInsensitive) == 0)
            headers[name] = QString(headers[name].toString().section(u':', 0, 0) + u":PORT"_s);
    }
    request[u"headers"_s] = headers;
    return QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact));
}

} // namespace

class TestHttps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyCommandSendsTheSameBytes_data();
    void everyCommandSendsTheSameBytes();
    void refusedCertificateStopsEveryRoad_data();
    void refusedCertificateStopsEveryRoad();
    void trustedCertificateRowReachesEveryRoad_data();
    void trustedCertificateRowReachesEveryRoad();

private:
    // A node on the demo seed, the Date header on, https with the named certificate ("" for http).
    std::unique_ptr<TestNodeProcess> startNode(const QString &certificate) const;
    // Points the views, the placements, the POST test and the time source at node.
    void pointAll(const TestNodeProcess &node);
    // Fills the grids a command reads from, as earlier lookups would have, without a request.
    void prepare(const QString &command);
    void run(const QString &command);
    QStringList recordOf(const TestNodeProcess &node) const;
    // The place-order dialog's journal, where a failed placement gives its reason.
    QString placementJournal() const;
    // Opens "Setting", types path into "Trusted certificate" and presses OK.
    void commitTrustedCertificate(const QString &path);

    QTemporaryDir m_dir;
    std::map<QString, QString> m_files; // certificate name -> PEM file (the key beside it: ".key")
    std::unique_ptr<TestNodeProcess> m_plain;
    std::unique_ptr<TestNodeProcess> m_tls;
    MarketViewsFixture f;
};

void TestHttps::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const TestCertificate authority = TestCertificate::Authority(u"Zentravo test authority"_s);
    const TestCertificate other = TestCertificate::Authority(u"Another authority"_s);
    TestCertificate::Contents elsewhere;
    elsewhere.commonName = u"node.invalid"_s;
    elsewhere.altNames = QStringList{u"DNS:node.invalid"_s};
    const TestCertificate node = TestCertificate::Make({}, &authority);
    const TestCertificate nodeElsewhere = TestCertificate::Make(elsewhere, &authority);
    const TestCertificate signedByOther = TestCertificate::Make({}, &other);
    const std::pair<QString, const TestCertificate *> made[]{
        {u"authority"_s, &authority}, {u"other"_s, &other}, {u"node"_s, &node},
        {u"elsewhere"_s, &nodeElsewhere}, {u"signed by other"_s, &signedByOther}};
    for (const auto &[name, certificate] : made) {
        m_files[name] = m_dir.filePath(name + u".pem"_s);
        QVERIFY(certificate->writeFiles(m_files[name], m_dir.filePath(name + u".key"_s)));
    }

    m_plain = startNode(QString());
    m_tls = startNode(u"node"_s);
    QVERIFY(m_plain && m_tls);
}

void TestHttps::init()
{
    f.app = std::make_unique<TestProgram>();
    TDataNxt &data = f.data();
    data.Account = latin(demo::alice);
    data.SecretPhrase = latin(demo::alicePhrase);
    data.nMax = 2;
    QVERIFY(QTest::qWaitForWindowExposed(&f.form()));
}

void TestHttps::cleanup()
{
    f.app.reset();
}

std::unique_ptr<TestNodeProcess> TestHttps::startNode(const QString &certificate) const
{
    TestNodeProcess::Options options;
    options.seed = u"demo"_s;
    options.dateHeader = true; // the node is the time source too
    if (!certificate.isEmpty()) {
        options.tlsCertificate = m_files.at(certificate);
        options.tlsKey = m_dir.filePath(certificate + u".key"_s);
    }
    auto node = std::make_unique<TestNodeProcess>(options);
    if (!node->start()) {
        qWarning().noquote() << node->errorString();
        return nullptr;
    }
    return node;
}

void TestHttps::pointAll(const TestNodeProcess &node)
{
    TDataNxt &data = f.data();
    data.NxtNode = node.baseUrl();
    data.myHttp = node.baseUrl() + u"/nxt?"_s;
    data.TimeSourceURL = node.baseUrl() + u"/"_s; // a 404 page, with its Date
    f.form().SetPostTestUrl(node.baseUrl() + u"/nxt"_s);
}

void TestHttps::prepare(const QString &command)
{
    const QStringList asset{latin(demo::zgold), u"ZGOLD"_s, latin(demo::alice), u"1000"_s};
    const QStringList ask{latin(demo::zgoldAliceAsk), latin(demo::zgold), latin(demo::alice), u"30"_s, u"300"_s};
    const QStringList bid{latin(demo::zgoldCarolBid), latin(demo::zgold), latin(demo::carol), u"20"_s, u"200"_s};
    for (int col = 0; col < asset.size(); ++col)
        f.grid(u"sGrid"_s)->SetCells(col, 1, asset[col]);
    for (int col = 0; col < ask.size(); ++col) {
        f.grid(u"sGridAsk"_s)->SetCells(col, 1, ask[col]);
        f.grid(u"sGridBid"_s)->SetCells(col, 1, bid[col]);
    }
    f.select(u"sGrid"_s, 1, 1);
    f.app->find<QCheckBox>(u"chkTradeAccount"_s)->setChecked(true);
    if (command == u"Cancel Ask"_s || command == u"Answer-Transfer"_s)
        f.select(u"sGridAsk"_s, 1);
    else if (command == u"Cancel Bid"_s)
        f.select(u"sGridBid"_s, 1);
}

void TestHttps::run(const QString &command)
{
    static const std::map<QString, QString> buttons{
        {u"Get Assetids"_s, u"btnAssetIds"_s},        {u"Refresh Ask"_s, u"btnGetAsk"_s},
        {u"Refresh Bid"_s, u"btnBid"_s},              {u"Trades with accounts"_s, u"cmdTrade"_s},
        {u"Transactions"_s, u"cmdTrans"_s},           {u"Button1 (POST)"_s, u"Button1"_s},
        {u"Cancel Ask"_s, u"cmdCancelAskOrder"_s},    {u"Cancel Bid"_s, u"cmdCancelBidOrder"_s}};
    if (const auto button = buttons.find(command); button != buttons.end()) {
        f.click(button->second);
        return;
    }
    if (command == u"Issue Asset"_s || command == u"issue dialog network time"_s) {
        TIssueAssetFrm &dialog = f.app->program.IssueAssetFrm();
        QVERIFY(ClickIntoDialog(f.app->find<QToolButton>(u"btnTelReser"_s), dialog, [&] {
            if (command == u"issue dialog network time"_s) {
                Press(dialog, u"cmdGMT"_s);
                return;
            }
            TypeInto(dialog, u"edtName"_s, u"ZTLS"_s);
            TypeInto(dialog, u"edtQty"_s, u"10"_s);
            TypeInto(dialog, u"edtfee"_s, u"1000"_s);
            Press(dialog, u"cmdOk"_s);
        }));
    } else if (command == u"Answer-Transfer"_s) {
        TtransferFrm &dialog = f.app->program.transferFrm();
        QVERIFY(ClickIntoDialog(f.app->find<QToolButton>(u"ToolButton5"_s), dialog, [&] {
            TypeInto(dialog, u"edtQty"_s, u"1"_s);
            TypeInto(dialog, u"edtfee"_s, u"1"_s);
            Press(dialog, u"cmdOk"_s);
        }));
    } else {
        TPlaceOrderFrm &dialog = f.app->program.PlaceOrderFrm();
        QVERIFY(ClickIntoDialog(f.app->find<QToolButton>(u"ToolButton10"_s), dialog, [&] {
            TypeInto(dialog, u"edtQty"_s, u"1"_s);
            TypeInto(dialog, u"edtPrice"_s, u"5"_s);
            TypeInto(dialog, u"edtfee"_s, u"1"_s);
            if (command == u"Place Order at once"_s) {
                Press(dialog, u"cmdOk"_s);
                return;
            }
            TypeInto(dialog, u"edtGMT"_s, QDateTime::currentDateTimeUtc().addSecs(600).toString(u"HH:mm:ss"_s));
            TestProgram::findIn<QCheckBox>(dialog, u"chkPreciseTime"_s)->setChecked(command.startsWith(u"precise"_s));
            Press(dialog, u"cmdGMT"_s);
        }));
    }
}

QStringList TestHttps::recordOf(const TestNodeProcess &node) const
{
    QStringList lines;
    for (const QJsonObject &request : node.recordedRequests())
        lines << requestText(request);
    return lines;
}

QString TestHttps::placementJournal() const
{
    return TestProgram::findIn<QPlainTextEdit>(f.app->program.PlaceOrderFrm(), u"Memo1"_s)->toPlainText();
}

void TestHttps::everyCommandSendsTheSameBytes_data()
{
    QTest::addColumn<QString>("command");
    for (const QString &command : kCommands)
        QTest::newRow(qPrintable(command)) << command;
}

void TestHttps::everyCommandSendsTheSameBytes()
{
    QFETCH(QString, command);
    QStringList records[2];
    QList<CapturingSeams::Kind> shownKinds[2];
    TestNodeProcess *nodes[2]{m_plain.get(), m_tls.get()};
    for (int i = 0; i < 2; ++i) {
        if (i == 1) { // a program of its own: nothing of the http run carries over
            cleanup();
            init();
            SetTrustedCertificate(f.data(), m_files.at(u"authority"_s));
        }
        pointAll(*nodes[i]);
        prepare(command);
        nodes[i]->clearRecord();
        f.app->seams.clear();
        run(command);
        if (command.endsWith(u"network time"_s) && !command.startsWith(u"issue"_s))
            QVERIFY(!f.app->program.PlaceOrderFrm().CountDown().sLastGMT.isEmpty());
        records[i] = recordOf(*nodes[i]);
        for (const CapturingSeams::Shown &shown : f.app->seams.shown())
            shownKinds[i] << shown.kind;
        QVERIFY2(f.app->seams.errorTexts().isEmpty(), qPrintable(f.app->seams.errorTexts().join(u'\n')));
    }
    QVERIFY2(!records[0].isEmpty(), "nothing reached the node");
    if (command == u"precise network time"_s) {
        // The reading stops once it is sure to the millisecond, after as many requests as that takes.
        records[0].removeDuplicates();
        records[1].removeDuplicates();
    }
    QCOMPARE(records[1], records[0]);
    QCOMPARE(shownKinds[1], shownKinds[0]);
}

// Each road to the node, against a certificate that nobody named trusts and one made for another
// host: the user reads the reason, the node receives nothing, the secret phrase stays here.
void TestHttps::refusedCertificateStopsEveryRoad_data()
{
    QTest::addColumn<QString>("presented");
    QTest::addColumn<QString>("trusted"); // the file named under "Trusted certificate"; empty: none
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("reason");
    const QStringList roads{u"Get Assetids"_s, u"Cancel Ask"_s, u"Place Order at once"_s, u"Button1 (POST)"_s,
                            u"network time"_s};
    for (const QString &road : roads) {
        QTest::newRow(qPrintable(u"not trusted / "_s + road))
            << u"node"_s << QString() << road << u"certificate not trusted"_s;
        QTest::newRow(qPrintable(u"another host's / "_s + road))
            << u"elsewhere"_s << u"authority"_s << road << u"host name does not match"_s;
    }
}

void TestHttps::refusedCertificateStopsEveryRoad()
{
    QFETCH(QString, presented);
    QFETCH(QString, trusted);
    QFETCH(QString, command);
    QFETCH(QString, reason);
    const std::unique_ptr<TestNodeProcess> node = presented == u"node"_s ? nullptr : startNode(presented);
    TestNodeProcess &target = node ? *node : *m_tls;
    if (!trusted.isEmpty())
        SetTrustedCertificate(f.data(), m_files.at(trusted));
    pointAll(target);
    prepare(command);
    target.clearRecord();
    run(command);

    QString seen;
    if (command == u"Place Order at once"_s) {
        seen = placementJournal();
        QVERIFY2(seen.contains(u"1 failed: ETlsError "_s + reason + u": "_s), qPrintable(seen));
    } else if (command == u"Button1 (POST)"_s) {
        seen = f.app->seams.messageTexts().value(0);
        QVERIFY2(seen.startsWith(u"登陆失败: "_s + reason + u": "_s), qPrintable(seen));
    } else {
        seen = f.app->seams.errorTexts().value(0);
        QVERIFY2(seen.startsWith(reason + u": "_s), qPrintable(seen));
    }
    QVERIFY2(!seen.contains(latin(demo::alicePhrase)) && !seen.contains(u"zentravo+demo"_s), qPrintable(seen));
    QCOMPARE(recordOf(target), QStringList());
}

// "Trusted certificate" committed through the dialog: the authority that signs the node's
// certificate or that certificate itself lets every road through; another one stops them all.
void TestHttps::trustedCertificateRowReachesEveryRoad_data()
{
    QTest::addColumn<QString>("trusted");
    QTest::addColumn<bool>("through");
    QTest::newRow("the authority that signs it") << u"authority"_s << true;
    QTest::newRow("the node's own certificate") << u"node"_s << true;
    QTest::newRow("another authority") << u"other"_s << false;
    QTest::newRow("a certificate the other authority signs") << u"signed by other"_s << false;
}

void TestHttps::trustedCertificateRowReachesEveryRoad()
{
    QFETCH(QString, trusted);
    QFETCH(bool, through);
    pointAll(*m_tls);
    commitTrustedCertificate(m_files.at(trusted));
    QCOMPARE(f.data().TrustedCertificate, m_files.at(trusted));
    QVERIFY(f.app->seams.shown().isEmpty());
    prepare(QString());
    m_tls->clearRecord();

    for (const QString &command : {u"Get Assetids"_s, u"Place Order at once"_s, u"network time"_s}) {
        f.app->seams.clear();
        run(command);
        const QString failure = command == u"Place Order at once"_s
                                    ? placementJournal().section(u" failed: "_s, 1)
                                    : f.app->seams.errorTexts().value(0);
        QVERIFY2(failure.isEmpty() == through, qPrintable(command + u": "_s + failure));
    }
    // What reached the node: the asset list, the placement (ask or bid, as the dialog's box says),
    // the time source's page.
    QStringList reached;
    for (const QJsonObject &request : m_tls->recordedRequests()) {
        const QString type = request[u"params"_s].toObject()[u"requestType"_s].toString();
        if (type == u"getAssetIds"_s || type.startsWith(u"place"_s))
            reached << type.left(5);
        else if (request[u"path"_s].toString() == u"/"_s)
            reached << u"time"_s;
    }
    const QStringList everyRoad{u"getAs"_s, u"place"_s, u"time"_s};
    QCOMPARE(reached, through ? everyRoad : QStringList());
}

void TestHttps::commitTrustedCertificate(const QString &path)
{
    TSettingFrm &dialog = f.app->program.SettingFrm();
    dialog.SetFileChooser([path](const QString &) { return std::optional<QString>(path); });
    QVERIFY(ClickIntoModal(f.app->find<QToolButton>(u"btnArrange"_s), dialog, [&] {
        QTest::mouseClick(TestProgram::findIn<QToolButton>(dialog, u"btnTrustedCertificate"_s), Qt::LeftButton);
        Press(dialog, u"BitBtn1"_s);
    }));
}

QTEST_MAIN(TestHttps)
#include "tst_https.moc"
