#pragma once

#include "app/dataNext.h"
#include "cannedserver.h"
#include "testnodeprocess.h"
#include "testprogram.h"
#include "widgets/memo.h"
#include "widgets/stringgrid.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

// The main window's market views driven as a user drives them: real buttons clicked, real rows
// selected by mouse, against a simulated node whose record shows what was sent.
class MarketViewsFixture
{
public:
    // Starts a node on seed and a program pointed at it.
    bool start(const QString &seed)
    {
        TestNodeProcess::Options options;
        options.seed = seed;
        node = std::make_unique<TestNodeProcess>(options);
        if (!node->start())
            return false;
        app = std::make_unique<TestProgram>();
        pointAt(node->baseUrl());
        return QTest::qWaitForWindowExposed(&app->program.Form1());
    }

    // The demo seed, its asset ids listed in the asset grid without their details.
    bool startWithListedDemoAssets()
    {
        if (!start(QStringLiteral("demo")))
            return false;
        data().nMax = 0;
        click(QStringLiteral("btnAssetIds"));
        node->clearRecord();
        return form().AssetCount() == 12;
    }

    // Clicks the button; the node stops as soon as the first box of the command is open, so the
    // command's next request fails. Returns every box the command showed.
    QList<CapturingSeams::Shown> clickStoppingTheNode(const QString &name)
    {
        app->seams.onShown = [this](const CapturingSeams::Shown &) { node->stop(); };
        click(name);
        app->seams.onShown = nullptr;
        return app->seams.shown();
    }

    // Points the program at a loopback server that answers every request with body (200), for
    // replies the node never gives. The server lives until stop().
    CannedServer &answerWith(const std::string &body)
    {
        if (!canned)
            canned = std::make_unique<CannedServer>();
        canned->setReply(200, body);
        pointAt(canned->baseUrl());
        return *canned;
    }

    // The program first, so the server never waits for a connection the client keeps open.
    void stop()
    {
        app.reset();
        canned.reset();
        node.reset();
    }

    void pointAt(const QString &baseUrl) { data().myHttp = baseUrl + QStringLiteral("/nxt?"); }

    TDataNxt &data() const { return app->program.DataNxt(); }
    TForm1 &form() const { return app->program.Form1(); }
    TStringGrid *grid(const QString &name) const { return app->find<TStringGrid>(name); }
    QString lbl1() const { return app->find<QLabel>(QStringLiteral("lbl1"))->text(); }
    QString memo1() const { return app->find<TMemo>(QStringLiteral("Memo1"))->toPlainText(); }

    // Shows the page that holds the control, as a user clicks its tab, then clicks the control.
    void click(const QString &name) const
    {
        auto *button = app->find<QAbstractButton>(name);
        QVERIFY2(button, qPrintable(name));
        showPageOf(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Clicks the cell (col, row) of a grid, scrolling it into view first.
    void select(const QString &gridName, int row, int col = 0) const
    {
        TStringGrid *target = grid(gridName);
        showPageOf(target);
        const QModelIndex index = target->model()->index(row - 1, col);
        target->scrollTo(index);
        QTest::mouseClick(target->viewport(), Qt::LeftButton, {}, target->visualRect(index).center());
        QCOMPARE(target->Row(), row);
    }

    // Column col of rows first to last.
    QStringList column(const QString &gridName, int col, int first, int last) const
    {
        QStringList texts;
        for (int row = first; row <= last; ++row)
            texts << grid(gridName)->Cells(col, row);
        return texts;
    }

    // The row of a grid whose column 0 holds id, or 0.
    int rowOf(const QString &gridName, const QString &id) const
    {
        const TStringGrid *target = grid(gridName);
        for (int row = 1; row < target->RowCount(); ++row) {
            if (target->Cells(0, row) == id)
                return row;
        }
        return 0;
    }

    // The decoded value of a parameter in each recorded request of a type.
    QStringList sentParams(const QString &requestType, const QString &key) const
    {
        QStringList values;
        for (const QJsonObject &request : node->recordedApiRequests(requestType))
            values << request[QStringLiteral("params")].toObject()[key].toString();
        return values;
    }

    // The request types the node received, in order.
    QStringList requestTypes() const
    {
        QStringList types;
        for (const QJsonObject &request : node->recordedRequests())
            types << request[QStringLiteral("params")].toObject()[QStringLiteral("requestType")].toString();
        return types;
    }

    QJsonObject api(const QString &query) const { return QJsonDocument::fromJson(node->api(query)).object(); }

    std::unique_ptr<TestNodeProcess> node;
    std::unique_ptr<TestProgram> app;
    std::unique_ptr<CannedServer> canned;

private:
    void showPageOf(QWidget *widget) const
    {
        auto *pages = app->find<QTabWidget>(QStringLiteral("PageControl2"));
        for (int page = 0; page < pages->count(); ++page) {
            if (pages->widget(page)->isAncestorOf(widget))
                pages->setCurrentIndex(page);
        }
    }
};

inline QString latin(const char *text)
{
    return QString::fromLatin1(text);
}
