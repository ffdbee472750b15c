// Enter, Space and Tab typed into the focused control of every dialog, against the simulated node
// (its Date header the time source): Enter presses only the button a dialog marks as its default
// (transfer, settings) or the button that has the focus, never a button that merely had it once;
// Tab leaves every memo. The node's record shows what a key sent.
#include "app/dataNext.h"
#include "app/setting.h"
#include "demoids.h"
#include "dialogs/issueAsset.h"
#include "dialogs/placeorder.h"
#include "dialogs/transfer.h"
#include "marketviews.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

class TestDialogKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keysInDialogs_data();
    void keysInDialogs();
    void tabLeavesEveryMemo_data();
    void tabLeavesEveryMemo();

private:
    // The dialog that the tool button of that name opens.
    QDialog &dialogOf(const QString &opener) const;
    // Opens the dialog with its tool button and runs act with the dialog active; whatever act
    // leaves open is cancelled. True when the dialog was still open after act.
    bool inDialog(const QString &opener, const std::function<void(QDialog &)> &act) const;
    // The request types the node received, "(other)" for a request off the API (a time reading).
    QStringList received() const;

    MarketViewsFixture f;
};

void TestDialogKeys::initTestCase()
{
    TestNodeProcess::Options options;
    options.seed = u"demo"_s;
    options.dateHeader = true;
    f.node = std::make_unique<TestNodeProcess>(options);
    QVERIFY2(f.node->start(), qPrintable(f.node->errorString()));
}

void TestDialogKeys::init()
{
    f.app = std::make_unique<TestProgram>();
    TDataNxt &data = f.data();
    data.NxtNode = f.node->baseUrl();
    data.myHttp = data.NxtNode + u"/nxt?"_s;
    data.TimeSourceURL = f.node->baseUrl();
    data.Account = latin(demo::bob);
    data.SecretPhrase = latin(demo::bobPhrase);
    // An asset and an order to answer, for the dialogs that take them.
    f.grid(u"sGrid"_s)->SetCells(0, 1, latin(demo::zgold));
    f.grid(u"sGridBid"_s)->SetCells(2, 1, latin(demo::carol));
    f.grid(u"sGridBid"_s)->SetCells(3, 1, u"1"_s);
    QVERIFY(QTest::qWaitForWindowExposed(&f.form()));
    f.node->clearRecord();
}

void TestDialogKeys::cleanup()
{
    f.app.reset();
}

QDialog &TestDialogKeys::dialogOf(const QString &opener) const
{
    TProgram &program = f.app->program;
    if (opener == u"btnTelReser"_s)
        return program.IssueAssetFrm();
    if (opener == u"ToolButton10"_s)
        return program.PlaceOrderFrm();
    if (opener == u"ToolButton5"_s)
        return program.transferFrm();
    return program.SettingFrm();
}

bool TestDialogKeys::inDialog(const QString &opener, const std::function<void(QDialog &)> &act) const
{
    QDialog &dialog = dialogOf(opener);
    bool stillOpen = false;
    const bool opened = ClickIntoModal(f.app->find<QToolButton>(opener), dialog, [&] {
        QTRY_COMPARE(QApplication::activeWindow(), &dialog);
        act(dialog);
        stillOpen = dialog.isVisible();
        if (stillOpen)
            QTest::mouseClick(TestProgram::findIn<QPushButton>(dialog, u"cmdCancel"_s)
                                  ? TestProgram::findIn<QPushButton>(dialog, u"cmdCancel"_s)
                                  : TestProgram::findIn<QPushButton>(dialog, u"BitBtn2"_s),
                              Qt::LeftButton);
    });
    return opened && stillOpen;
}

QStringList TestDialogKeys::received() const
{
    QStringList types;
    for (const QJsonObject &request : f.node->recordedRequests()) {
        const QString type = request[u"params"_s].toObject()[u"requestType"_s].toString();
        types << (type.isEmpty() ? u"(other)"_s : type);
    }
    types.removeDuplicates();
    return types;
}

void TestDialogKeys::keysInDialogs_data()
{
    QTest::addColumn<QString>("opener");      // the tool button that opens the dialog
    QTest::addColumn<QStringList>("focusPath"); // controls focused in turn; the key goes to the last
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("sent");    // request types the node received
    QTest::addColumn<int>("result");          // -1: still open; else the dialog's result

    const int open = -1;
    const int accepted = QDialog::Accepted;
    const int rejected = QDialog::Rejected;
    const QString issue = u"btnTelReser"_s;
    const QString placeOrder = u"ToolButton10"_s;
    const QString transfer = u"ToolButton5"_s;
    const QString setting = u"btnArrange"_s;

    // The issue dialog marks no default: Enter in its fields sends nothing, whatever had the focus.
    QTest::newRow("issue: Enter in Name") << issue << QStringList{u"edtName"_s} << int(Qt::Key_Return)
                                          << QStringList() << open;
    QTest::newRow("issue: keypad Enter in fee") << issue << QStringList{u"edtfee"_s} << int(Qt::Key_Enter)
                                                << QStringList() << open;
    QTest::newRow("issue: Enter after the focus passed OK")
        << issue << QStringList{u"cmdOk"_s, u"edtQty"_s} << int(Qt::Key_Return) << QStringList() << open;
    // A button that has the focus takes Enter and Space.
    QTest::newRow("issue: Enter on cmdGMT") << issue << QStringList{u"cmdGMT"_s} << int(Qt::Key_Return)
                                            << QStringList{u"(other)"_s} << open;
    QTest::newRow("issue: Space on OK") << issue << QStringList{u"cmdOk"_s} << int(Qt::Key_Space)
                                        << QStringList{u"issueAsset"_s} << accepted;
    QTest::newRow("issue: Enter on Cancel") << issue << QStringList{u"cmdCancel"_s} << int(Qt::Key_Return)
                                            << QStringList() << rejected;

    // Nor does the place-order dialog: Enter reads no network time and places nothing.
    QTest::newRow("place order: Enter in Quantity") << placeOrder << QStringList{u"edtQty"_s}
                                                    << int(Qt::Key_Return) << QStringList() << open;
    QTest::newRow("place order: Enter in the GMT time") << placeOrder << QStringList{u"edtGMT"_s}
                                                        << int(Qt::Key_Return) << QStringList() << open;
    QTest::newRow("place order: Enter on the ask box") << placeOrder << QStringList{u"chkOrder"_s}
                                                       << int(Qt::Key_Return) << QStringList() << open;
    QTest::newRow("place order: Enter after the focus passed cmdGMT")
        << placeOrder << QStringList{u"cmdGMT"_s, u"edtTimes"_s} << int(Qt::Key_Return) << QStringList() << open;
    QTest::newRow("place order: Enter on OK") << placeOrder << QStringList{u"cmdOk"_s} << int(Qt::Key_Return)
                                              << QStringList{u"placeBidOrder"_s} << accepted;

    // The transfer and settings dialogs keep OK as their default; a focused button still comes first.
    QTest::newRow("transfer: Enter in DeadLine") << transfer << QStringList{u"edtDeadLine"_s}
                                                 << int(Qt::Key_Return) << QStringList{u"transferAsset"_s}
                                                 << accepted;
    QTest::newRow("transfer: Enter after the focus passed Cancel")
        << transfer << QStringList{u"cmdCancel"_s, u"edtQty"_s} << int(Qt::Key_Return)
        << QStringList{u"transferAsset"_s} << accepted;
    QTest::newRow("transfer: Enter on Cancel") << transfer << QStringList{u"cmdCancel"_s} << int(Qt::Key_Return)
                                               << QStringList() << rejected;
    QTest::newRow("settings: Enter in Account NO") << setting << QStringList{u"edtAccount"_s}
                                                   << int(Qt::Key_Return) << QStringList() << accepted;
    QTest::newRow("settings: Enter on Cancel") << setting << QStringList{u"BitBtn2"_s} << int(Qt::Key_Return)
                                               << QStringList() << rejected;
}

void TestDialogKeys::keysInDialogs()
{
    QFETCH(QString, opener);
    QFETCH(QStringList, focusPath);
    QFETCH(int, key);
    QFETCH(QStringList, sent);
    QFETCH(int, result);

    QString keyTakenBy;
    const bool stillOpen = inDialog(opener, [&](QDialog &dialog) {
        for (const QString &name : focusPath)
            TestProgram::findIn<QWidget>(dialog, name)->setFocus(Qt::TabFocusReason);
        QWidget *focused = QApplication::focusWidget();
        keyTakenBy = focused ? focused->objectName() : QString();
        QTest::keyClick(focused, Qt::Key(key));
    });
    QCOMPARE(keyTakenBy, focusPath.last());
    QCOMPARE(stillOpen, result == -1);
    if (result != -1)
        QCOMPARE(dialogOf(opener).result(), result);
    QCOMPARE(received(), sent);
    if (opener == u"ToolButton10"_s)
        QCOMPARE(f.app->program.PlaceOrderFrm().CountDown().nTimerStep, 0); // nothing armed
}

void TestDialogKeys::tabLeavesEveryMemo_data()
{
    QTest::addColumn<QString>("opener"); // the tool button of the dialog, or empty: the main window
    QTest::addColumn<QString>("memo");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focusAfter"); // empty: any control but the memo

    QTest::newRow("issue: Tab to OK") << u"btnTelReser"_s << u"Memo1"_s << int(Qt::Key_Tab) << u"cmdOk"_s;
    QTest::newRow("place order: Tab to OK") << u"ToolButton10"_s << u"Memo1"_s << int(Qt::Key_Tab) << u"cmdOk"_s;
    QTest::newRow("transfer: Tab to OK") << u"ToolButton5"_s << u"Memo1"_s << int(Qt::Key_Tab) << u"cmdOk"_s;
    QTest::newRow("transfer: Shift+Tab back") << u"ToolButton5"_s << u"Memo1"_s << int(Qt::Key_Backtab)
                                              << u"MaskEdit1"_s;
    QTest::newRow("main window: Memo1") << QString() << u"Memo1"_s << int(Qt::Key_Tab) << QString();
    QTest::newRow("main window: Memo2") << QString() << u"Memo2"_s << int(Qt::Key_Tab) << QString();
}

void TestDialogKeys::tabLeavesEveryMemo()
{
    QFETCH(QString, opener);
    QFETCH(QString, memo);
    QFETCH(int, key);
    QFETCH(QString, focusAfter);

    QString text, textAfter, focused;
    const auto tabOut = [&](QWidget &window) {
        auto *target = TestProgram::findIn<QPlainTextEdit>(window, memo);
        text = target->toPlainText();
        target->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        textAfter = target->toPlainText();
        focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    if (opener.isEmpty()) {
        f.form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.form()));
        auto *pages = f.app->find<QTabWidget>(u"PageControl2"_s);
        pages->setCurrentIndex(1); // Memo1's page
        tabOut(f.form());
    } else {
        QVERIFY(inDialog(opener, tabOut));
    }
    QCOMPARE(textAfter, text);
    QVERIFY(!focused.isEmpty());
    if (focusAfter.isEmpty())
        QVERIFY(focused != memo);
    else
        QCOMPARE(focused, focusAfter);
    QVERIFY(f.node->recordedRequests().isEmpty());
}

QTEST_MAIN(TestDialogKeys)
#include "tst_dialogkeys.moc"
