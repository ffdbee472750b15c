/*
 * Builds the main window from three static tables, one each for the tool bar buttons, the command
 * buttons and the string grids. Each entry names, through a member pointer, the field that
 * receives the widget it creates; the button entries also name the handler their click runs. The
 * constructor creates these widgets first and only then places them in the tool bar, the wrapping
 * command row and four tab pages, so the layout functions read members that are already set.
 * FormCreate then zeroes the counts and writes the grid headers. DataNxt() and Dialogs() throw
 * until AttachDataModule and AttachDialogs have supplied the data module and dialogs.
 */
#include "views/Unit_1.h"

#include "app/dataNext.h"
#include "app/settingCommit.h"
#include "app/workprogress.h"
#include "node/usermessages.h"
#include "node/error.h"
#include "node/redaction.h"
#include "widgets/qtseams.h"
#include "views/idcolumn.h"
#include "widgets/flowlayout.h"
#include "widgets/memo.h"
#include "widgets/statusline.h"
#include "widgets/stringgrid.h"
#include "widgets/tahoma.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// button is a member pointer, so CreateToolBar can store each new widget in the matching TForm1
// field; handler is a member function pointer that is called on this.
struct TForm1::ToolButtonDef
{
    QToolButton *TForm1::*button;
    QString name;
    QString caption;
    // When not empty, the hint takes the caption's place in the tooltip.
    QString hint;
    int picture; // index into the data module's ImageList1
    QKeySequence shortcut;
    void (TForm1::*handler)();
    // A handler that shows a modal dialog runs after the press has returned: a press through the
    // accessibility bus (a screen reader, a UI test tool) runs the handler inside its own call, and
    // a modal loop there would keep that call from returning until the dialog closed.
    bool opensModal;
};

struct TForm1::CommandDef
{
    QPushButton *TForm1::*button;
    QString name;
    QString caption;
    void (TForm1::*handler)();
    bool stoppable; // long work over rows: the Stop button ends it after the row in flight
};

// headers may be shorter than colCount; the columns past the end of the list get no header cell.
struct TForm1::GridDef
{
    TStringGrid *TForm1::*grid;
    QString name;
    QString accessibleName;
    int colCount;
    int rowCount; // header row included
    QList<int> colWidths;
    bool editable;
    QStringList headers; // row 0 by column, written by FormCreate
};

const std::vector<TForm1::ToolButtonDef> &TForm1::ToolButtons()
{
    // Built on the first call and kept for the program's life. The order of the entries is the
    // order of the buttons on the tool bar.
    static const std::vector<ToolButtonDef> buttons{
        {&TForm1::btnTelReser, u"btnTelReser"_s, u"Issue Asset"_s, u"开手牌"_s, 0, QKeySequence(u"Ctrl+I"_s),
         &TForm1::btnTelReserClick, true},
        {&TForm1::ToolButton10, u"ToolButton10"_s, u"Place Order"_s, {}, 4, QKeySequence(u"Ctrl+P"_s),
         &TForm1::ToolButton10Click, true},
        {&TForm1::ToolButton5, u"ToolButton5"_s, u"Answer-Transfer"_s, {}, 3, QKeySequence(u"Ctrl+T"_s),
         &TForm1::ToolButton5Click, true},
        {&TForm1::btnArrange, u"btnArrange"_s, u"Setting"_s, {}, 1, QKeySequence(u"Ctrl+S"_s),
         &TForm1::btnArrangeClick, true},
        {&TForm1::ToolButton12, u"ToolButton12"_s, u"Help"_s, {}, 2, QKeySequence(u"Ctrl+H"_s),
         &TForm1::ToolButton12Click, false},
        {&TForm1::ToolButton4, u"ToolButton4"_s, u"Exit"_s, {}, 11, QKeySequence(u"Ctrl+Q"_s),
         &TForm1::ToolButton4Click, false},
    };
    return buttons;
}

const std::vector<TForm1::CommandDef> &TForm1::Commands()
{
    // Static and const for the program's life. CreateCommands' click lambdas capture these entries
    // by reference, which stays valid only because this vector is never destroyed or changed.
    static const std::vector<CommandDef> commands{
        {&TForm1::btnAssetIds, u"btnAssetIds"_s, u"Get Assetids"_s, &TForm1::btnAssetIdsClick, true},
        {&TForm1::cmdTrade, u"cmdTrade"_s, u"Trade by Asset"_s, &TForm1::cmdTradeClick, true},
        {&TForm1::cmdTrans, u"cmdTrans"_s, u"transaction by account"_s, &TForm1::cmdTransClick, true},
        {&TForm1::cmdOpenfile, u"cmdOpenfile"_s, u"cmdOpenfile"_s, &TForm1::cmdOpenfileClick, false},
        {&TForm1::Button1, u"Button1"_s, u"Button1"_s, &TForm1::Button1Click, false},
        {&TForm1::btnGetAsk, u"btnGetAsk"_s, u"Refresh Ask"_s, &TForm1::btnGetAskClick, true},
        {&TForm1::cmdCancelAskOrder, u"cmdCancelAskOrder"_s, u"Cancel Ask"_s, &TForm1::cmdCancelAskOrderClick,
         false},
        {&TForm1::btnBid, u"btnBid"_s, u"Refresh Bid"_s, &TForm1::btnBidClick, true},
        {&TForm1::cmdCancelBidOrder, u"cmdCancelBidOrder"_s, u"Cancel Bid"_s, &TForm1::cmdCancelBidOrderClick,
         false},
    };
    return commands;
}

const std::vector<TForm1::GridDef> &TForm1::Grids()
{
    // Shared by both order books, so the ask and bid grids get the same five headers.
    static const QStringList orderHeaders{u"OrderId"_s, u"AssetId"_s, u"Account"_s, u"Quantity"_s, u"Price"_s};
    // FormCreate writes only the listed headers. sGrid's fifth column and the transaction grid's
    // tenth get none, and the transaction grid's column 0 gets an empty header.
    static const std::vector<GridDef> grids{
        {&TForm1::sGrid, u"sGrid"_s, u"Assets"_s, 5, 10000, {140, 85, 133, 51, 38}, true,
         {u"AssetId"_s, u"Name"_s, u"Account"_s, u"Quantity"_s}},
        {&TForm1::sGridAsk, u"sGridAsk"_s, u"Ask orders"_s, 5, 500, {130, 108, 110, 51, 60}, true, orderHeaders},
        {&TForm1::sGridBid, u"sGridBid"_s, u"Bid orders"_s, 5, 500, {132, 107, 108, 57, 60}, true, orderHeaders},
        {&TForm1::sgridTrade, u"sgridTrade"_s, u"Trades"_s, 7, 500, {60, 57, 53, 136, 123, 152, 214}, false,
         {u"timestamp"_s, u"price"_s, u"quantity"_s, u"bidOrderId"_s, u"askOrderId"_s, u"bidAccount"_s,
          u"askAccount"_s}},
        {&TForm1::sgridTransaction, u"sgridTransaction"_s, u"Transactions"_s, 10, 500,
         {142, 127, 32, 66, 32, 47, 154, 61, 58, 137}, true,
         {QString(), u"sender"_s, u"subtype"_s, u"amount"_s, u"fee"_s, u"confirmations"_s, u"recipient"_s,
          u"quantity"_s, u"price 0.00"_s}},
    };
    return grids;
}

// The order of steps matters. Widgets are made before the tabs and the command row that place
// them. StatusBar1 exists before any click can reach RunCommand. FormCreate runs last because it
// writes into the grids.
TForm1::TForm1(UserMessages &messages, GeneralErrorHandler &errors, WorkProgress &progress, QWidget *parent)
    : QWidget(parent), m_messages(messages), m_errors(errors), m_progress(progress)
{
    setObjectName(u"Form1"_s);
    setWindowTitle(u"Zentravo  version 0.2"_s);
    setFont(TahomaFont(8));
    resize(973, 701);

    CreateToolBar();
    CreateCommands();
    CreateGrids();
    ConnectGridFocus();

    PageControl2 = new QTabWidget(this);
    PageControl2->setObjectName(u"PageControl2"_s);
    PageControl2->setAccessibleName(u"Pages"_s);
    PageControl2->addTab(CreateTabSheet1(), u"TabSheet1"_s);
    PageControl2->addTab(CreateTabSheet2(), u"TabSheet2"_s);
    PageControl2->addTab(CreateTabSheet3(), u"TabSheet3"_s);
    PageControl2->addTab(CreateChartSheet(), u"Chart"_s);
    // Index 2 opens the window on TabSheet3, the transaction grid.
    PageControl2->setCurrentIndex(2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(CreateCommandRow());
    // Stretch 1 gives the tabs all the spare height; the tool bar, the command row and the status
    // line keep their own size.
    layout->addWidget(PageControl2, 1);
    StatusBar1 = new TStatusLine(m_progress, this);
    layout->addWidget(StatusBar1);

    FormCreate();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (!CloseAfterWaits(*this, *event))
        QWidget::closeEvent(event);
}

TForm1::~TForm1() = default;

// Zeroes the asset, bid and ask counts that StartListsAnew later passes to ClearRows as the number
// of filled rows, then writes row 0 of each grid.
void TForm1::FormCreate()
{
    nAssetCount = 0;
    nBidCount = 0;
    nAskCount = 0;
    for (const GridDef &def : Grids()) {
        for (int col = 0; col < def.headers.size(); ++col)
            (this->*def.grid)->SetCells(col, 0, def.headers[col]);
    }
}

// Stores the module that DataNxt() returns and gives each tool button the icon at its picture
// index. Until this runs the buttons have no icons and DataNxt() throws.
void TForm1::AttachDataModule(TDataNxt &dataNxt)
{
    m_dataNxt = &dataNxt;
    for (const ToolButtonDef &def : ToolButtons())
        (this->*def.button)->setIcon(QIcon(dataNxt.ImageList1.value(def.picture)));
}

void TForm1::AttachDialogs(const TForm1Dialogs &dialogs)
{
    m_dialogs = dialogs;
}

// Throws rather than dereferencing null, so a handler that runs before AttachDataModule ends in an
// Exception.
TDataNxt &TForm1::DataNxt() const
{
    if (m_dataNxt == nullptr)
        throw Exception(u"The data module does not exist yet."_s);
    return *m_dataNxt;
}

// All four dialogs must be set; if any one is missing, the whole set counts as absent.
const TForm1Dialogs &TForm1::Dialogs() const
{
    if (!m_dialogs.SettingFrm || !m_dialogs.IssueAssetFrm || !m_dialogs.PlaceOrderFrm || !m_dialogs.transferFrm)
        throw Exception(u"The dialogs do not exist yet."_s);
    return m_dialogs;
}

// Runs read and turns an EJsonError into a shown message and false, passing the message through
// RedactSecrets first. Exceptions of any other type reach the caller.
bool TForm1::ReadRecord(const std::function<void()> &read)
{
    try {
        read();
        return true;
    } catch (const EJsonError &e) {
        m_errors.ShowException(RedactSecrets(e.message()));
        return false;
    }
}

// js keeps only the last good reply's object. Any other outcome resets it, so code that reads js
// later finds it empty rather than holding an older reply.
const JsonReply &TForm1::KeepReply(const CheckedReply &reply)
{
    if (reply.outcome == ReplyOutcome::GoodReply)
        js = reply.object;
    else
        js.reset();
    return js;
}

// Returns true only when a good reply came and its ids were written. listed is read right after
// the call, so this relies on RunCheckedRequest calling the callback before it returns.
bool TForm1::FetchIdList(const QString &url, LeftoverConnection leftover, const char *member, TStringGrid &grid,
                         qint32 &count)
{
    bool listed = false;
    RunCheckedRequest(*DataNxt().IdHTTP1, url, leftover, [&](const CheckedReply &reply) {
        const JsonReply &list = KeepReply(reply);
        if (!list) {
            m_messages.ShowMessage(JsNotAssignedMessage());
            return;
        }
        const QStringList ids = MemberAsStringArray(*list, member);
        // WriteIdColumn receives the previous count before it is replaced. With 5 rows listed
        // before and 3 ids now, it sees the 3 ids with count 5, and count becomes 3 afterwards.
        WriteIdColumn(grid, ids, count);
        count = qint32(ids.size());
        grid.Repaint();
        listed = true;
    });
    return listed;
}

// None clears nothing. Any other value clears the transaction grid from row 1, keeping the header,
// and only All also empties the asset grid and both order books.
void TForm1::StartListsAnew(ListsAnew lists)
{
    if (lists == ListsAnew::None)
        return;
    sgridTransaction->ClearRows(1, nTransCount);
    nTransCount = 0;
    if (lists != ListsAnew::All)
        return;
    sGrid->ClearRows(1, nAssetCount);
    nAssetCount = 0;
    ClearOrderBooks();
}

void TForm1::ShowListLength(qint32 count)
{
    // repaint() draws at once instead of waiting for the event loop, so the count shows while a
    // long command is still running.
    lbl1->setText(QString::number(count));
    lbl1->repaint();
}

void TForm1::CreateToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    ToolBar1->setAccessibleName(u"Tool bar"_s);
    ToolBar1->setFixedHeight(56);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(32, 32));
    QPalette palette = ToolBar1->palette();
    palette.setColor(QPalette::Window, QColor(232, 232, 232));
    ToolBar1->setPalette(palette);
    ToolBar1->setBackgroundRole(QPalette::Window); // a tool bar fills with its button colour otherwise
    ToolBar1->setAutoFillBackground(true);

    for (const ToolButtonDef &def : ToolButtons()) {
        auto *button = new QToolButton(ToolBar1);
        button->setObjectName(def.name);
        button->setText(def.caption);
        // The shortcut belongs to the window, not to the button: a button the tool bar has moved
        // into its overflow menu is hidden, and a hidden button's own shortcut would not fire.
        const QString keys = def.shortcut.toString(QKeySequence::NativeText);
        // For example, "Place Order (Ctrl+P)" where the platform's native text for that shortcut
        // is Ctrl+P. The first button shows its hint here in place of its caption.
        button->setToolTip((def.hint.isEmpty() ? def.caption : def.hint) + u" ("_s + keys + u')');
        button->setAccessibleDescription(keys);
        auto *shortcut = new QShortcut(def.shortcut, this);
        shortcut->setObjectName(def.name + u"Shortcut"_s);
        // The shortcut clicks the button, so the key and the mouse take the same path, including
        // the queued connection used for modal handlers.
        connect(shortcut, &QShortcut::activated, button, &QToolButton::click);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(32, 32));
        button->setFixedSize(88, 52);
        button->setAutoRaise(true);
        ToolBar1->addWidget(button);
        this->*def.button = button;
        // Queued only for handlers that open a modal dialog, as opensModal explains; the others
        // use the automatic connection.
        OnEvent(button, &QToolButton::clicked, this, def.handler, m_errors,
                def.opensModal ? Qt::QueuedConnection : Qt::AutoConnection);
    }
    // The overflow button the tool bar shows when the window is too narrow for all its buttons.
    if (auto *more = ToolBar1->findChild<QToolButton *>(u"qt_toolbar_ext_button"_s))
        more->setAccessibleName(u"More tools"_s);

    // Added after the loop, so the notes memo follows the last button.
    Memo2 = new TMemo(ToolBar1);
    Memo2->setObjectName(u"Memo2"_s);
    Memo2->setAccessibleName(u"Notes"_s);
    Memo2->setFixedSize(427, 52);
    ToolBar1->addWidget(Memo2);
}

void TForm1::CreateCommands()
{
    for (const CommandDef &def : Commands()) {
        auto *button = new QPushButton(def.caption, this);
        button->setObjectName(def.name);
        this->*def.button = button;
        // def refers to an entry of the static Commands() table, so the reference captured here
        // stays valid for the window's life.
        connect(button, &QPushButton::clicked, this, OutsideWaits(this, [this, &def] {
                    RunHandler(m_errors, [this, &def] { RunCommand(def); });
                }));
    }
}

void TForm1::RunCommand(const CommandDef &command)
{
    // work is held for the whole run of the handler.
    const WorkProgress::Work work(m_progress);
    if (command.stoppable)
        ShowStop(StatusBar1->StopButton(), true);
    // The guard hides Stop on every way out, including an exception from the handler. It is
    // declared after work, so it runs before work is destroyed.
    const auto hideStop = qScopeGuard([this] { ShowStop(StatusBar1->StopButton(), false); });
    (this->*command.handler)();
}

void TForm1::CreateGrids()
{
    for (const GridDef &def : Grids()) {
        auto *grid = new TStringGrid(def.colCount, def.rowCount, def.colWidths, def.editable, this);
        grid->setObjectName(def.name);
        grid->setAccessibleName(def.accessibleName);
        this->*def.grid = grid;
    }
}

void TForm1::ConnectGridFocus()
{
    // The trade and transaction grids share the ask grid's Enter and Exit handlers; only the bid
    // grid has its own. These members are read here, so CreateGrids must run first.
    for (TStringGrid *grid : {sGridAsk, sgridTrade, sgridTransaction}) {
        OnEvent(grid, &TStringGrid::Enter, this, &TForm1::sGridAskEnter, m_errors);
        OnEvent(grid, &TStringGrid::Exit, this, &TForm1::sGridAskExit, m_errors);
    }
    OnEvent(sGridBid, &TStringGrid::Enter, this, &TForm1::sGridBidEnter, m_errors);
    OnEvent(sGridBid, &TStringGrid::Exit, this, &TForm1::sGridBidExit, m_errors);
}

// The commands wrap onto a second line in a window too narrow for them all, so no caption and
// no count in lbl1 is ever cut short.
QWidget *TForm1::CreateCommandRow()
{
    auto *row = new QWidget(this);
    lbl1 = new QLabel(u"lbl1"_s, row);
    lbl1->setObjectName(u"lbl1"_s);
    lbl1->setMinimumWidth(60);
    chkTradeAccount = new QCheckBox(u"Show All my asset's trades"_s, row);
    chkTradeAccount->setObjectName(u"chkTradeAccount"_s);
    Label1 = new QLabel(u"Ask Oders account:"_s, row);
    Label1->setObjectName(u"Label1"_s);
    Label2 = new QLabel(u"Bid Oders"_s, row);
    Label2->setObjectName(u"Label2"_s);

    auto *layout = new FlowLayout(row);
    layout->setContentsMargins(6, 8, 6, 9); // one line is 38 pixels high
    // The widgets made by CreateCommands are reparented into row when they are added. This list
    // sets their order along each wrapped line.
    for (QWidget *control : std::initializer_list<QWidget *>{btnAssetIds, cmdTrade, cmdTrans, lbl1, cmdOpenfile,
                                                             Button1, chkTradeAccount, Label1, Label2})
        layout->addWidget(control);
    return row;
}

namespace {

// Two buttons side by side, left aligned, over an order book.
QHBoxLayout *ButtonRow(QWidget *first, QWidget *second)
{
    auto *row = new QHBoxLayout;
    row->addWidget(first);
    row->addWidget(second);
    // The stretch takes the spare width, which keeps both buttons at the left.
    row->addStretch(1);
    return row;
}

// Created without a parent; addTab in the constructor takes it over.
QWidget *NewTabSheet(const QString &name)
{
    auto *sheet = new QWidget;
    sheet->setObjectName(name);
    sheet->setAccessibleName(name); // a screen reader names the page as its tab does
    return sheet;
}

} // namespace

// The asset grid on the left, the ask book near the top and the bid book in the lower half on the
// right. The books keep their designed size where the window has room; a book whose ids need more
// width takes it from the asset grid, and a window too low for both books makes them lower.
QWidget *TForm1::CreateTabSheet1()
{
    QWidget *sheet = NewTabSheet(u"TabSheet1"_s);
    sGridAsk->SetDesignedSize(QSize(485, 228));
    sGridBid->SetDesignedSize(QSize(485, 266));
    // Preferred lets the layout give a book more or less than its designed size, as the comment
    // above describes.
    for (TStringGrid *book : {sGridAsk, sGridBid})
        book->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    auto *orderBooks = new QVBoxLayout;
    orderBooks->addLayout(ButtonRow(btnGetAsk, cmdCancelAskOrder));
    orderBooks->addWidget(sGridAsk);
    // This stretch takes the spare height between the two books, which pushes the bid book down
    // into the lower half.
    orderBooks->addStretch(1);
    orderBooks->addLayout(ButtonRow(btnBid, cmdCancelBidOrder));
    orderBooks->addWidget(sGridBid);

    auto *layout = new QHBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives the asset grid the width the books leave over.
    layout->addWidget(sGrid, 1);
    layout->addLayout(orderBooks);
    return sheet;
}

// The trade grid and under it the memo that shows request URLs and replies.
QWidget *TForm1::CreateTabSheet2()
{
    QWidget *sheet = NewTabSheet(u"TabSheet2"_s);
    Memo1 = new TMemo(sheet);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setAccessibleName(u"Requests and replies"_s);
    Memo1->setFont(TahomaFont(11));
    Memo1->SetWordWrap(false);
    Memo1->SetWantReturns(false);
    Memo1->setFixedSize(601, 158);

    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sgridTrade, 1);
    // The trade grid takes all the spare height, and the memo keeps its fixed size at the left.
    layout->addWidget(Memo1, 0, Qt::AlignLeft);
    return sheet;
}

// The transaction grid fills the whole page, which is the page the window opens on.
QWidget *TForm1::CreateTabSheet3()
{
    QWidget *sheet = NewTabSheet(u"TabSheet3"_s);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sgridTransaction);
    return sheet;
}
