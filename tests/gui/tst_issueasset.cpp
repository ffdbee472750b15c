// "Issue Asset" and its dialog driven through their buttons against the simulated node: the request
// with its three outcomes, the settings it leaves on the shared client, and the network-time check.
#include "app/datetime.h"
#include "demoids.h"
#include "dialogs/issueAsset.h"
#include "marketviews.h"
#include "node/httpclient.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Both the shared client's own field and the User-Agent header of a later getAsset request are
// compared to this whole string, so one changed character fails settingsStayOnTheSharedClient in
// two places.
const QString IssueUserAgent =
    u"Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/32.0.1700.76 Safari/537.36"_s;

} // namespace

// The node is started once, in initTestCase, and serves every test. Each test gets a new
// TestProgram from init and starts from an empty request record, so only the requests made inside
// that test are counted.
class TestIssueAsset : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensWithItsFields();
    void outcomes_data();
    void outcomes();
    void nodeStoppedShowsNoObjectThenTheFailure();
    void settingsStayOnTheSharedClient();
    void cancelSendsNothing();
    void eventsWhileWaitingWaitForTheRequest();
    void networkTimeCheck();
    void networkTimeCheckWithoutServer();

private:
    // The program hands back the same dialog object on every open. cancelSendsNothing relies on
    // this when it finds the name typed before a cancel still there on the next open.
    TIssueAssetFrm &dialog() const { return f.app->program.IssueAssetFrm(); }
    template <typename Widget>
    Widget *control(const QString &name) const
    {
        return TestProgram::findIn<Widget>(dialog(), name);
    }
    QString memo() const { return control<QPlainTextEdit>(u"Memo1"_s)->toPlainText(); }
    // Opens the dialog with "Issue Asset", runs act in it; true when it was open and is closed.
    bool issue(const std::function<void()> &act) const
    {
        // ClickIntoModal presses the toolbar button and runs act while the modal dialog is up. The
        // extra visibility check makes a dialog that act left open count as a failure.
        const bool wasOpen = ClickIntoModal(f.app->find<QToolButton>(u"btnTelReser"_s), dialog(), act);
        return wasOpen && !dialog().isVisible();
    }
    void type(const QString &edit, const QString &text) const { control<QLineEdit>(edit)->setText(text); }
    // This is a mouse click. eventsWhileWaitingWaitForTheRequest presses the same button a second
    // way, through the accessibility action, to test that other route.
    void press(const QString &button) const { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }
    QString closedPortUrl() const;

    MarketViewsFixture f;
};

void TestIssueAsset::initTestCase()
{
    TestNodeProcess::Options options;
    options.seed = u"demo"_s;
    // networkTimeCheck points TimeSourceURL at this node and reads the Date header from its reply.
    options.dateHeader = true; // the node serves as the time source too
    f.node = std::make_unique<TestNodeProcess>(options);
    QVERIFY2(f.node->start(), qPrintable(f.node->errorString()));
}

void TestIssueAsset::init()
{
    f.app = std::make_unique<TestProgram>();
    f.pointAt(f.node->baseUrl());
    f.data().SecretPhrase = latin(demo::bobPhrase);
    QVERIFY(QTest::qWaitForWindowExposed(&f.form()));
    // Clearing after the window is exposed drops any requests sent while the program started, so
    // recordedRequests holds only what the test itself causes.
    f.node->clearRecord();
}

void TestIssueAsset::cleanup()
{
    f.app.reset();
}

// Starts a node only to get a URL that was just bound, then stops it so that connections to it are
// refused. Returns an empty string when the node cannot start, and
// nodeStoppedShowsNoObjectThenTheFailure checks for that.
QString TestIssueAsset::closedPortUrl() const
{
    TestNodeProcess gone;
    if (!gone.start())
        return {};
    const QString url = gone.baseUrl();
    gone.stop();
    return url;
}

void TestIssueAsset::opensWithItsFields()
{
    QStringList texts;
    QString caption;
    QVERIFY(issue([&] {
        for (const QString &name : {u"edtName"_s, u"edtDescription"_s, u"edtQty"_s, u"edtPrice"_s, u"edtfee"_s})
            texts << control<QLineEdit>(name)->text();
        texts << memo();
        caption = dialog().windowTitle();
        press(u"cmdCancel"_s);
    }));
    // The four edits read in order give empty name and description, then "0" for quantity, price
    // and fee. The memo starts with its own object name as its text.
    QCOMPARE(texts, (QStringList{{}, {}, u"0"_s, u"0"_s, u"0"_s, u"Memo1"_s}));
    QCOMPARE(caption, u"Issue Asset"_s);
    QCOMPARE(control<QPushButton>(u"cmdGMT"_s)->text(), u"cmdGMT"_s);
}

void TestIssueAsset::outcomes_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QStringList>("fields"); // name, description, quantity, fee; empty: left as they open
    QTest::addColumn<QString>("fault");      // admin fault mode for the request, or none
    QTest::addColumn<QString>("message");    // "(reply)": the node's error reply; "(object)": the reply object
    QTest::addColumn<bool>("failure");       // the general error handler follows

    const QStringList good{u"ZNEW"_s, u"gold & silver = a mix"_s, u"100"_s, u"1000"_s};
    QTest::newRow("good reply, name and description as typed")
        << latin(demo::bobPhrase) << good << QString() << u"Issue Asset successed !"_s << false;
    QTest::newRow("fields as they open: refused") << latin(demo::bobPhrase) << QStringList() << QString()
                                                  << u"(reply)"_s << false;
    QTest::newRow("empty secret phrase: refused")
        << QString() << QStringList{u"ZNEW2"_s, QString(), u"100"_s, u"1000"_s} << QString() << u"(reply)"_s
        << false;
    QTest::newRow("name with a blank: refused") << latin(demo::bobPhrase)
                                                << QStringList{u"Z NEW"_s, QString(), u"1"_s, u"1000"_s}
                                                << QString() << u"(reply)"_s << false;
    // The fault is a node admin mode that corrupts one reply. A reply that is not JSON, and one
    // that is JSON but not an object, both lead to the same fixed message.
    QTest::newRow("reply no JSON") << latin(demo::bobPhrase) << good << u"nonjson"_s
                                   << u"error: js not assigned!"_s << false;
    QTest::newRow("JSON but no object") << latin(demo::bobPhrase) << good << u"array"_s
                                        << u"error: js not assigned!"_s << false;
    // Only a reply that holds the new transaction is a success.
    QTest::newRow("error code alone") << latin(demo::bobPhrase) << good << u"marker"_s << u"(reply)"_s << false;
    QTest::newRow("object without a transaction") << latin(demo::bobPhrase) << good << u"types"_s << u"(object)"_s
                                                  << false;
    QTest::newRow("10 MiB object") << latin(demo::bobPhrase) << good << u"huge"_s << u"(object)"_s << false;
}

void TestIssueAsset::outcomes()
{
    QFETCH(QString, phrase);
    QFETCH(QStringList, fields);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(bool, failure);
    f.data().SecretPhrase = phrase;
    if (!fault.isEmpty())
        f.node->admin(u"/admin/fault?count=1&mode="_s + fault);

    QVERIFY(issue([&] {
        if (!fields.isEmpty()) {
            type(u"edtName"_s, fields[0]);
            type(u"edtDescription"_s, fields[1]);
            type(u"edtQty"_s, fields[2]);
            type(u"edtfee"_s, fields[3]);
        }
        type(u"edtPrice"_s, u"77"_s); // never sent
        press(u"cmdOk"_s);
    }));

    const QList<QJsonObject> sent = f.node->recordedApiRequests(u"issueAsset"_s);
    QCOMPARE(sent.size(), 1);
    const QJsonObject params = sent[0][u"params"_s].toObject();
    // When the fields are left as they open, the request must carry empty name and description and
    // "0" for quantity and fee, the values opensWithItsFields reads.
    const QStringList expected = fields.isEmpty() ? QStringList{{}, {}, u"0"_s, u"0"_s} : fields;
    QCOMPARE(params[u"secretPhrase"_s].toString(), phrase);
    QCOMPARE(params[u"name"_s].toString(), expected[0]);
    QCOMPARE(params[u"description"_s].toString(), expected[1]);
    QCOMPARE(params[u"quantity"_s].toString(), expected[2]);
    QCOMPARE(params[u"fee"_s].toString(), expected[3]);
    QCOMPARE(params[u"deadline"_s].toString(), u"900"_s);
    QCOMPARE(params.size(), 7);

    // The memo shows the URL as sent, the phrase masked.
    QString query = sent[0][u"query"_s].toString();
    QVERIFY2(query.startsWith(u"requestType=issueAsset&secretPhrase="_s), qPrintable(query));
    QVERIFY2(query.endsWith(u"&deadline=900"_s), qPrintable(query));
    query.replace(QRegularExpression(u"secretPhrase=[^&]*"_s), u"secretPhrase=***"_s);
    QCOMPARE(memo(), f.node->baseUrl() + u"/nxt?"_s + query);

    const QStringList messages = f.app->seams.messageTexts();
    if (message == u"(reply)"_s) {
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(u"\"errorCode\""_s), qPrintable(messages[0]));
    } else if (message == u"(object)"_s) {
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(u'{') && messages[0].size() <= 65536 + 50, qPrintable(messages[0].left(80)));
    } else {
        QCOMPARE(messages, QStringList{message});
    }
    QCOMPARE(f.app->seams.errorTexts().size(), failure ? 1 : 0);
    // Every row expects Accepted, refusals and broken replies included: OK closes the dialog
    // accepted, whatever the reply holds.
    QCOMPARE(dialog().result(), int(QDialog::Accepted));
}

void TestIssueAsset::nodeStoppedShowsNoObjectThenTheFailure()
{
    const QString url = closedPortUrl();
    QVERIFY(!url.isEmpty());
    f.pointAt(url);
    QVERIFY(issue([&] {
        type(u"edtName"_s, u"ZNEW3"_s);
        press(u"cmdOk"_s);
    }));

    // The memo shows the sent URL even though no reply came. Fields not typed go out as they open:
    // empty description, quantity 0, fee 0.
    QCOMPARE(memo(), url + u"/nxt?requestType=issueAsset&secretPhrase=***&name=ZNEW3&description=&quantity=0&fee=0"
                           u"&deadline=900"_s);
    const QList<CapturingSeams::Shown> shown = f.app->seams.shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0], (CapturingSeams::Shown{CapturingSeams::Kind::Message, u"error: js not assigned!"_s}));
    QCOMPARE(shown[1].kind, CapturingSeams::Kind::Error);
    // The error for the refused connection is shown to the user, so it must not contain the secret
    // phrase.
    QVERIFY(!shown[1].text.contains(latin(demo::bobPhrase)));
    QCOMPARE(dialog().result(), int(QDialog::Accepted));
}

// The six settings stay on the client every window shares, for every later request.
void TestIssueAsset::settingsStayOnTheSharedClient()
{
    HttpClient &http = *f.data().IdHTTP1;
    // A connection kept from an earlier request must not stop the issue's settings from being
    // applied to later requests.
    http.Get(f.node->baseUrl() + u"/nxt?requestType=getState"_s); // leaves a connection open
    QVERIFY(issue([&] { press(u"cmdOk"_s); }));

    QCOMPARE(http.Request.UserAgent, IssueUserAgent);
    QCOMPARE(http.Request.ContentType, u"text/xml; charset=utf-8"_s);
    QCOMPARE(http.Request.ContentEncoding, u"utf-8"_s);
    QCOMPARE(http.Options, HttpOptions());
    QCOMPARE(http.Request.CharSet, u"utf-8"_s);
    // cancelSendsNothing expects the same 30000 ms after a dialog closed with Cancel.
    QCOMPARE(http.ReadTimeout, std::chrono::milliseconds(30000));

    f.node->clearRecord();
    // A request from the main form, not from the dialog. Its headers prove the settings stay on
    // the shared client after the dialog has closed.
    f.form().QueryNxtObject(1, latin(demo::zgold), [](const JsonReply &) {});
    const QList<QJsonObject> later = f.node->recordedApiRequests(u"getAsset"_s);
    QCOMPARE(later.size(), 1);
    const QJsonObject headers = later[0][u"headers"_s].toObject();
    QCOMPARE(headers[u"User-Agent"_s].toString(), IssueUserAgent);
    QCOMPARE(headers[u"Content-Type"_s].toString(), u"text/xml; charset=utf-8"_s);
    QCOMPARE(headers[u"Content-Encoding"_s].toString(), u"utf-8"_s);
}

// While OK's request waits on a slow node, a second press of OK over the accessibility bus and a
// close of the window arrive. The close waits for the request; the press, held back until the
// first has closed the dialog, is then dropped: one asset is issued and one outcome shown.
void TestIssueAsset::eventsWhileWaitingWaitForTheRequest()
{
    // Only the first request is held back by 400 ms. This keeps OK's issueAsset request waiting
    // while the queued lambda below runs.
    f.node->admin(u"/admin/fault?mode=delay&ms=400&count=1"_s);
    bool shownAfterCloseWhileWaiting = false;
    QVERIFY(issue([&] {
        QMetaObject::invokeMethod(
            this, [&] {
                QVERIFY(InsideWhileWaiting());
                QAccessible::queryAccessibleInterface(control<QPushButton>(u"cmdOk"_s))
                    ->actionInterface()
                    ->doAction(QAccessibleActionInterface::pressAction());
                dialog().close();
                // The dialog is still visible right after close(), which shows the close is held
                // back until the request ends.
                shownAfterCloseWhileWaiting = dialog().isVisible();
            },
            Qt::QueuedConnection);
        press(u"cmdOk"_s);
    }));
    QVERIFY(shownAfterCloseWhileWaiting);
    QCOMPARE(dialog().result(), int(QDialog::Accepted));
    // 150 ms covers the bus's 100 ms delay, so a second request would already be recorded before
    // the counts below are checked.
    QTest::qWait(150); // the bus's press clicks 100 ms after it came
    QCOMPARE(f.node->recordedApiRequests(u"issueAsset"_s).size(), 1);
    QCOMPARE(f.app->seams.shown().size(), 1);
}

void TestIssueAsset::cancelSendsNothing()
{
    QVERIFY(issue([&] {
        type(u"edtName"_s, u"ZKEPT"_s);
        press(u"cmdCancel"_s);
    }));
    QCOMPARE(dialog().result(), int(QDialog::Rejected));
    // Cancel sends no request at all, not even a time lookup.
    QVERIFY(f.node->recordedRequests().isEmpty());
    QCOMPARE(f.data().IdHTTP1->ReadTimeout, std::chrono::milliseconds(30000));

    QString kept;
    QVERIFY(issue([&] {
        kept = control<QLineEdit>(u"edtName"_s)->text();
        press(u"cmdCancel"_s);
    }));
    QCOMPARE(kept, u"ZKEPT"_s);
}

// The node's Date header: the caption shows it with local time, the message it and its GMT time.
void TestIssueAsset::networkTimeCheck()
{
    f.data().TimeSourceURL = f.node->baseUrl() + u"/"_s;
    // A fixed local clock makes the local part of the caption predictable: the caption must equal
    // the header, a space, and this time as text.
    const TDateTime local = EncodeDateTime({2014, 3, 1, 9, 30, 15, 0});
    f.data().LocalClock = [local] { return local; };
    QString caption;
    QVERIFY(issue([&] {
        press(u"cmdGMT"_s);
        caption = dialog().windowTitle();
        press(u"cmdCancel"_s);
    }));

    const QStringList messages = f.app->seams.messageTexts();
    QCOMPARE(messages.size(), 1);
    // The message has two lines split by CRLF: the Date header as received, then the GMT time as
    // program text.
    const QStringList lines = messages[0].split(u"\r\n"_s);
    QCOMPARE(lines.size(), 2);
    const QString header = lines[0];
    QVERIFY2(header.endsWith(u" GMT"_s), qPrintable(header));
    // Qt reads the zone of this form only as a numeric offset.
    const QDateTime parsed = QDateTime::fromString(header.chopped(3) + u"+0000"_s, Qt::RFC2822Date);
    QVERIFY2(parsed.isValid(), qPrintable(header));
    QCOMPARE(lines[1], DateTimeToText(DateTimeFromQDateTime(parsed.toUTC())));
    QCOMPARE(caption, header + u' ' + DateTimeToText(local));
    QVERIFY(f.app->seams.errorTexts().isEmpty());
    QCOMPARE(dialog().windowTitle(), caption); // kept while the program runs
}

void TestIssueAsset::networkTimeCheckWithoutServer()
{
    // With the port closed, the caption stays the dialog's own title, no message is shown, and a
    // single error reports the failure.
    f.data().TimeSourceURL = closedPortUrl() + u"/"_s;
    QString caption;
    QVERIFY(issue([&] {
        press(u"cmdGMT"_s);
        caption = dialog().windowTitle();
        press(u"cmdCancel"_s);
    }));
    QCOMPARE(caption, u"Issue Asset"_s);
    QCOMPARE(f.app->seams.messageTexts(), QStringList());
    QCOMPARE(f.app->seams.errorTexts().size(), 1);
}

QTEST_MAIN(TestIssueAsset)
#include "tst_issueasset.moc"
