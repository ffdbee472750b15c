// The main window's frame as start-up builds it: tool bar, command row, pages, grids, dialogs.
#include "app/dataNext.h"
#include "node/error.h"
#include "widgets/qtseams.h"
#include "app/setting.h"
#include "dialogs/issueAsset.h"
#include "dialogs/placeorder.h"
#include "dialogs/transfer.h"
#include "node/nxtthread.h"
#include "testprogram.h"
#include "widgets/memo.h"
#include "widgets/stringgrid.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTextLayout>
#include <QToolButton>
#include <QToolTip>

#include <memory>

using namespace Qt::StringLiterals;

using IntList = QList<int>;

// Each test function, and each data row of a data-driven one, gets a fresh program from init and
// loses it in cleanup, so no form state, setting or recorded error carries over from one row to
// the next.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void frame();
    void toolBarOrder();
    void toolButtons_data();
    void toolButtons();
    void chineseTextsHaveGlyphs_data();
    void chineseTextsHaveGlyphs();
    void commandRow_data();
    void commandRow();
    void pages();
    void grids_data();
    void grids();
    void memo1();
    void dialogsCreatedHidden_data();
    void dialogsCreatedHidden();
    void countersStartAtZero();
    void clientObjectsSignWithTheSettingsPhrase();
    void gridFocusSetsTheAskFlag_data();
    void gridFocusSetsTheAskFlag();
    void handlerFailureReachesTheGeneralErrorHandler();
    void qtSeamsShowModalBoxes_data();
    void qtSeamsShowModalBoxes();
    void exitEndsTheApplication();

private:
    // The program under test; it is built before every test and destroyed after it, and some tests
    // reset it early to watch what outlives it.
    std::unique_ptr<TestProgram> m_app;
};

void TestMainWindow::init()
{
    m_app = std::make_unique<TestProgram>();
    // Waiting for the main form to be exposed means that geometry, visibility and fonts are read
    // from widgets that are really shown and laid out, not from widgets still waiting to be
    // placed.
    QVERIFY(QTest::qWaitForWindowExposed(&m_app->program.Form1()));
}

void TestMainWindow::cleanup()
{
    // Destroying the whole program here frees the dialogs, the grids and the seams' records along
    // with it.
    m_app.reset();
}

void TestMainWindow::frame()
{
    const TForm1 &form = m_app->program.Form1();
    QCOMPARE(form.objectName(), u"Form1"_s);
    QCOMPARE(form.windowTitle(), u"Zentravo  version 0.2"_s);
    QCOMPARE(form.size(), QSize(973, 701));
    QCOMPARE(form.font().families().value(0), u"Tahoma"_s);
    QCOMPARE(form.font().pointSize(), 8);
    QVERIFY(form.isVisible());

    const QToolBar *toolBar = m_app->find<QToolBar>(u"ToolBar1"_s);
    QVERIFY(toolBar);
    QCOMPARE(toolBar->height(), 56);
    // The tool bar spans the full width of the form, so a change in either size breaks this
    // comparison.
    QCOMPARE(toolBar->width(), form.width());
    QCOMPARE(toolBar->palette().color(QPalette::Window), QColor(232, 232, 232));
}

void TestMainWindow::toolBarOrder()
{
    const QToolBar *toolBar = m_app->find<QToolBar>(u"ToolBar1"_s);
    QStringList names;
    // widgetForAction maps each action back to the widget added for it, so the names come out in
    // tool bar order, with Memo2 last because the memo sits in the tool bar as a widget after the
    // six buttons.
    for (QAction *action : toolBar->actions())
        names << toolBar->widgetForAction(action)->objectName();
    const QStringList expected{u"btnTelReser"_s, u"ToolButton10"_s, u"ToolButton5"_s, u"btnArrange"_s,
                               u"ToolButton12"_s, u"ToolButton4"_s, u"Memo2"_s};
    QCOMPARE(names, expected);

    const TMemo *memo2 = m_app->find<TMemo>(u"Memo2"_s);
    QCOMPARE(memo2->size(), QSize(427, 52));
    QVERIFY(!memo2->accessibleName().isEmpty());
}

void TestMainWindow::toolButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint"); // the tooltip, with the button's shortcut
    QTest::addColumn<int>("picture");
    QTest::addColumn<QString>("shortcut");

    // The hint is the only one whose text differs from the caption; the same text is checked for
    // glyphs in chineseTextsHaveGlyphs.
    QTest::newRow("btnTelReser") << u"btnTelReser"_s << u"Issue Asset"_s << u"开手牌 (Ctrl+I)"_s << 0 << u"Ctrl+I"_s;
    QTest::newRow("ToolButton10") << u"ToolButton10"_s << u"Place Order"_s << u"Place Order (Ctrl+P)"_s << 4
                                  << u"Ctrl+P"_s;
    QTest::newRow("ToolButton5") << u"ToolButton5"_s << u"Answer-Transfer"_s << u"Answer-Transfer (Ctrl+T)"_s << 3
                                 << u"Ctrl+T"_s;
    QTest::newRow("btnArrange") << u"btnArrange"_s << u"Setting"_s << u"Setting (Ctrl+S)"_s << 1 << u"Ctrl+S"_s;
    QTest::newRow("ToolButton12") << u"ToolButton12"_s << u"Help"_s << u"Help (Ctrl+H)"_s << 2 << u"Ctrl+H"_s;
    // Exit uses picture 11, the highest index in these rows, which is why toolButtons needs a
    // picture list of at least 12 entries.
    QTest::newRow("ToolButton4") << u"ToolButton4"_s << u"Exit"_s << u"Exit (Ctrl+Q)"_s << 11 << u"Ctrl+Q"_s;
}

void TestMainWindow::toolButtons()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(int, picture);
    QFETCH(QString, shortcut);

    const QToolButton *button = m_app->find<QToolButton>(name);
    QVERIFY(button);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->toolTip(), hint);
    // The shortcut is read back through the accessible description, in its portable text form such
    // as "Ctrl+Q".
    QCOMPARE(button->accessibleDescription(), shortcut);
    QCOMPARE(button->size(), QSize(88, 52));
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(button->iconSize(), QSize(32, 32));
    QVERIFY(button->isEnabled());
    // The caption is not cut short.
    QVERIFY(button->fontMetrics().horizontalAdvance(caption) < button->width());

    // The picture is the one at its index of the data module's picture list.
    const QStringList &pictures = m_app->program.DataNxt().ImageList1;
    // Twelve entries make index 11, the Exit picture, valid for at.
    QVERIFY(pictures.size() >= 12);
    QVERIFY(!button->icon().isNull());
    const QImage shown = button->icon().pixmap(32, 32).toImage();
    QVERIFY(!shown.isNull());
    // Both icons are rendered at 32x32 and compared pixel by pixel; the isNull checks above keep
    // two blank images from passing as equal.
    QCOMPARE(shown, QIcon(pictures.at(picture)).pixmap(32, 32).toImage());
}

void TestMainWindow::chineseTextsHaveGlyphs_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("text");
    QTest::newRow("tool button") << u"button"_s << u"开手牌"_s;
    QTest::newRow("hint") << u"tooltip"_s << u"开手牌"_s;
    QTest::newRow("message box") << u"message box"_s << u"登陆失败"_s;
}

// Some installed font, reached from the font the text is shown in, has every glyph: none is
// drawn as the empty box of a missing one.
void TestMainWindow::chineseTextsHaveGlyphs()
{
    QFETCH(QString, where);
    QFETCH(QString, text);
    // The font comes from where the text appears: the button's own font, the tooltip font, or the
    // application font set for the QMessageBox class.
    const QFont font = where == u"button"_s ? m_app->find<QToolButton>(u"btnTelReser"_s)->font()
        : where == u"tooltip"_s             ? QToolTip::font()
                                            : QApplication::font("QMessageBox");

    // A one-line text layout shapes the text with font fallback, so glyphRuns reports the raw font
    // that was actually used for each run.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        for (quint32 glyph : run.glyphIndexes()) {
            // Glyph index 0 is the font's missing-glyph box, so a zero here means no reachable
            // font covers that character.
            QVERIFY2(glyph != 0, qPrintable(u"no glyph in "_s + run.rawFont().familyName()));
            ++glyphs;
        }
    }
    // Requiring one glyph per UTF-16 unit of the text also fails a run that silently dropped
    // characters.
    QCOMPARE(glyphs, text.size());
}

void TestMainWindow::commandRow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");

    QTest::newRow("btnAssetIds") << u"btnAssetIds"_s << u"Get Assetids"_s;
    QTest::newRow("cmdTrade") << u"cmdTrade"_s << u"Trade by Asset"_s;
    QTest::newRow("cmdTrans") << u"cmdTrans"_s << u"transaction by account"_s;
    // In rows like this one the caption is the object name itself, as start-up leaves these
    // controls.
    QTest::newRow("lbl1") << u"lbl1"_s << u"lbl1"_s;
    QTest::newRow("cmdOpenfile") << u"cmdOpenfile"_s << u"cmdOpenfile"_s;
    QTest::newRow("Button1") << u"Button1"_s << u"Button1"_s;
    QTest::newRow("chkTradeAccount") << u"chkTradeAccount"_s << u"Show All my asset's trades"_s;
    QTest::newRow("Label1") << u"Label1"_s << u"Ask Oders account:"_s;
    QTest::newRow("Label2") << u"Label2"_s << u"Bid Oders"_s;
    QTest::newRow("btnGetAsk") << u"btnGetAsk"_s << u"Refresh Ask"_s;
    QTest::newRow("cmdCancelAskOrder") << u"cmdCancelAskOrder"_s << u"Cancel Ask"_s;
    QTest::newRow("btnBid") << u"btnBid"_s << u"Refresh Bid"_s;
    QTest::newRow("cmdCancelBidOrder") << u"cmdCancelBidOrder"_s << u"Cancel Bid"_s;
}

void TestMainWindow::commandRow()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);

    // The control is fetched untyped because the rows mix labels, push buttons and a check box.
    QWidget *control = m_app->find(name);
    QVERIFY2(control, qPrintable(name));
    // Labels are compared by their text, and every other row is expected to be a button, check box
    // included.
    if (const auto *label = qobject_cast<QLabel *>(control))
        QCOMPARE(label->text(), caption);
    else
        QCOMPARE(qobject_cast<QAbstractButton *>(control)->text(), caption);
    if (const auto *check = qobject_cast<QCheckBox *>(control))
        QVERIFY(!check->isChecked());
}

void TestMainWindow::pages()
{
    QTabWidget *pages = m_app->find<QTabWidget>(u"PageControl2"_s);
    QVERIFY(pages);
    QCOMPARE(pages->count(), 4); // the three sheets, then the trades chart
    QCOMPARE(pages->tabText(0), u"TabSheet1"_s);
    QCOMPARE(pages->tabText(1), u"TabSheet2"_s);
    QCOMPARE(pages->tabText(2), u"TabSheet3"_s);
    QCOMPARE(pages->tabText(3), u"Chart"_s);
    // Index 2, TabSheet3 with the transactions grid, is the page shown when the program starts.
    QCOMPARE(pages->currentIndex(), 2);
    QCOMPARE(pages->width(), 973);
    // The button's top is mapped into Form1 coordinates, so its bottom edge can be compared with
    // the page control's y.
    const int commandRowBottom = m_app->find(u"btnAssetIds"_s)->mapTo(&m_app->program.Form1(), QPoint(0, 0)).y()
        + m_app->find(u"btnAssetIds"_s)->height();
    QVERIFY(pages->y() >= commandRowBottom);

    // pageOf names the control's direct parent, so a control moved into a nested container would
    // no longer report its sheet.
    const auto pageOf = [&](const QString &control) { return m_app->find(control)->parentWidget()->objectName(); };
    for (const QString &control : {u"sGrid"_s, u"sGridAsk"_s, u"sGridBid"_s, u"btnGetAsk"_s, u"cmdCancelAskOrder"_s,
                                   u"btnBid"_s, u"cmdCancelBidOrder"_s})
        QCOMPARE(pageOf(control), u"TabSheet1"_s);
    QCOMPARE(pageOf(u"sgridTrade"_s), u"TabSheet2"_s);
    QCOMPARE(pageOf(u"Memo1"_s), u"TabSheet2"_s);
    QCOMPARE(pageOf(u"sgridTransaction"_s), u"TabSheet3"_s);

    // The ask book near the top of the right half with its buttons above it, the bid book in the lower half.
    const auto turnTo = [pages](int page) {
        // A page that is not current may not be laid out yet; turning to it and flushing the
        // posted LayoutRequest events places its children before their geometry is read.
        pages->setCurrentIndex(page);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    };
    turnTo(0);
    const QWidget *sGrid = m_app->find(u"sGrid"_s);
    const QWidget *ask = m_app->find(u"sGridAsk"_s);
    const QWidget *bid = m_app->find(u"sGridBid"_s);
    const QWidget *sheet = sGrid->parentWidget();
    // The ask book starts at least at half the sheet width, less 10 pixels; with a 960-pixel
    // sheet, for example, that is x >= 470, and the bid book must share the same left edge.
    QVERIFY(ask->x() >= sheet->width() / 2 - 10 && bid->x() == ask->x());
    // The ask book's top lies in the top quarter of the sheet, and the bid book's top lies no
    // higher than 30 pixels above the middle.
    QVERIFY(ask->y() < sheet->height() / 4);
    QVERIFY(bid->y() >= sheet->height() / 2 - 30);
    // The refresh and cancel buttons of each book end above the book's top, and the bid buttons
    // come below the whole ask book.
    QVERIFY(m_app->find(u"btnGetAsk"_s)->geometry().bottom() <= ask->y());
    QVERIFY(m_app->find(u"cmdCancelAskOrder"_s)->geometry().bottom() <= ask->y());
    QVERIFY(m_app->find(u"btnBid"_s)->geometry().bottom() <= bid->y());
    QVERIFY(m_app->find(u"btnBid"_s)->y() > ask->geometry().bottom());
    turnTo(1);
    // On TabSheet2 the memo is placed entirely below the trades grid.
    QVERIFY(m_app->find(u"Memo1"_s)->y() > m_app->find(u"sgridTrade"_s)->geometry().bottom());
}

void TestMainWindow::grids_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("colCount");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<IntList>("widths");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QSize>("designedSize"); // empty when the grid fills its place

    const QStringList orderHeaders{u"OrderId"_s, u"AssetId"_s, u"Account"_s, u"Quantity"_s, u"Price"_s};
    // sGrid holds 10000 rows against 500 in each of the other grids, and its last header is empty.
    QTest::newRow("sGrid") << u"sGrid"_s << 5 << 10000 << IntList{140, 85, 133, 51, 38} << true
                           << QStringList{u"AssetId"_s, u"Name"_s, u"Account"_s, u"Quantity"_s, QString()} << QSize();
    QTest::newRow("sGridAsk") << u"sGridAsk"_s << 5 << 500 << IntList{130, 108, 110, 51, 60} << true << orderHeaders
                              << QSize(485, 228);
    QTest::newRow("sGridBid") << u"sGridBid"_s << 5 << 500 << IntList{132, 107, 108, 57, 60} << true << orderHeaders
                              << QSize(485, 266);
    QTest::newRow("sgridTrade") << u"sgridTrade"_s << 7 << 500 << IntList{60, 57, 53, 136, 123, 152, 214} << false
                                << QStringList{u"timestamp"_s, u"price"_s, u"quantity"_s, u"bidOrderId"_s,
                                               u"askOrderId"_s, u"bidAccount"_s, u"askAccount"_s}
                                << QSize();
    QTest::newRow("sgridTransaction")
        << u"sgridTransaction"_s << 10 << 500 << IntList{142, 127, 32, 66, 32, 47, 154, 61, 58, 137} << true
        << QStringList{QString(), u"sender"_s, u"subtype"_s, u"amount"_s, u"fee"_s, u"confirmations"_s,
                       u"recipient"_s, u"quantity"_s, u"price 0.00"_s, QString()}
        << QSize();
}

void TestMainWindow::grids()
{
    QFETCH(QString, name);
    QFETCH(int, colCount);
    QFETCH(int, rowCount);
    QFETCH(IntList, widths);
    QFETCH(bool, editable);
    QFETCH(QStringList, headers);
    QFETCH(QSize, designedSize);

    const TStringGrid *grid = m_app->find<TStringGrid>(name);
    QVERIFY(grid);
    QCOMPARE(grid->ColCount(), colCount);
    QCOMPARE(grid->RowCount(), rowCount);
    QCOMPARE(grid->model()->rowCount(), rowCount - 1); // row 0 is the header
    for (int col = 0; col < colCount; ++col) {
        // The designed width, or as much wider as the header needs to be shown whole.
        const int headerWidth = grid->horizontalHeader()->sectionSizeHint(col);
        // A header wider than its designed width widens the column: the 32 designed for "subtype"
        // becomes the header's size hint if that hint is larger.
        QCOMPARE(grid->columnWidth(col), std::max(widths.at(col), headerWidth));
        QCOMPARE(grid->Cells(col, 0), headers.at(col));
        // The header is checked in two places: as row 0 of the Cells view and as the model's
        // horizontal header data.
        QCOMPARE(grid->model()->headerData(col, Qt::Horizontal).toString(), headers.at(col));
        // Row 1, the first data row, starts empty in every column.
        QCOMPARE(grid->Cells(col, 1), QString());
    }
    // Editability is checked both in the model's item flags and in the view's edit triggers, so
    // the two must agree.
    QCOMPARE(grid->model()->flags(grid->model()->index(0, 0)).testFlag(Qt::ItemIsEditable), editable);
    QCOMPARE(grid->editTriggers() == QAbstractItemView::NoEditTriggers, !editable);
    QVERIFY(!grid->horizontalHeader()->isHidden());
    QVERIFY(grid->verticalHeader()->isHidden());
    QCOMPARE(grid->rowHeight(0), 24);
    // The model has rowCount - 1 rows, so rowCount - 2 is its last: for sGrid that is row 9998 of
    // 9999.
    QCOMPARE(grid->rowHeight(rowCount - 2), 24);
    QVERIFY(grid->showGrid());
    QCOMPARE(grid->selectionMode(), QAbstractItemView::ContiguousSelection);
    // The current row starts at 1, the first row below the header.
    QCOMPARE(grid->Row(), 1);
    QVERIFY(!grid->accessibleName().isEmpty());
    // Only the two order books have a fixed designed size; page 0 is turned to and laid out before
    // they are measured.
    if (designedSize.isValid()) {
        auto *pages = m_app->find<QTabWidget>(u"PageControl2"_s);
        pages->setCurrentIndex(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(grid->size(), designedSize);
    }
}

void TestMainWindow::memo1()
{
    TMemo *memo = m_app->find<TMemo>(u"Memo1"_s);
    QVERIFY(memo);
    QCOMPARE(memo->size(), QSize(601, 158));
    QCOMPARE(memo->font().pointSize(), 11);
    QCOMPARE(memo->font().families().value(0), u"Tahoma"_s);
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(!memo->accessibleName().isEmpty());

    QTest::keyClicks(memo, u"first"_s);
    QTest::keyClick(memo, Qt::Key_Return);
    // Neither Return nor Enter starts a new line, so the typed text stays on one line as "first
    // line".
    QTest::keyClick(memo, Qt::Key_Enter);
    QTest::keyClicks(memo, u" line"_s);
    QCOMPARE(memo->toPlainText(), u"first line"_s);
}

void TestMainWindow::dialogsCreatedHidden_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("clientSize");

    QTest::newRow("settings") << u"SettingFrm"_s << u"TSettingFrm"_s << u"Setting test parameters"_s
                              << QSize(381, 306);
    QTest::newRow("issue asset") << u"IssueAssetFrm"_s << u"TIssueAssetFrm"_s << u"Issue Asset"_s << QSize(576, 349);
    QTest::newRow("place order") << u"PlaceOrderFrm"_s << u"TPlaceOrderFrm"_s
                                 << u"Place an ask order or a  bid order"_s << QSize(551, 369);
    QTest::newRow("transfer") << u"transferFrm"_s << u"TtransferFrm"_s << u"Transfer Asset"_s << QSize(595, 365);
}

void TestMainWindow::dialogsCreatedHidden()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, caption);
    QFETCH(QSize, clientSize);

    // Only direct children of Form1 count, so each dialog must be created with the main form as
    // its parent.
    const auto *dialog = m_app->program.Form1().findChild<QDialog *>(name, Qt::FindDirectChildrenOnly);
    QVERIFY2(dialog, qPrintable(name));
    QCOMPARE(QString::fromLatin1(dialog->metaObject()->className()), className);
    QCOMPARE(dialog->windowTitle(), caption);
    QCOMPARE(dialog->size(), clientSize);
    QVERIFY(dialog->isModal());
    // Every dialog is modal and still hidden right after start-up.
    QVERIFY(!dialog->isVisible());
}

void TestMainWindow::clientObjectsSignWithTheSettingsPhrase()
{
    // The client is created outside the program and outlives it; GetSecret ignores its two texts
    // and answers with the settings phrase.
    const TNXTThread client(true);
    QCOMPARE(client.GetSecret(u"any"_s, u"Secret input dialog"_s), QString()); // the setting starts empty
    m_app->program.DataNxt().SecretPhrase = u"a phrase"_s;
    QCOMPARE(client.GetSecret(QString(), QString()), u"a phrase"_s);
    m_app.reset(); // the program's end leaves no source behind
    // Once the program is gone, the client answers with an empty phrase and does not read the
    // destroyed settings.
    QCOMPARE(client.GetSecret(QString(), QString()), QString());
}

void TestMainWindow::countersStartAtZero()
{
    const TForm1 &form = m_app->program.Form1();
    // Focus flag and every list counter, including the last asset row, are zero before any list is
    // fetched.
    QCOMPARE(form.AskFocused(), false);
    QCOMPARE(form.AssetCount(), 0);
    QCOMPARE(form.AskCount(), 0);
    QCOMPARE(form.BidCount(), 0);
    QCOMPARE(form.TransCount(), 0);
    QCOMPARE(form.LastAssetRow(), 0);
}

void TestMainWindow::gridFocusSetsTheAskFlag_data()
{
    QTest::addColumn<QString>("previous"); // the grid that had the focus before
    QTest::addColumn<QString>("grid");
    QTest::addColumn<bool>("entering");
    QTest::addColumn<bool>("askFocused");

    // Entering any grid except the bid book sets the flag; entering the bid book clears it.
    // Leaving a grid keeps what it set, and sGrid leaves the flag as the ask book left it.
    QTest::newRow("bid to ask") << u"sGridBid"_s << u"sGridAsk"_s << true << true;
    QTest::newRow("bid to trades") << u"sGridBid"_s << u"sgridTrade"_s << true << true;
    QTest::newRow("bid to transactions") << u"sGridBid"_s << u"sgridTransaction"_s << true << true;
    QTest::newRow("ask to bid") << u"sGridAsk"_s << u"sGridBid"_s << true << false;
    QTest::newRow("leaving ask") << u"sGridBid"_s << u"sGridAsk"_s << false << true;
    QTest::newRow("leaving trades") << u"sGridBid"_s << u"sgridTrade"_s << false << true;
    QTest::newRow("leaving bid") << u"sGridAsk"_s << u"sGridBid"_s << false << false;
    QTest::newRow("sGrid changes nothing") << u"sGridAsk"_s << u"sGrid"_s << true << true;
}

void TestMainWindow::gridFocusSetsTheAskFlag()
{
    QFETCH(QString, previous);
    QFETCH(QString, grid);
    QFETCH(bool, entering);
    QFETCH(bool, askFocused);

    // Focusing the previous grid first puts the flag in a known state for the event under test.
    QFocusEvent before(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(m_app->find(previous), &before);
    QFocusEvent event(entering ? QEvent::FocusIn : QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(m_app->find(grid), &event);
    QCOMPARE(m_app->program.Form1().AskFocused(), askFocused);

    // Activating another window moves the focus between no controls.
    QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(m_app->find(u"sGridBid"_s), &deactivated);
    QCOMPARE(m_app->program.Form1().AskFocused(), askFocused);
}

namespace {

// A receiver whose slot always throws the program's Exception; its text carries a secretPhrase
// parameter so that redaction can be seen.
class ThrowingReceiver : public QObject
{
public:
    void fail() { throw Exception(u"the handler failed&secretPhrase=never shown"_s); }
};

} // namespace

// A failing handler ends at the general error handler, redacted, and the next event still runs.
void TestMainWindow::handlerFailureReachesTheGeneralErrorHandler()
{
    QPushButton button;
    ThrowingReceiver receiver;
    // The click is connected through OnEvent with the seams' error handler as the place where
    // failures land.
    OnEvent(&button, &QPushButton::clicked, &receiver, &ThrowingReceiver::fail, m_app->seams.errors());
    button.click();
    // The second click shows that the connection still delivers events after the first handler
    // threw.
    button.click();
    QCOMPARE(m_app->seams.errorTexts().size(), 2);
    QVERIFY(m_app->seams.errorTexts().first().startsWith(u"the handler failed"_s));
    // The text after the secretPhrase parameter is removed before the handler records it.
    QVERIFY(!m_app->seams.errorTexts().first().contains(u"never shown"_s));
}

void TestMainWindow::qtSeamsShowModalBoxes_data()
{
    QTest::addColumn<bool>("error");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QString>("shownText");
    QTest::newRow("message") << false << QMessageBox::Information << u"cancel succeed !"_s;
    QTest::newRow("general error") << true << QMessageBox::Critical << u"Connection refused"_s;
    // A reply that looks like HTML must still be shown as its literal text.
    QTest::newRow("reply that looks like HTML") << false << QMessageBox::Information
                                                << u"<html><body>Service unavailable</body></html>"_s;
}

// The running program's seams: a modal box titled with the application's name, showing the text.
void TestMainWindow::qtSeamsShowModalBoxes()
{
    QFETCH(bool, error);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QString, shownText);
    // Setting the application name first fixes the box title the checks expect.
    QCoreApplication::setApplicationName(u"Zentravo"_s);

    QString title, text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    // The zero-delay timer fires inside the modal box's own event loop; it records the box and
    // accepts it, so the blocking show call below returns.
    QTimer::singleShot(0, &m_app->program.Form1(), [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        format = box->textFormat();
        shownIcon = box->icon();
        box->accept();
    });
    // The Qt seams are built on their own here, apart from the program's recording seams.
    QtUserMessages messages;
    QtGeneralErrorHandler errors;
    if (error)
        errors.ShowException(shownText);
    else
        messages.ShowMessage(shownText);
    QCOMPARE(title, u"Zentravo"_s);
    QCOMPARE(text, shownText);
    QCOMPARE(format, Qt::PlainText); // node replies are shown as they came, never rendered
    QCOMPARE(shownIcon, icon);
}

void TestMainWindow::exitEndsTheApplication()
{
    // The click is queued so that it runs once exec has started the event loop that Exit has to
    // end.
    QTimer::singleShot(0, m_app->find<QToolButton>(u"ToolButton4"_s),
                       [this] { QTest::mouseClick(m_app->find<QToolButton>(u"ToolButton4"_s), Qt::LeftButton); });
    // Exit ends the event loop with code 0.
    QCOMPARE(QApplication::exec(), 0);
    // Leaving the program shows no message on the way out.
    QVERIFY(m_app->seams.shown().isEmpty());
}

// QTEST_MAIN creates the application and runs the slots, and the moc include supplies the
// meta-object code for the Q_OBJECT class defined in this file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
