// The main window and the settings dialog as a screen reader or a UI test tool reaches them:
// through the accessibility interfaces, every control by its name.
#include "app/dataNext.h"
#include "app/setting.h"
#include "testprogram.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDialog>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Interfaces = QList<QAccessibleInterface *>;

// The grids' cells are their own business (thousands of them); the walk stops at a table.
void Collect(QAccessibleInterface *node, Interfaces &into)
{
    // A null interface is skipped, so every entry in the returned list can be dereferenced without
    // a check.
    if (node == nullptr)
        return;
    // The node is added before the role test, so a table itself is listed (IsControl and
    // FindByName see it) while none of its cells are.
    into << node;
    if (node->role() == QAccessible::Table)
        return;
    // Depth-first, parent before children, so FindByName returns the first match in this tree
    // order.
    for (int i = 0; i < node->childCount(); ++i)
        Collect(node->child(i), into);
}

// Walks the window's tree again on each call and caches nothing, so a call made after a dialog
// opened or a widget changed sees the current tree.
Interfaces InterfacesOf(QWidget &window)
{
    Interfaces all;
    Collect(QAccessible::queryAccessibleInterface(&window), all);
    return all;
}

// What a user operates or reads: every control the program named, and every button, edit, check
// box, table and page tab, Qt's own included (the tool bar's overflow button, the tab bar's).
bool IsControl(QAccessibleInterface *node)
{
    // Static, so it is built once per run and shared by every call.
    static const QList<QAccessible::Role> controlRoles{
        QAccessible::PushButton, QAccessible::ButtonMenu, QAccessible::ButtonDropDown, QAccessible::CheckBox,
        QAccessible::EditableText, QAccessible::Table, QAccessible::PageTab};
    const QObject *object = node->object();
    // An object whose name starts with "qt_" is not counted as named by the program; it still
    // counts as a control when its role is in controlRoles.
    const bool namedByProgram = object && !object->objectName().isEmpty()
        && !object->objectName().startsWith(u"qt_"_s);
    // Either test is enough: "lbl1", a StaticText, counts by its name, although StaticText is not
    // a listed role.
    return namedByProgram || controlRoles.contains(node->role());
}

QString Describe(QAccessibleInterface *node)
{
    const QObject *object = node->object();
    // The first arg() fills %1 and %2 and the second fills %3; an interface without an object
    // gives "-" for the class and an empty name, for example -  "" (role N).
    return u"%1 \"%2\" (role %3)"_s.arg(object ? QString::fromLatin1(object->metaObject()->className()) : u"-"_s,
                                        object ? object->objectName() : QString())
        .arg(int(node->role()));
}

// Returns the first interface in tree order whose role and accessible Name match exactly and
// case-sensitively ("Asset  Min" needs both spaces), or nullptr when none does.
QAccessibleInterface *FindByName(QWidget &window, const QString &name, QAccessible::Role role)
{
    for (QAccessibleInterface *node : InterfacesOf(window)) {
        if (node->role() == role && node->text(QAccessible::Name) == name)
            return node;
    }
    return nullptr;
}

void Press(QAccessibleInterface *button)
{
    // Precondition: the interface must offer an action interface, because the result of
    // actionInterface() is used without a check.
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace

// init gives each test function, and each data row, a fresh program and cleanup frees it, so a
// toggled box or an edited setting does not carry into the next test.
class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyControlHasAName_data();
    void everyControlHasAName();
    void controlsAreFoundByName_data();
    void controlsAreFoundByName();
    void toolButtonPressReturnsBeforeItsDialog_data();
    void toolButtonPressReturnsBeforeItsDialog();
    void checkBoxToggles();
    void settingsWorkThroughTheBus();

private:
    // Maps a data row's window column to a widget: "SettingFrm" gives the settings dialog, and any
    // other string gives the main window.
    QWidget &window(const QString &name) const
    {
        if (name == u"SettingFrm"_s)
            return m_app->program.SettingFrm();
        return m_app->program.Form1();
    }

    std::unique_ptr<TestProgram> m_app;
};

void TestAccessibility::init()
{
    m_app = std::make_unique<TestProgram>();
    // The main window must be shown before its accessibility tree is walked; QVERIFY fails the
    // test if it is not exposed within the default timeout.
    QVERIFY(QTest::qWaitForWindowExposed(&m_app->program.Form1()));
}

void TestAccessibility::cleanup()
{
    m_app.reset();
}

void TestAccessibility::everyControlHasAName_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("main window") << u"Form1"_s;
    QTest::newRow("settings dialog") << u"SettingFrm"_s;
}

void TestAccessibility::everyControlHasAName()
{
    QFETCH(QString, window);
    QStringList unnamed;
    int controls = 0;
    // The local QString window hides the member function of the same name, so the call needs
    // this->.
    for (QAccessibleInterface *node : InterfacesOf(this->window(window))) {
        if (!IsControl(node))
            continue;
        ++controls;
        if (node->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << Describe(node);
    }
    // A lower bound, so a walk that found almost nothing cannot pass the unnamed check below with
    // an empty list.
    QVERIFY(controls > 10);
    // On failure the message lists every control without a name as Describe formats it, joined by
    // commas.
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", "_s)));
}

void TestAccessibility::controlsAreFoundByName_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("object"); // the control the name must lead to
    QTest::addColumn<QString>("action"); // empty when the control has none to offer

    const QString press = QAccessibleActionInterface::pressAction();
    // The names are read as UTF-8, and the window and object columns as Latin-1.
    const struct
    {
        const char *window, *name;
        QAccessible::Role role;
        const char *object;
        QString action;
    } rows[] = {
        {"Form1", "Issue Asset", QAccessible::Button, "btnTelReser", press},
        {"Form1", "Place Order", QAccessible::Button, "ToolButton10", press},
        {"Form1", "Answer-Transfer", QAccessible::Button, "ToolButton5", press},
        {"Form1", "Setting", QAccessible::Button, "btnArrange", press},
        {"Form1", "Help", QAccessible::Button, "ToolButton12", press},
        {"Form1", "Exit", QAccessible::Button, "ToolButton4", press},
        {"Form1", "Get Assetids", QAccessible::Button, "btnAssetIds", press},
        {"Form1", "Trade by Asset", QAccessible::Button, "cmdTrade", press},
        {"Form1", "transaction by account", QAccessible::Button, "cmdTrans", press},
        {"Form1", "cmdOpenfile", QAccessible::Button, "cmdOpenfile", press},
        {"Form1", "Button1", QAccessible::Button, "Button1", press},
        {"Form1", "Refresh Ask", QAccessible::Button, "btnGetAsk", press},
        {"Form1", "Cancel Ask", QAccessible::Button, "cmdCancelAskOrder", press},
        {"Form1", "Refresh Bid", QAccessible::Button, "btnBid", press},
        {"Form1", "Cancel Bid", QAccessible::Button, "cmdCancelBidOrder", press},
        {"Form1", "Show All my asset's trades", QAccessible::CheckBox, "chkTradeAccount",
         QAccessibleActionInterface::toggleAction()},
        {"Form1", "lbl1", QAccessible::StaticText, "lbl1", {}},
        {"Form1", "Assets", QAccessible::Table, "sGrid", {}},
        {"Form1", "Ask orders", QAccessible::Table, "sGridAsk", {}},
        {"Form1", "Bid orders", QAccessible::Table, "sGridBid", {}},
        {"Form1", "Trades", QAccessible::Table, "sgridTrade", {}},
        {"Form1", "Transactions", QAccessible::Table, "sgridTransaction", {}},
        {"Form1", "Requests and replies", QAccessible::EditableText, "Memo1", {}},
        {"Form1", "Notes", QAccessible::EditableText, "Memo2", {}},
        {"SettingFrm", "Nxt Node", QAccessible::EditableText, "edtNode", {}},
        {"SettingFrm", "Account NO", QAccessible::EditableText, "edtAccount", {}},
        {"SettingFrm", "Secret Phrase", QAccessible::EditableText, "edtSecretPhrase", {}},
        {"SettingFrm", "Asset  Min", QAccessible::EditableText, "edtMin", {}},
        {"SettingFrm", "Asset  Max", QAccessible::EditableText, "edtMax", {}},
        {"SettingFrm", "OK", QAccessible::Button, "BitBtn1", press},
        {"SettingFrm", "Cancel", QAccessible::Button, "BitBtn2", press},
    };
    // The object name is the row tag, so a failing row is reported by the control it expected;
    // each object appears once, so the tags stay distinct.
    for (const auto &row : rows) {
        QTest::newRow(row.object) << QString::fromLatin1(row.window) << QString::fromUtf8(row.name) << row.role
                                  << QString::fromLatin1(row.object) << row.action;
    }
}

void TestAccessibility::controlsAreFoundByName()
{
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, object);
    QFETCH(QString, action);

    QAccessibleInterface *node = FindByName(this->window(window), name, role);
    QVERIFY2(node, qPrintable(name));
    // The name has to lead to the intended object, not merely to some control with that role and
    // text.
    QCOMPARE(node->object()->objectName(), object);
    QVERIFY(!node->state().disabled);
    // Rows for tables, edits and lbl1 leave the action empty, so only the lookup, the object and
    // the enabled state are checked for them.
    if (!action.isEmpty()) {
        QVERIFY(node->actionInterface());
        QVERIFY(node->actionInterface()->actionNames().contains(action));
    }
}

void TestAccessibility::toolButtonPressReturnsBeforeItsDialog_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("Issue Asset") << u"Issue Asset"_s << u"IssueAssetFrm"_s;
    QTest::newRow("Place Order") << u"Place Order"_s << u"PlaceOrderFrm"_s;
    QTest::newRow("Answer-Transfer") << u"Answer-Transfer"_s << u"transferFrm"_s;
    QTest::newRow("Setting") << u"Setting"_s << u"SettingFrm"_s;
}

// A press through the bus returns at once; the dialog, same modality, runs afterwards.
void TestAccessibility::toolButtonPressReturnsBeforeItsDialog()
{
    QFETCH(QString, name);
    QFETCH(QString, dialog);
    QAccessibleInterface *button = FindByName(m_app->program.Form1(), name, QAccessible::Button);
    QVERIFY(button);

    // Any modal loop that starts is closed from inside at once, so a press that ran its dialog
    // within the call fails here instead of hanging the test.
    bool pressing = true;
    QString modalDuringPress, modalAfterPress;
    bool wasModal = false;
    QTimer closer;
    closer.setInterval(0);
    // With a zero interval the timer fires on every pass of any event loop, the dialog's own exec
    // loop included, so a modal started inside Press is caught while Press is still running.
    connect(&closer, &QTimer::timeout, this, [&] {
        auto *open = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (open == nullptr)
            return;
        (pressing ? modalDuringPress : modalAfterPress) = open->objectName();
        wasModal = open->isModal();
        // Rejecting ends the dialog's loop, so Press or processEvents returns instead of waiting
        // for a user.
        open->reject();
    });
    closer.start();
    Press(button);
    pressing = false;
    QCOMPARE(modalDuringPress, QString());

    // One pass lets the press's deferred work run while the timer is still active, so a dialog
    // opened now is closed from inside its loop and recorded in modalAfterPress.
    QCoreApplication::processEvents();
    closer.stop();
    // The dialogs whose handlers open nothing yet open nothing; none opens another window's dialog.
    if (dialog == u"SettingFrm"_s || !modalAfterPress.isEmpty()) {
        QCOMPARE(modalAfterPress, dialog);
        QVERIFY(wasModal);
    }
    QVERIFY(m_app->seams.shown().isEmpty());
}

void TestAccessibility::checkBoxToggles()
{
    QAccessibleInterface *box =
        FindByName(m_app->program.Form1(), u"Show All my asset's trades"_s, QAccessible::CheckBox);
    QVERIFY(box);
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    // QTRY_VERIFY polls until the widget found by its object name is checked, because the toggle
    // may take effect only after events are processed.
    QTRY_VERIFY(m_app->find<QCheckBox>(u"chkTradeAccount"_s)->isChecked());
    // The accessible state has to agree with the widget.
    QVERIFY(box->state().checked);
}

// "Setting" pressed, an edit filled and OK pressed, all through the bus, commits as a user's would.
void TestAccessibility::settingsWorkThroughTheBus()
{
    TSettingFrm &dialog = m_app->program.SettingFrm();
    QAccessibleInterface *setting = FindByName(m_app->program.Form1(), u"Setting"_s, QAccessible::Button);
    QVERIFY(setting);
    // Takes the press that opens the dialog, the dialog, and the steps to run while it is open;
    // the result says whether it opened and is checked below.
    const bool opened = OpenIntoModal([setting] { Press(setting); }, dialog, [&] {
        QAccessibleInterface *account = FindByName(dialog, u"Account NO"_s, QAccessible::EditableText);
        QAccessibleInterface *ok = FindByName(dialog, u"OK"_s, QAccessible::Button);
        if (!account || !account->editableTextInterface() || !ok) {
            dialog.reject(); // the account check below fails
            return;
        }
        // Inserts at position 0; the comparison with DataNxt expects exactly "4711", so this
        // relies on the edit starting empty.
        account->editableTextInterface()->insertText(0, u"4711"_s);
        Press(ok); // clicks a moment later, from the dialog's loop
    });
    QVERIFY(opened);
    // Polled, because the press on OK is only delivered later, from the dialog's loop.
    QTRY_VERIFY(!dialog.isVisible());
    // The text typed into the edit reaches DataNxt's Account only through OK.
    QCOMPARE(m_app->program.DataNxt().Account, u"4711"_s);
    QVERIFY(m_app->seams.shown().isEmpty());
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
