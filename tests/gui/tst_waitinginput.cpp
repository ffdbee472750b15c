// Clicks and keys that the window system gives the main window while a command waits on a slow
// node (the simulated node's delay fault) take effect once the command is over, its messages
// included: a tab clicked meanwhile is shown then, a command clicked meanwhile runs then.
#include "demoids.h"
#include "marketviews.h"
#include "node/httpclient.h"

#include <QMessageBox>
#include <QWindow>

using namespace Qt::StringLiterals;

class TestWaitingInput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void inputDuringAWaitTakesEffectAfterIt();
    void inputWaitsForTheMessagesThatFollow();

private:
    // Runs act inside the wait of the next request: the node holds that one back.
    void duringTheNextWait(const std::function<void()> &act);
    // A click as the window system gives it: to the window, at the centre of widget.
    void clickThroughTheWindow(QWidget *widget) const;
    QPoint tabCentre(int index) const;
    int currentPage() const { return pages()->currentIndex(); }
    QTabWidget *pages() const { return f.app->find<QTabWidget>(u"PageControl2"_s); }
    QStringList listRequests() const;

    MarketViewsFixture f;
};

void TestWaitingInput::init()
{
    QVERIFY(f.start(u"demo"_s));
    f.data().nMax = 0; // lists only
    QCOMPARE(currentPage(), 2);
    f.node->clearRecord();
}

void TestWaitingInput::cleanup()
{
    f.stop();
}

void TestWaitingInput::duringTheNextWait(const std::function<void()> &act)
{
    f.node->admin(u"/admin/fault?mode=delay&ms=300&count=1"_s);
    QMetaObject::invokeMethod(
        this, [act] {
            QVERIFY(InsideWhileWaiting());
            act();
        },
        Qt::QueuedConnection);
}

void TestWaitingInput::clickThroughTheWindow(QWidget *widget) const
{
    QWidget &form = f.form();
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, widget->mapTo(&form, widget->rect().center()));
}

QPoint TestWaitingInput::tabCentre(int index) const
{
    QTabBar *bar = pages()->tabBar();
    return bar->mapTo(&f.form(), bar->tabRect(index).center());
}

QStringList TestWaitingInput::listRequests() const
{
    return f.requestTypes();
}

// During "Get Assetids" the user clicks into Memo2, types, and clicks a tab: none of it while the
// node holds the list back, all of it, in order, once the command is over.
void TestWaitingInput::inputDuringAWaitTakesEffectAfterIt()
{
    auto *notes = f.app->find<QPlainTextEdit>(u"Memo2"_s);
    QVERIFY(QTest::qWaitForWindowActive(&f.form()));
    int pageDuringTheWait = -1;
    QString notesDuringTheWait;
    bool notesFocusedDuringTheWait = true;
    duringTheNextWait([&] {
        clickThroughTheWindow(notes);
        QTest::keyClick(f.form().windowHandle(), Qt::Key_A);
        QTest::keyClick(f.form().windowHandle(), Qt::Key_B);
        QTest::mouseClick(f.form().windowHandle(), Qt::LeftButton, {}, tabCentre(0));
        pageDuringTheWait = currentPage();
        notesDuringTheWait = notes->toPlainText();
        notesFocusedDuringTheWait = notes->hasFocus();
    });
    f.click(u"btnAssetIds"_s);
    QCOMPARE(pageDuringTheWait, 2);
    QCOMPARE(notesDuringTheWait, QString());
    QVERIFY(!notesFocusedDuringTheWait);
    QCOMPARE(f.form().AssetCount(), 12);
    QTRY_COMPARE(currentPage(), 0);
    QCOMPARE(notes->toPlainText(), u"ab"_s); // a click on a tab leaves the focus where it was
    QVERIFY(f.app->seams.shown().isEmpty());
}

// "transaction by account" without an account: the node refuses the list, and the command shows
// "error: js not assigned!" after the wait; a message box stands in for it. "Get Assetids" and a
// tab clicked during the wait wait for that box, then act in the order they were clicked.
void TestWaitingInput::inputWaitsForTheMessagesThatFollow()
{
    QVERIFY(QTest::qWaitForWindowActive(&f.form()));
    QStringList requestsWhileTheBoxWasOpen;
    int pageWhileTheBoxWasOpen = -1;
    f.app->seams.onShown = [&](const CapturingSeams::Shown &) {
        QMessageBox box(QMessageBox::Information, u"Zentravo"_s, u"error: js not assigned!"_s);
        QTimer::singleShot(300, &box, [&] {
            requestsWhileTheBoxWasOpen = listRequests();
            pageWhileTheBoxWasOpen = currentPage();
            box.accept();
        });
        box.exec();
    };
    duringTheNextWait([&] {
        clickThroughTheWindow(f.app->find<QPushButton>(u"btnAssetIds"_s));
        QTest::mouseClick(f.form().windowHandle(), Qt::LeftButton, {}, tabCentre(1));
    });
    f.click(u"cmdTrans"_s);
    f.app->seams.onShown = nullptr;

    QCOMPARE(f.app->seams.messageTexts(), QStringList{u"error: js not assigned!"_s});
    QCOMPARE(requestsWhileTheBoxWasOpen, QStringList{u"getAccountTransactionIds"_s});
    QCOMPARE(pageWhileTheBoxWasOpen, 2);
    QTRY_COMPARE(currentPage(), 1);
    QCOMPARE(listRequests(), (QStringList{u"getAccountTransactionIds"_s, u"getAssetIds"_s}));
    QCOMPARE(f.form().AssetCount(), 12);
}

QTEST_MAIN(TestWaitingInput)
#include "tst_waitinginput.moc"
