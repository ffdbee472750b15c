// "Answer-Transfer" and the transfer dialog driven through their buttons against the simulated node:
// what the opening command hands over after each focus history, the request with its three
// outcomes, Enter and Escape, and the fields kept between showings.
#include "demoids.h"
#include "dialogs/transfer.h"
#include "marketviews.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// What the dialog shows and holds while it is open.
struct Opened
{
    // Set by opened(): assetid and recipient come from the dialog object's own members, the other
    // five from the texts of its label and edit widgets at that moment.
    QString assetid, recipient, lblAsset, lblRecipient, edtQty, edtfee, edtDeadLine;
};

} // namespace

// Runs one simulated node for the whole case, started in initTestCase, but builds a new program
// for each test. Node state such as balances therefore carries over between tests; only the node's
// request record is cleared in init.
class TestTransfer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openingCommandTakesTheFocusedBook_data();
    void openingCommandTakesTheFocusedBook();
    void emptyRowsHandOverEmptyTexts();
    void outcomes_data();
    void outcomes();
    void nodeStoppedShowsNoObjectThenTheFailure();
    void enterPressesOkEscapeCancels();
    void fieldsKeepTheirTextBetweenShowings();

private:
    // Every showing within one test uses this same form object, which is why edited fields can
    // survive from one showing to the next.
    TtransferFrm &dialog() const { return f.app->program.transferFrm(); }
    template <typename Widget>
    Widget *control(const QString &name) const
    {
        // Looks the widget up by object name among the dialog's children, so every name used with
        // control must exist in the transfer form.
        return TestProgram::findIn<Widget>(dialog(), name);
    }
    QString memo() const { return control<QPlainTextEdit>(u"Memo1"_s)->toPlainText(); }
    Opened opened() const;
    // Fills the ZGOLD row of the asset grid and one order of each book, as the views would.
    void fillGrids() const;
    // Opens the dialog with "Answer-Transfer", runs act in it; true when it was open and is closed.
    bool answer(const std::function<void()> &act) const;
    // Clicks the named dialog button with the left mouse button; it is meant to be called inside
    // an answer action, while the dialog is modal.
    void press(const QString &button) const { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }

    MarketViewsFixture f;
};

// A failed start ends the whole test case and reports the node's own error text, since no test can
// run without the node.
void TestTransfer::initTestCase()
{
    TestNodeProcess::Options options;
    options.seed = u"demo"_s;
    f.node = std::make_unique<TestNodeProcess>(options);
    QVERIFY2(f.node->start(), qPrintable(f.node->errorString()));
}

void TestTransfer::init()
{
    // Points the new program at the shared node and sets alice's phrase, so every transferAsset
    // request is sent as alice. The node record is cleared only after the form is shown, so
    // request checks see this test's traffic alone.
    f.app = std::make_unique<TestProgram>();
    f.pointAt(f.node->baseUrl());
    f.data().SecretPhrase = latin(demo::alicePhrase);
    QVERIFY(QTest::qWaitForWindowExposed(&f.form()));
    f.node->clearRecord();
}

void TestTransfer::cleanup()
{
    // Destroying the program closes the dialog and the form, while the node keeps running for the
    // next test.
    f.app.reset();
}

Opened TestTransfer::opened() const
{
    // This is only meaningful while the dialog is open, so callers take the snapshot inside their
    // answer action, before pressing a button.
    return {dialog().assetid,
            dialog().recipient,
            control<QLabel>(u"lblAsset"_s)->text(),
            control<QLabel>(u"lblRecipient"_s)->text(),
            control<QLineEdit>(u"edtQty"_s)->text(),
            control<QLineEdit>(u"edtfee"_s)->text(),
            control<QLineEdit>(u"edtDeadLine"_s)->text()};
}

void TestTransfer::fillGrids() const
{
    // Asset grid columns are id, name, issuer and quantity; the dialog's "Qutnatity:1000" label
    // text comes from column 3.
    const QStringList asset{latin(demo::zgold), u"ZGOLD"_s, latin(demo::alice), u"1000"_s};
    for (int col = 0; col < asset.size(); ++col)
        f.grid(u"sGrid"_s)->SetCells(col, 1, asset[col]);
    // Order columns are id, asset, account, quantity and price. Dave's ask is 200 at 400 and
    // carol's bid is 20 at 200, so the handed-over quantity shows which book was answered.
    const QStringList ask{latin(demo::zgoldDaveAsk), latin(demo::zgold), latin(demo::dave), u"200"_s, u"400"_s};
    const QStringList bid{latin(demo::zgoldCarolBid), latin(demo::zgold), latin(demo::carol), u"20"_s, u"200"_s};
    for (int col = 0; col < 5; ++col) {
        f.grid(u"sGridAsk"_s)->SetCells(col, 1, ask[col]);
        f.grid(u"sGridBid"_s)->SetCells(col, 1, bid[col]);
    }
}

bool TestTransfer::answer(const std::function<void()> &act) const
{
    // True only when the button opened the modal dialog and the action then closed it; a dialog
    // left open makes the test fail instead of hanging.
    const bool wasOpen = ClickIntoModal(f.app->find<QToolButton>(u"ToolButton5"_s), dialog(), act);
    return wasOpen && !dialog().isVisible();
}

// Clicking a grid gives it the focus; the book of the last ask-side or bid grid is answered.
void TestTransfer::openingCommandTakesTheFocusedBook_data()
{
    QTest::addColumn<QStringList>("clicked");
    QTest::addColumn<bool>("askBook");

    // With no grid clicked after the asset grid, the hand-over falls back to the bid book.
    QTest::newRow("no grid yet: bid book") << QStringList() << false;
    QTest::newRow("ask grid") << QStringList{u"sGridAsk"_s} << true;
    QTest::newRow("bid grid") << QStringList{u"sGridBid"_s} << false;
    // The trade grid and the transaction grid both select the ask book, just as the ask grid
    // itself does.
    QTest::newRow("trade grid counts as ask") << QStringList{u"sgridTrade"_s} << true;
    QTest::newRow("transaction grid counts as ask") << QStringList{u"sgridTransaction"_s} << true;
    QTest::newRow("ask, then bid") << QStringList{u"sGridAsk"_s, u"sGridBid"_s} << false;
    QTest::newRow("bid, then trades") << QStringList{u"sGridBid"_s, u"sgridTrade"_s} << true;
    // Clicking the asset grid last does not change the book, so the book from the earlier click
    // still decides.
    QTest::newRow("bid, then the asset grid") << QStringList{u"sGridBid"_s, u"sGrid"_s} << false;
    QTest::newRow("ask, then the asset grid") << QStringList{u"sGridAsk"_s, u"sGrid"_s} << true;
}

void TestTransfer::openingCommandTakesTheFocusedBook()
{
    QFETCH(QStringList, clicked);
    QFETCH(bool, askBook);
    fillGrids();
    // The asset row first: coming back to its page would give the focus back to a book there.
    f.select(u"sGrid"_s, 1, 1);
    for (const QString &grid : clicked)
        f.select(grid, 1);

    Opened shown;
    // Cancel must send nothing, and the checks below prove that the hand-over alone neither makes
    // a request nor shows a message.
    QVERIFY(answer([&] {
        shown = opened();
        press(u"cmdCancel"_s);
    }));
    QCOMPARE(shown.assetid, latin(demo::zgold));
    QCOMPARE(shown.lblAsset, u"Assetid:"_s + latin(demo::zgold) + u" Name:ZGOLD Qutnatity:1000"_s);
    const QString account = latin(askBook ? demo::dave : demo::carol);
    QCOMPARE(shown.recipient, account);
    QCOMPARE(shown.lblRecipient, u"recipient:"_s + account);
    QCOMPARE(shown.edtQty, askBook ? u"200"_s : u"20"_s);
    QVERIFY(f.node->recordedRequests().isEmpty());
    QVERIFY(f.app->seams.shown().isEmpty());
}

void TestTransfer::emptyRowsHandOverEmptyTexts()
{
    // Without fillGrids every row is empty, yet OK still sends a request, with empty recipient,
    // asset and quantity.
    Opened shown;
    QVERIFY(answer([&] {
        shown = opened();
        press(u"cmdOk"_s);
    }));
    QCOMPARE(shown.assetid, QString());
    QCOMPARE(shown.recipient, QString());
    QCOMPARE(shown.lblAsset, u"Assetid: Name: Qutnatity:"_s);
    QCOMPARE(shown.lblRecipient, u"recipient:"_s);
    QCOMPARE(shown.edtQty, QString());
    const QList<QJsonObject> sent = f.node->recordedApiRequests(u"transferAsset"_s);
    QCOMPARE(sent.size(), 1);
    QVERIFY2(sent[0][u"query"_s].toString().startsWith(u"requestType=transferAsset&recipient=&secretPhrase="_s),
             qPrintable(sent[0][u"query"_s].toString()));
    // A fee of 0 and a deadline of 1440 are the initial texts of a freshly built dialog, because
    // init gives each test a new program.
    QVERIFY(sent[0][u"query"_s].toString().contains(u"&asset=&quantity=&fee=0&deadline=1440"_s));
    QCOMPARE(f.app->seams.messageTexts().size(), 1); // the node's refusal
}

// Alice answers carol's bid: good, refused by the node, or a reply that is no object.
void TestTransfer::outcomes_data()
{
    QTest::addColumn<QString>("fault");    // admin fault mode for the request, or none
    QTest::addColumn<QString>("quantity"); // typed over the order's quantity
    QTest::addColumn<QString>("message");  // "(reply)": the node's error reply; "(object)": the reply object; "(none)": no message
    QTest::addColumn<bool>("memoShowsUrl");
    QTest::addColumn<bool>("failure"); // the general error handler follows

    // Only a success leaves the reply itself in Memo1, not the request URL.
    QTest::newRow("good reply") << QString() << u"2"_s << u"transfer asset succeed !"_s << false << false;
    QTest::newRow("error reply: more than alice has") << QString() << u"999999"_s << u"(reply)"_s << true << false;
    QTest::newRow("error reply: quantity with a blank") << QString() << u"1 0"_s << u"(reply)"_s << true << false;
    // A reply that is not JSON, or an empty one, gives the same message as a stopped node.
    QTest::newRow("reply no JSON") << u"nonjson"_s << u"2"_s << u"error: js not assigned!"_s << false << false;
    QTest::newRow("empty reply") << u"empty"_s << u"2"_s << u"error: js not assigned!"_s << false << false;
    // A JSON array gives no message; its text stays in Memo1 and the general error handler
    // follows.
    QTest::newRow("JSON but no object") << u"array"_s << u"2"_s << u"(none)"_s << false << true;
    // Only a reply that holds the new transaction is a success; any other object is a refusal.
    QTest::newRow("error code alone") << u"marker"_s << u"2"_s << u"(reply)"_s << true << false;
    // The "types" fault answers with an object that begins with "assetIds":7; it lacks a
    // transaction, so it is shown as a refusal.
    QTest::newRow("object without a transaction") << u"types"_s << u"2"_s << u"(object)"_s << true << false;
}

void TestTransfer::outcomes()
{
    QFETCH(QString, fault);
    QFETCH(QString, quantity);
    QFETCH(QString, message);
    QFETCH(bool, memoShowsUrl);
    QFETCH(bool, failure);
    fillGrids();
    // count=1 limits the fault to the next request only, which is this transfer.
    if (!fault.isEmpty())
        f.node->admin(u"/admin/fault?count=1&mode="_s + fault);

    QVERIFY(answer([&] {
        control<QLineEdit>(u"edtQty"_s)->setText(quantity);
        control<QLineEdit>(u"edtfee"_s)->setText(u"1"_s);
        press(u"cmdOk"_s);
    }));

    const QList<QJsonObject> sent = f.node->recordedApiRequests(u"transferAsset"_s);
    QCOMPARE(sent.size(), 1);
    // The params are checked in decoded form, so a quantity such as "1 0" must arrive exactly as
    // typed.
    const QJsonObject params = sent[0][u"params"_s].toObject();
    QCOMPARE(params[u"recipient"_s].toString(), latin(demo::carol));
    QCOMPARE(params[u"secretPhrase"_s].toString(), latin(demo::alicePhrase));
    QCOMPARE(params[u"asset"_s].toString(), latin(demo::zgold));
    QCOMPARE(params[u"quantity"_s].toString(), quantity);
    QCOMPARE(params[u"fee"_s].toString(), u"1"_s);
    QCOMPARE(params[u"deadline"_s].toString(), u"1440"_s);

    // Masks the phrase the same way the memo does. For example "…&secretPhrase=abc&asset=…"
    // becomes "…&secretPhrase=***&asset=…". QString::replace changes query in place.
    QString query = sent[0][u"query"_s].toString();
    const QString maskedUrl = f.node->baseUrl() + u"/nxt?"_s
        + query.replace(QRegularExpression(u"secretPhrase=[^&]*"_s), u"secretPhrase=***"_s);
    const QStringList messages = f.app->seams.messageTexts();
    if (message == u"(reply)"_s) {
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(u"\"errorCode\""_s), qPrintable(messages[0]));
    } else if (message == u"(object)"_s) {
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(u"{\"assetIds\":7,"_s), qPrintable(messages[0]));
    } else if (message == u"(none)"_s) {
        QCOMPARE(messages, QStringList());
        QCOMPARE(memo(), u"[1,2,3]"_s);
    } else {
        QCOMPARE(messages, QStringList{message});
    }
    if (memoShowsUrl)
        QCOMPARE(memo(), maskedUrl);
    else if (message == u"transfer asset succeed !"_s)
        QVERIFY2(memo().startsWith(u"{\"transaction\":"_s), qPrintable(memo()));
    QCOMPARE(f.app->seams.errorTexts().size(), failure ? 1 : 0);
    // In every outcome the secret phrase must never appear in Memo1.
    QVERIFY(!memo().contains(latin(demo::alicePhrase)));
}

void TestTransfer::nodeStoppedShowsNoObjectThenTheFailure()
{
    // A node that is started and then stopped gives a real base URL with nothing listening behind
    // it.
    TestNodeProcess gone;
    QVERIFY2(gone.start(), qPrintable(gone.errorString()));
    f.pointAt(gone.baseUrl());
    gone.stop();
    fillGrids();

    QVERIFY(answer([&] {
        // The memo is set beforehand, so the empty-memo check below shows that the failed request
        // clears it.
        control<QPlainTextEdit>(u"Memo1"_s)->setPlainText(u"earlier reply"_s);
        press(u"cmdOk"_s);
    }));

    QCOMPARE(memo(), QString());
    const QList<CapturingSeams::Shown> shown = f.app->seams.shown();
    QCOMPARE(shown.size(), 2);
    // The "no object" message comes first, and only then the general error, whose text must not
    // reveal the phrase.
    QCOMPARE(shown[0], (CapturingSeams::Shown{CapturingSeams::Kind::Message, u"error: js not assigned!"_s}));
    QCOMPARE(shown[1].kind, CapturingSeams::Kind::Error);
    QVERIFY(!shown[1].text.contains(latin(demo::alicePhrase)));
}

void TestTransfer::enterPressesOkEscapeCancels()
{
    fillGrids();
    // Escape rejects the dialog, so nothing is sent and nothing is shown.
    QVERIFY(answer([&] { QTest::keyClick(control<QLineEdit>(u"edtfee"_s), Qt::Key_Escape); }));
    QCOMPARE(dialog().result(), int(QDialog::Rejected));
    QVERIFY(f.node->recordedRequests().isEmpty());
    QVERIFY(f.app->seams.shown().isEmpty());

    // Return in a line edit triggers OK, so exactly one transfer is sent.
    QVERIFY(answer([&] { QTest::keyClick(control<QLineEdit>(u"edtfee"_s), Qt::Key_Return); }));
    QCOMPARE(dialog().result(), int(QDialog::Accepted));
    QCOMPARE(f.node->recordedApiRequests(u"transferAsset"_s).size(), 1);
}

void TestTransfer::fieldsKeepTheirTextBetweenShowings()
{
    fillGrids();
    // The first showing edits every field and then cancels, so nothing is sent.
    QVERIFY(answer([&] {
        control<QLineEdit>(u"edtQty"_s)->setText(u"5"_s);
        control<QLineEdit>(u"edtfee"_s)->setText(u"3"_s);
        control<QLineEdit>(u"edtDeadLine"_s)->setText(u"60"_s);
        // MaskEdit1 and Memo1 are not part of the Opened snapshot, so they are read separately in
        // the second showing.
        control<QLineEdit>(u"MaskEdit1"_s)->setText(u"ref"_s);
        control<QPlainTextEdit>(u"Memo1"_s)->setPlainText(u"notes"_s);
        press(u"cmdCancel"_s);
    }));
    Opened again;
    QString maskEdit;
    QString memoText;
    QVERIFY(answer([&] {
        again = opened();
        maskEdit = control<QLineEdit>(u"MaskEdit1"_s)->text();
        memoText = memo();
        press(u"cmdCancel"_s);
    }));
    QCOMPARE(again.edtQty, u"20"_s); // the caller's, every time
    QCOMPARE(again.edtfee, u"3"_s);
    QCOMPARE(again.edtDeadLine, u"60"_s);
    QCOMPARE(maskEdit, u"ref"_s);
    QCOMPARE(memoText, u"notes"_s);
    QVERIFY(f.node->recordedRequests().isEmpty());
}

QTEST_MAIN(TestTransfer)
#include "tst_transfer.moc"
