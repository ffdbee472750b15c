#pragma once

#include "widgets/filechooser.h"
#include "node/jsonreply.h"
#include "node/recordrows.h"
#include "node/requeststep.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

enum class ListsAnew;
class GeneralErrorHandler;
class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class TDataNxt;
class TIssueAssetFrm;
class TMemo;
class TPlaceOrderFrm;
class TSettingFrm;
class TTradeChart;
class TStringGrid;
class TStatusLine;
class TtransferFrm;
class UserMessages;
class WorkProgress;

// The dialogs the main window opens. They are created after it and live as long as it does.
struct TForm1Dialogs
{
    TSettingFrm *SettingFrm = nullptr;
    TIssueAssetFrm *IssueAssetFrm = nullptr;
    TPlaceOrderFrm *PlaceOrderFrm = nullptr;
    TtransferFrm *transferFrm = nullptr;
};

// The main window: tool bar, command row and the three tab pages with the five grids.
// Its handlers are spread over one source file per view.
class TForm1 final : public QWidget
{
    Q_OBJECT

public:
    // Builds the window and runs FormCreate, which must not need the data module:
    // the data module is created after the main window. The status line shows progress.
    TForm1(UserMessages &messages, GeneralErrorHandler &errors, WorkProgress &progress, QWidget *parent = nullptr);
    ~TForm1() override;

    // Resolves the tool bar's pictures from the data module's ImageList1.
    void AttachDataModule(TDataNxt &dataNxt);
    void AttachDialogs(const TForm1Dialogs &dialogs);

    // Tool bar.
    void btnTelReserClick();
    void ToolButton10Click();
    void ToolButton5Click();
    void btnArrangeClick();
    void ToolButton12Click();
    void ToolButton4Click();
    // Command row and the order books.
    void btnAssetIdsClick();
    void cmdTradeClick();
    void cmdTransClick();
    void cmdOpenfileClick();
    void Button1Click();
    void btnGetAskClick();
    void btnBidClick();
    void cmdCancelAskOrderClick();
    void cmdCancelBidOrderClick();
    // Focus of the grids.
    void sGridAskEnter();
    void sGridAskExit();
    void sGridBidEnter();
    void sGridBidExit();

    // Record lookups through the data module's shared client. js holds the reply object of a
    // good reply, else none; handleReply runs with it also when the request failed, and only
    // then does the failure go on. QueryNxtTransaction puts the URL into Memo1 before sending.
    void QueryNxtObject(int kind, const QString &id, const std::function<void(const JsonReply &)> &handleReply);
    void QueryNxtTransaction(int kind, const QString &id, const std::function<void(const JsonReply &)> &handleReply);

    // The selected asset is the asset grid's current row; the dialogs read its id and description
    // ("Assetid:" id " Name:" name " Qutnatity:" quantity, empty cells giving empty pieces).
    QString SelectedAssetId() const;
    QString AssetDescription() const;

    // The n-th line of Memo1 (n from 1) that begins with "**", or empty text.
    QString GetMarkedLine(int n) const;

    // Test seams. The open-file dialog's answer for cmdOpenfile (a path, or none when cancelled;
    // filter as "Text Files (*.txt)"), and the URL Button1 posts to, which the program never changes.
    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void SetPostTestUrl(const QString &url) { m_postTestUrl = url; }

    // The private counters, readable for the views' callers and tests.
    bool AskFocused() const { return bAskFocused; }
    qint32 AssetCount() const { return nAssetCount; }
    qint32 AskCount() const { return nAskCount; }
    qint32 BidCount() const { return nBidCount; }
    qint32 TransCount() const { return nTransCount; }
    qint32 LastAssetRow() const { return nLastAssetRow; }

    // The trades the last trade listing loaded, in the node's order (for a chart). Replaced by
    // each listing with a good reply; tradesLoaded() follows once its account lookups are over.
    const QList<TradeRow> &LoadedTrades() const { return m_loadedTrades; }

    // Order books: side 2 is the ask side, 3 the bid side.
    void RefreshOrderBook(int side);
    void ClearOrderBooks();
    void CancelOrder(int side);

signals:
    void tradesLoaded();

protected:
    // A close asked for while a command waits on the node takes effect once the command is over.
    void closeEvent(QCloseEvent *event) override;

private:
    struct ToolButtonDef;
    struct CommandDef;
    struct GridDef;
    static const std::vector<ToolButtonDef> &ToolButtons();
    static const std::vector<CommandDef> &Commands();
    static const std::vector<GridDef> &Grids();

    void FormCreate();
    // A command of the command row: the windows busy while it runs, and the Stop button shown
    // when it is long work that loops over rows.
    void RunCommand(const CommandDef &command);
    void CreateToolBar();
    void CreateCommands();
    void CreateGrids();
    QWidget *CreateCommandRow();
    QWidget *CreateTabSheet1();
    QWidget *CreateTabSheet2();
    QWidget *CreateTabSheet3();
    QWidget *CreateChartSheet();
    void ShowTradesChart();
    void ConnectGridFocus();

    TDataNxt &DataNxt() const; // raises while the data module is not attached yet
    struct OrderBookSide;
    OrderBookSide BookSide(int side);
    // The id-list request of a view: on a good reply the list member's ids go into column 0 of
    // grid (WriteIdColumn, count the previous list's length), count takes their number and the
    // grid is painted at once; true then.
    // Any other outcome shows "error: js not assigned!" and changes nothing; a failed GET then
    // goes on. A list member missing or not of strings raises before anything changes.
    bool FetchIdList(const QString &url, LeftoverConnection leftover, const char *member, TStringGrid &grid,
                     qint32 &count);
    void ShowListLength(qint32 count); // lbl1, painted at once
    // Forgets the lists a settings commit made stale: their rows are emptied and their counts go
    // to 0, so the next click fetches each list again.
    void StartListsAnew(ListsAnew lists);
    void ListTradeAccounts();
    // Reads one record's row for a loop; a record of unexpected form is reported through the
    // general error handler and skipped (nothing of its row written), and the loop goes on.
    bool ReadRecord(const std::function<void()> &read);
    // A good reply's object, kept in js; none (and js none) for any other outcome.
    const JsonReply &KeepReply(const CheckedReply &reply);
    const TForm1Dialogs &Dialogs() const; // raises while the dialogs are not attached yet

    JsonReply js; // the most recent reply object of the views and lookups, or none

    UserMessages &m_messages;
    GeneralErrorHandler &m_errors;
    WorkProgress &m_progress;
    TDataNxt *m_dataNxt = nullptr;
    TForm1Dialogs m_dialogs;
    FileChooser m_chooseFile;  // none: the open-file dialog OpenDialog1
    QString m_postTestUrl;     // empty: the node on this machine

    QToolBar *ToolBar1 = nullptr;
    QToolButton *btnTelReser = nullptr;
    QToolButton *ToolButton10 = nullptr;
    QToolButton *ToolButton5 = nullptr;
    QToolButton *btnArrange = nullptr;
    QToolButton *ToolButton12 = nullptr;
    QToolButton *ToolButton4 = nullptr;
    TMemo *Memo2 = nullptr;

    QPushButton *btnAssetIds = nullptr;
    QPushButton *cmdTrade = nullptr;
    QPushButton *cmdTrans = nullptr;
    QLabel *lbl1 = nullptr;
    QPushButton *cmdOpenfile = nullptr;
    QPushButton *Button1 = nullptr;
    QCheckBox *chkTradeAccount = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;

    QTabWidget *PageControl2 = nullptr;
    TStringGrid *sGrid = nullptr;
    TStringGrid *sGridAsk = nullptr;
    TStringGrid *sGridBid = nullptr;
    TStringGrid *sgridTrade = nullptr;
    TStringGrid *sgridTransaction = nullptr;
    QPushButton *btnGetAsk = nullptr;
    QPushButton *cmdCancelAskOrder = nullptr;
    QPushButton *btnBid = nullptr;
    QPushButton *cmdCancelBidOrder = nullptr;
    TMemo *Memo1 = nullptr;
    TTradeChart *chartTrades = nullptr; // the "Chart" tab
    TStatusLine *StatusBar1 = nullptr;

    bool bAskFocused = false;
    qint32 nAssetCount = 0;
    qint32 nAskCount = 0;
    qint32 nBidCount = 0;
    qint32 nTransCount = 0;
    qint32 nLastAssetRow = 0;

    QList<TradeRow> m_loadedTrades;
};
