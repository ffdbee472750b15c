// "Get Assetids" against the simulated node: the id list, the lookups row by row, the start and
// last rows, a message per unusable row, and a node that goes away in the middle of the loop.
#include "marketviews.h"

using namespace Qt::StringLiterals;

class TestAssetList : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void listAndLookups_data();
    void listAndLookups();
    void shortListIsFetchedOnEveryClick();
    void rowsArePaintedAsTheyArrive();
    void resumeAtTheSelectedRowWithoutName();
    void filledSelectedRowStartsAtNMin();
    void nMinZeroSendsTheHeader();
    void emptiedIdCellShowsAMessageAndGoesOn();
    void nodeStoppedInTheLoopEndsIt();
    void failedListRequestEndsTheCommand();
    void unexpectedRepliesChangeNothing();

private:
    // A node with count bulk assets and a program pointed at it.
    void startWithAssets(int count);
    QStringList listedIds() const;

    MarketViewsFixture f;
    QStringList m_ids; // the node's asset ids in its order
};

void TestAssetList::cleanup()
{
    f.stop();
}

void TestAssetList::startWithAssets(int count)
{
    QVERIFY(f.start(u"empty"_s));
    f.node->admin(u"/admin/bulk?assets="_s + QString::number(count));
    m_ids = listedIds();
    QCOMPARE(m_ids.size(), count);
    f.node->clearRecord();
}

QStringList TestAssetList::listedIds() const
{
    QStringList ids;
    for (const QJsonValue &id : f.api(u"requestType=getAssetIds"_s)[u"assetIds"_s].toArray())
        ids << id.toString();
    return ids;
}

void TestAssetList::listAndLookups_data()
{
    QTest::addColumn<int>("assets");
    QTest::addColumn<int>("nMax");
    QTest::addColumn<int>("lookedUp"); // rows 1 to lookedUp get their details

    QTest::newRow("120 assets, default settings") << 120 << 1000 << 120;
    QTest::newRow("3 assets") << 3 << 1000 << 3;
    QTest::newRow("nMax smaller than the list") << 120 << 10 << 10;
}

void TestAssetList::listAndLookups()
{
    QFETCH(int, assets);
    QFETCH(int, nMax);
    QFETCH(int, lookedUp);
    startWithAssets(assets);
    f.data().nMax = nMax;
    // Left over from an earlier, longer list: the cell after the new list is emptied.
    f.grid(u"sGrid"_s)->SetCells(0, assets + 1, u"stale"_s);
    f.grid(u"sGrid"_s)->SetCells(0, assets + 2, u"below"_s);

    f.click(u"btnAssetIds"_s);

    const QStringList ids = m_ids;
    QCOMPARE(f.column(u"sGrid"_s, 0, 1, assets), ids);
    QCOMPARE(f.grid(u"sGrid"_s)->Cells(0, assets + 1), QString());
    QCOMPARE(f.grid(u"sGrid"_s)->Cells(0, assets + 2), u"below"_s);
    QCOMPARE(f.lbl1(), QString::number(assets));
    QCOMPARE(f.form().AssetCount(), assets);
    QCOMPARE(f.node->recordedApiRequests(u"getAssetIds"_s).size(), 1);
    QCOMPARE(f.sentParams(u"getAsset"_s, u"asset"_s), ids.mid(0, lookedUp));
    for (int row = 1; row <= lookedUp; ++row) {
        const QJsonObject asset = f.api(u"requestType=getAsset&asset="_s + ids[row - 1]);
        QCOMPARE(f.grid(u"sGrid"_s)->Cells(1, row), asset[u"name"_s].toString());
        QCOMPARE(f.grid(u"sGrid"_s)->Cells(2, row), asset[u"account"_s].toString());
        QCOMPARE(f.grid(u"sGrid"_s)->Cells(3, row), u"1000000"_s); // a whole number, never 1E6
        QCOMPARE(f.grid(u"sGrid"_s)->Cells(4, row), QString());
    }
    QCOMPARE(f.grid(u"sGrid"_s)->Cells(1, lookedUp + 1), QString());
    QVERIFY(f.app->seams.shown().isEmpty());

    // A second click with the first row selected (it has its name now) starts at nMin again; the
    // list is fetched again only while it has fewer than 5 ids.
    f.node->clearRecord();
    f.select(u"sGrid"_s, 1);
    f.click(u"btnAssetIds"_s);
    QCOMPARE(f.node->recordedApiRequests(u"getAssetIds"_s).size(), assets < 5 ? 1 : 0);
    QCOMPARE(f.node->recordedApiRequests(u"getAsset"_s).size(), lookedUp);
}

void TestAssetList::shortListIsFetchedOnEveryClick()
{
    startWithAssets(3);
    for (int click = 1; click <= 3; ++click)
        f.click(u"btnAssetIds"_s);
    QCOMPARE(f.node->recordedApiRequests(u"getAssetIds"_s).size(), 3);
    QCOMPARE(f.form().AssetCount(), 3);
}

namespace {

// Counts the paint events a widget receives.
class PaintCounter final : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

} // namespace

// The handler blocks the event loop; each row on screen is painted within it, as it arrives.
void TestAssetList::rowsArePaintedAsTheyArrive()
{
    startWithAssets(40);
    f.app->find<QTabWidget>(u"PageControl2"_s)->setCurrentIndex(0);
    QCoreApplication::processEvents();
    TStringGrid *grid = f.grid(u"sGrid"_s);
    const int rowsOnScreen = grid->viewport()->height() / 24;
    QVERIFY(rowsOnScreen > 5);
    PaintCounter counter(grid->viewport());
    f.form().btnAssetIdsClick(); // called straight, so no event loop runs until it returns
    QVERIFY2(counter.paints > rowsOnScreen - 2, qPrintable(QString::number(counter.paints)));
    QVERIFY2(counter.paints < 40, qPrintable(QString::number(counter.paints))); // rows off screen cost nothing
}

// Right after a list without lookups the selected row 1 has an id and no name: the lookups start
// there even though nMin says 50.
void TestAssetList::resumeAtTheSelectedRowWithoutName()
{
    startWithAssets(120);
    f.data().nMax = 0;
    f.click(u"btnAssetIds"_s);
    QCOMPARE(f.node->recordedApiRequests(u"getAsset"_s).size(), 0);

    f.data().nMin = 50;
    f.data().nMax = 60;
    f.click(u"btnAssetIds"_s);
    const QStringList ids = m_ids;
    QCOMPARE(f.sentParams(u"getAsset"_s, u"asset"_s), ids.mid(0, 60));

    // Interrupted at row 61: selecting it resumes there.
    f.node->clearRecord();
    f.data().nMax = 65;
    f.select(u"sGrid"_s, 61);
    f.click(u"btnAssetIds"_s);
    QCOMPARE(f.sentParams(u"getAsset"_s, u"asset"_s), ids.mid(60, 5));
}

void TestAssetList::filledSelectedRowStartsAtNMin()
{
    startWithAssets(120);
    f.data().nMax = 5;
    f.click(u"btnAssetIds"_s);
    f.node->clearRecord();
    f.data().nMin = 3;
    f.select(u"sGrid"_s, 2);
    f.click(u"btnAssetIds"_s);
    QCOMPARE(f.sentParams(u"getAsset"_s, u"asset"_s), m_ids.mid(2, 3));
}

void TestAssetList::nMinZeroSendsTheHeader()
{
    startWithAssets(6);
    f.data().nMax = 2;
    f.click(u"btnAssetIds"_s);
    f.node->clearRecord();
    f.data().nMin = 0;
    f.click(u"btnAssetIds"_s);
    const QStringList sent = f.sentParams(u"getAsset"_s, u"asset"_s);
    QCOMPARE(sent.value(0), u"AssetId"_s);
    QCOMPARE(sent.size(), 3);
    QCOMPARE(f.app->seams.messageTexts(), QStringList{u"error: js not assigned!"_s});
    QCOMPARE(f.grid(u"sGrid"_s)->Cells(0, 0), u"AssetId"_s);
}

void TestAssetList::emptiedIdCellShowsAMessageAndGoesOn()
{
    startWithAssets(6);
    f.data().nMax = 0;
    f.click(u"btnAssetIds"_s);
    f.grid(u"sGrid"_s)->SetCells(0, 2, QString()); // the user emptied it
    f.data().nMax = 4;
    f.select(u"sGrid"_s, 1);
    f.click(u"btnAssetIds"_s);
    QCOMPARE(f.node->recordedApiRequests(u"getAsset"_s).size(), 3);
    QCOMPARE(f.app->seams.messageTexts(), QStringList{u"error: js not assigned!"_s});
    QVERIFY(!f.grid(u"sGrid"_s)->Cells(1, 3).isEmpty());
}

// The node stops while the message for row 2 is open: row 3's lookup fails, shows its message and
// the failure, and the loop ends there.
void TestAssetList::nodeStoppedInTheLoopEndsIt()
{
    startWithAssets(6);
    f.data().nMax = 0;
    f.click(u"btnAssetIds"_s);
    f.grid(u"sGrid"_s)->SetCells(0, 2, QString());
    f.data().nMax = 6;
    const QList<CapturingSeams::Shown> shown = f.clickStoppingTheNode(u"btnAssetIds"_s);
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].text, u"error: js not assigned!"_s);
    QCOMPARE(shown[1].text, u"error: js not assigned!"_s);
    QCOMPARE(shown[2].kind, CapturingSeams::Kind::Error);
    QVERIFY(!shown[2].text.isEmpty());
    QVERIFY(!f.grid(u"sGrid"_s)->Cells(1, 1).isEmpty());
    QCOMPARE(f.column(u"sGrid"_s, 1, 2, 6), QStringList(5));
}

void TestAssetList::failedListRequestEndsTheCommand()
{
    startWithAssets(6);
    f.node->admin(u"/admin/fault?mode=close&count=1"_s);
    f.click(u"btnAssetIds"_s);
    QCOMPARE(f.app->seams.shown().size(), 2);
    QCOMPARE(f.app->seams.messageTexts(), QStringList{u"error: js not assigned!"_s});
    QCOMPARE(f.app->seams.errorTexts().size(), 1);
    QCOMPARE(f.node->recordedApiRequests(u"getAsset"_s).size(), 0);
    QCOMPARE(f.lbl1(), u"lbl1"_s);
    QCOMPARE(f.form().AssetCount(), 0);
}

// Replies of a form the node never gives: a clear failure text, and the grid, the count and lbl1
// keep what they had. A lookup of another form costs its own row only.
void TestAssetList::unexpectedRepliesChangeNothing()
{
    startWithAssets(6);
    f.data().nMax = 0;
    f.click(u"btnAssetIds"_s);
    const QStringList before = f.column(u"sGrid"_s, 0, 1, 7);

    CannedServer &canned = f.answerWith(R"({"name":"X","account":"5","quantity":"7"})");
    f.data().nMax = 2;
    f.select(u"sGrid"_s, 10); // no id there: the lookups start at nMin
    f.click(u"btnAssetIds"_s);
    QCOMPARE(canned.requests().size(), 2); // the list is not fetched again: 6 ids
    QCOMPARE(f.app->seams.errorTexts().size(), 2);
    QVERIFY(f.app->seams.errorTexts()[0].contains(u"quantity"_s));
    QCOMPARE(f.column(u"sGrid"_s, 1, 1, 2), QStringList(2));
    QCOMPARE(f.column(u"sGrid"_s, 0, 1, 7), before);

    // The same with a list that lacks its member, on a program that has no list yet.
    f.app = std::make_unique<TestProgram>();
    f.answerWith(R"({"assetIdz":["1"]})");
    f.click(u"btnAssetIds"_s);
    QCOMPARE(f.app->seams.errorTexts().size(), 1);
    QVERIFY(f.app->seams.errorTexts()[0].contains(u"assetIds"_s));
    QCOMPARE(f.lbl1(), u"lbl1"_s);
    QCOMPARE(f.form().AssetCount(), 0);
    QCOMPARE(f.grid(u"sGrid"_s)->Cells(0, 1), QString());
}

QTEST_MAIN(TestAssetList)
#include "tst_assetlist.moc"
