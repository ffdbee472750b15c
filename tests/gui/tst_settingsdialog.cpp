// The settings dialog driven through the main window's "Setting" button, as a user would.
#include "app/dataNext.h"
#include "app/setting.h"
#include "app/startupoptions.h"
#include "node/httpclient.h"
#include "testcertificates.h"
#include "testprogram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The default prefix is the default node with "/nxt?" appended. The okCommitsTheEdits rows show
// the same rule for other nodes.
const QString DefaultNode = u"http://127.0.0.1:6876"_s;
const QString DefaultPrefix = u"http://127.0.0.1:6876/nxt?"_s;

// Holds the texts of the five edits in dialog order, so one call can capture what the dialog shows
// at a given moment.
struct EditTexts
{
    QString node, account, secretPhrase, min, max;
};

} // namespace

class TestSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensWithTheCurrentSettings();
    void masksTheSecretPhrase();
    void tabOrder();
    void leavingAssetMinChoosesANodeProfile_data();
    void leavingAssetMinChoosesANodeProfile();
    void realFocusMovesLeaveAssetMin_data();
    void realFocusMovesLeaveAssetMin();
    void closingWhileAssetMinHasTheFocus_data();
    void closingWhileAssetMinHasTheFocus();
    void openingIsNoExitFromAssetMin();
    void okCommitsTheEdits_data();
    void okCommitsTheEdits();
    void reopeningShowsTheCommittedSettings();
    void timeSourceRowShowsAndCommits();
    void trustedCertificateRowShowsChoosesAndCommits();
    void trustedCertificateRefusedKeepsItsOldValue_data();
    void trustedCertificateRefusedKeepsItsOldValue();
    void plainHttpWarningOncePerCommit_data();
    void plainHttpWarningOncePerCommit();
    void nodeOptionIsTheNodeSetting();

private:
    // Looks the edit up by object name inside the settings dialog rather than the main window.
    QLineEdit *edit(const QString &name) const
    {
        return TestProgram::findIn<QLineEdit>(m_app->program.SettingFrm(), name);
    }
    void type(const QString &editName, const QString &text) const;
    void leave(const QString &editName, Qt::FocusReason reason) const;
    // Clicks into the edit, as a user does to give it the focus, and types over its text.
    void clickAndType(const QString &editName, const QString &text) const;
    EditTexts editTexts() const;
    // Opens the dialog with "Setting", runs act in it, then closes it with the named button.
    bool runDialog(const std::function<void()> &act, const QString &closeWith);
    QStringList logFiles() const;

    std::unique_ptr<TestProgram> m_app;
};

void TestSettingsDialog::init()
{
    m_app = std::make_unique<TestProgram>();
    QVERIFY(QTest::qWaitForWindowExposed(&m_app->program.Form1()));
}

void TestSettingsDialog::cleanup()
{
    m_app.reset();
}

// Clears the edit and then sends key clicks. The focus is never moved, so no focus-out reaches the
// edit; leave() sends one separately when a test needs it.
void TestSettingsDialog::type(const QString &editName, const QString &text) const
{
    QLineEdit *target = edit(editName);
    target->clear();
    QTest::keyClicks(target, text);
}

// What the dialog sees when the focus leaves the edit.
void TestSettingsDialog::leave(const QString &editName, Qt::FocusReason reason) const
{
    // Sends a synthetic FocusOut event with the given reason straight to the edit. The real focus
    // does not move, so only the dialog's focus-out handling sees it, with whatever reason the row
    // chooses.
    QFocusEvent focusOut(QEvent::FocusOut, reason);
    QApplication::sendEvent(edit(editName), &focusOut);
}

void TestSettingsDialog::clickAndType(const QString &editName, const QString &text) const
{
    QLineEdit *target = edit(editName);
    // The click gives the edit real focus. Ctrl+A then selects the existing text so the typing
    // replaces it.
    QTest::mouseClick(target, Qt::LeftButton);
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(target, text);
}

EditTexts TestSettingsDialog::editTexts() const
{
    return {edit(u"edtNode"_s)->text(), edit(u"edtAccount"_s)->text(), edit(u"edtSecretPhrase"_s)->text(),
            edit(u"edtMin"_s)->text(), edit(u"edtMax"_s)->text()};
}

// Clicks "Setting" and runs act and then the closing click while the modal dialog is up.
// ClickIntoModal's result is returned, and every caller QVERIFYs it.
bool TestSettingsDialog::runDialog(const std::function<void()> &act, const QString &closeWith)
{
    TSettingFrm &dialog = m_app->program.SettingFrm();
    // act and closeWith are copied into the lambda; the dialog is captured by reference.
    return ClickIntoModal(m_app->find<QToolButton>(u"btnArrange"_s), dialog, [&dialog, act, closeWith] {
        act();
        QTest::mouseClick(TestProgram::findIn<QPushButton>(dialog, closeWith), Qt::LeftButton);
    });
}

// Only file names matching *.log in the program's log directory are listed. The tests expect
// "<profile>.log" after a profile is chosen and an empty list otherwise.
QStringList TestSettingsDialog::logFiles() const
{
    return QDir(m_app->logDir.path()).entryList({u"*.log"_s}, QDir::Files);
}

// Closing with BitBtn2 (Cancel) lets the test read the defaults without committing anything. The
// defaults are the default node, a blank account and phrase, min 1 and max 1000.
void TestSettingsDialog::opensWithTheCurrentSettings()
{
    EditTexts shown;
    QVERIFY(runDialog([&] { shown = editTexts(); }, u"BitBtn2"_s));
    QCOMPARE(shown.node, DefaultNode);
    QCOMPARE(shown.account, QString());
    QCOMPARE(shown.secretPhrase, QString());
    QCOMPARE(shown.min, u"1"_s);
    QCOMPARE(shown.max, u"1000"_s);
    QVERIFY(m_app->seams.shown().isEmpty());
}

// The phrase is typed, then both the echo mode and the displayed text are read while the dialog is
// still open. The displayed text must not contain the typed word.
void TestSettingsDialog::masksTheSecretPhrase()
{
    QString displayed;
    QLineEdit::EchoMode mode = QLineEdit::Normal;
    QVERIFY(runDialog(
        [&] {
            type(u"edtSecretPhrase"_s, u"my secret words"_s);
            mode = edit(u"edtSecretPhrase"_s)->echoMode();
            displayed = edit(u"edtSecretPhrase"_s)->displayText();
        },
        u"BitBtn2"_s));
    QCOMPARE(mode, QLineEdit::Password);
    QVERIFY(!displayed.contains(u"secret"_s));
}

// Walks nextInFocusChain from the node edit and records only names from the expected list, so
// labels and the later rows are skipped. The loop stops once it comes back to the node edit, or
// once more names than expected have been gathered. The result shows that the min and max edits
// come after both buttons.
void TestSettingsDialog::tabOrder()
{
    const QStringList expected{u"edtNode"_s, u"edtAccount"_s, u"edtSecretPhrase"_s, u"BitBtn1"_s,
                               u"BitBtn2"_s, u"edtMin"_s, u"edtMax"_s};
    QStringList chain;
    QWidget *widget = edit(u"edtNode"_s);
    do {
        if (expected.contains(widget->objectName()))
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != edit(u"edtNode"_s) && chain.size() <= expected.size());
    QCOMPARE(chain, expected);
}

// The user fills the first three edits, types into "Asset  Min", leaves it and then cancels.
void TestSettingsDialog::leavingAssetMinChoosesANodeProfile_data()
{
    QTest::addColumn<QString>("minText");
    QTest::addColumn<Qt::FocusReason>("reason");
    // A profile of 0 means no profile is chosen; otherwise it is the profile number that leaving
    // the edit should load.
    QTest::addColumn<int>("profile"); // 0: no profile chosen
    QTest::addColumn<bool>("conversionError");

    // The digits 1, 7 and 8 choose the profile of that number, whatever the focus reason (Tab,
    // mouse or Backtab). The values 0, 9 and -7 are out of range and choose nothing. "abc" gives
    // exactly one conversion error naming the text. ActiveWindowFocusReason counts as no exit,
    // even for a valid "7".
    QTest::newRow("7: local node") << u"7"_s << Qt::TabFocusReason << 7 << false;
    QTest::newRow("1: first profile") << u"1"_s << Qt::MouseFocusReason << 1 << false;
    QTest::newRow("8: last profile") << u"8"_s << Qt::BacktabFocusReason << 8 << false;
    QTest::newRow("9: beyond the profiles") << u"9"_s << Qt::TabFocusReason << 0 << false;
    QTest::newRow("0: before the profiles") << u"0"_s << Qt::TabFocusReason << 0 << false;
    QTest::newRow("-7: negative") << u"-7"_s << Qt::TabFocusReason << 0 << false;
    QTest::newRow("abc: not a number") << u"abc"_s << Qt::TabFocusReason << 0 << true;
    QTest::newRow("7, window deactivated: no exit") << u"7"_s << Qt::ActiveWindowFocusReason << 0 << false;
}

void TestSettingsDialog::leavingAssetMinChoosesANodeProfile()
{
    QFETCH(QString, minText);
    QFETCH(Qt::FocusReason, reason);
    QFETCH(int, profile);
    QFETCH(bool, conversionError);
    const TDataNxt &data = m_app->program.DataNxt();
    // Every typed text differs from the defaults and from the profiles, so each comparison below
    // shows where a value came from.
    const EditTexts typed{u"http://elsewhere.invalid:1"_s, u"12345"_s, u"typed phrase"_s, minText, u"1000"_s};

    EditTexts afterLeaving;
    QVERIFY(runDialog(
        [&] {
            type(u"edtNode"_s, typed.node);
            type(u"edtAccount"_s, typed.account);
            type(u"edtSecretPhrase"_s, typed.secretPhrase);
            type(u"edtMin"_s, typed.min);
            leave(u"edtMin"_s, reason);
            afterLeaving = editTexts();
        },
        u"BitBtn2"_s));

    // When a profile is chosen, the node and phrase come from PeerAccount, indexed directly by the
    // profile number (row "7" reads PeerAccount.at(7)). The account is cleared, and nLog becomes
    // the number. A single log file "<n>.log" holds the expected prefix bytes, "<n> setting ok"
    // and CRLF.
    if (profile > 0) {
        QCOMPARE(afterLeaving.node, data.PeerAccount.at(size_t(profile)).node);
        QCOMPARE(afterLeaving.account, QString());
        QCOMPARE(afterLeaving.secretPhrase, data.PeerAccount.at(size_t(profile)).secretPhrase);
        QCOMPARE(data.nLog, profile);
        const QString logName = QString::number(profile) + u".log"_s;
        QCOMPARE(logFiles(), QStringList{logName});
        QFile log(QDir(m_app->logDir.path()).filePath(logName));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll(), "\xEF\xBB\xBF" + QByteArray::number(profile) + " setting ok\r\n");
    } else {
        QCOMPARE(afterLeaving.node, typed.node);
        QCOMPARE(afterLeaving.account, typed.account);
        QCOMPARE(afterLeaving.secretPhrase, typed.secretPhrase);
        QCOMPARE(data.nLog, 0);
        QCOMPARE(logFiles(), QStringList());
    }
    // The min edit keeps its text in every row, including "abc".
    QCOMPARE(afterLeaving.min, minText);

    // Only the "abc" row reports an error, and no row shows a message.
    const QStringList errors = m_app->seams.errorTexts();
    QCOMPARE(errors.size(), conversionError ? 1 : 0);
    if (conversionError)
        QVERIFY2(errors.first().contains(minText), qPrintable(errors.first()));
    QVERIFY(m_app->seams.messageTexts().isEmpty());

    // Cancel takes nothing over; only the profile number stays.
    QCOMPARE(data.NxtNode, DefaultNode);
    // The prefix stays at the default, even in rows where a profile node was loaded into the edit.
    QCOMPARE(data.myHttp, DefaultPrefix);
    QCOMPARE(data.Account, QString());
    QCOMPARE(data.SecretPhrase, QString());
    QCOMPARE(data.nMin, 1);
    QCOMPARE(data.nMax, 1000);
}

// The focus leaves "Asset  Min" the way a user moves it: by key or by mouse.
void TestSettingsDialog::realFocusMovesLeaveAssetMin_data()
{
    // The move is either a key name or the object name of the edit that gets clicked.
    QTest::addColumn<QString>("move"); // a key, or the control clicked
    QTest::addColumn<QString>("focusAfter");
    // Tab reaches the max edit and Shift+Tab reaches BitBtn2, the neighbours of the min edit in
    // the chain that tabOrder checks.
    QTest::newRow("Tab") << u"Tab"_s << u"edtMax"_s;
    QTest::newRow("Shift+Tab") << u"Shift+Tab"_s << u"BitBtn2"_s;
    QTest::newRow("click into Account NO") << u"edtAccount"_s << u"edtAccount"_s;
    QTest::newRow("click into Nxt Node") << u"edtNode"_s << u"edtNode"_s;
}

void TestSettingsDialog::realFocusMovesLeaveAssetMin()
{
    QFETCH(QString, move);
    QFETCH(QString, focusAfter);
    TSettingFrm &dialog = m_app->program.SettingFrm();
    // Profile 3 is the one the "3" typed into the min edit should load.
    const TPeerProfile &profile = m_app->program.DataNxt().PeerAccount.at(3);

    EditTexts afterLeaving;
    QString focused, focusedBefore;
    QVERIFY(runDialog(
        [&] {
            // Real key and mouse focus moves need the dialog to be the active window, so the test
            // waits until it is.
            QTRY_COMPARE(QApplication::activeWindow(), &dialog);
            type(u"edtAccount"_s, u"12345"_s);
            // focusedBefore confirms that clickAndType really put the focus in the min edit before
            // the move.
            clickAndType(u"edtMin"_s, u"3"_s);
            focusedBefore = QApplication::focusWidget()->objectName();
            if (move == u"Tab"_s)
                QTest::keyClick(edit(u"edtMin"_s), Qt::Key_Tab);
            else if (move == u"Shift+Tab"_s)
                QTest::keyClick(edit(u"edtMin"_s), Qt::Key_Backtab, Qt::ShiftModifier);
            else
                QTest::mouseClick(edit(move), Qt::LeftButton);
            focused = QApplication::focusWidget()->objectName();
            afterLeaving = editTexts();
        },
        u"BitBtn2"_s));

    // Every real move counts as an exit. The node comes from profile 3, the account "12345" is
    // cleared, and min stays "3".
    QCOMPARE(focusedBefore, u"edtMin"_s);
    QCOMPARE(focused, focusAfter);
    QCOMPARE(afterLeaving.node, profile.node);
    QCOMPARE(afterLeaving.account, QString());
    QCOMPARE(afterLeaving.min, u"3"_s);
    QCOMPARE(m_app->program.DataNxt().nLog, 3);
    QCOMPARE(logFiles(), QStringList{u"3.log"_s});
    QVERIFY(m_app->seams.shown().isEmpty());
}

// OK pressed with the mouse takes the focus from "Asset  Min" first, so the profile is chosen and
// then committed; Enter and Escape close the dialog with the focus still in the edit: no exit.
void TestSettingsDialog::closingWhileAssetMinHasTheFocus_data()
{
    QTest::addColumn<QString>("close");
    QTest::addColumn<bool>("committed");
    QTest::addColumn<bool>("profileChosen");
    // Both OK and Enter commit; only the mouse clicks choose the profile first.
    QTest::newRow("OK clicked") << u"click OK"_s << true << true;
    QTest::newRow("Cancel clicked") << u"click Cancel"_s << false << true;
    QTest::newRow("Enter") << u"Enter"_s << true << false;
    QTest::newRow("Escape") << u"Escape"_s << false << false;
}

void TestSettingsDialog::closingWhileAssetMinHasTheFocus()
{
    QFETCH(QString, close);
    QFETCH(bool, committed);
    QFETCH(bool, profileChosen);
    TSettingFrm &dialog = m_app->program.SettingFrm();
    const TDataNxt &data = m_app->program.DataNxt();
    // This node differs from the default and from profile 3's node, so NxtNode shows which one was
    // committed.
    const QString typedNode = u"http://127.0.0.1:7000"_s;

    QString focused;
    // ClickIntoModal is called directly because each row closes the dialog its own way, by key or
    // by a click, instead of through runDialog's single button click.
    const bool opened = ClickIntoModal(m_app->find<QToolButton>(u"btnArrange"_s), dialog, [&] {
        QTRY_COMPARE(QApplication::activeWindow(), &dialog);
        type(u"edtNode"_s, typedNode);
        type(u"edtAccount"_s, u"12345"_s);
        clickAndType(u"edtMin"_s, u"3"_s);
        focused = QApplication::focusWidget()->objectName();
        if (close == u"click OK"_s)
            QTest::mouseClick(TestProgram::findIn<QPushButton>(dialog, u"BitBtn1"_s), Qt::LeftButton);
        else if (close == u"click Cancel"_s)
            QTest::mouseClick(TestProgram::findIn<QPushButton>(dialog, u"BitBtn2"_s), Qt::LeftButton);
        else
            QTest::keyClick(edit(u"edtMin"_s), close == u"Enter"_s ? Qt::Key_Return : Qt::Key_Escape);
    });
    QVERIFY(opened);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(focused, u"edtMin"_s);

    const QString profileNode = data.PeerAccount.at(3).node;
    QCOMPARE(data.nLog, profileChosen ? 3 : 0);
    QCOMPARE(logFiles(), profileChosen ? QStringList{u"3.log"_s} : QStringList());
    // With OK clicked, the profile load replaced the node and account before OK read them, so
    // profile 3's node and a blank account are taken. With Enter the typed node and "12345" are
    // taken. min is 3 in both cases.
    if (committed) {
        QCOMPARE(data.NxtNode, profileChosen ? profileNode : typedNode);
        QCOMPARE(data.Account, profileChosen ? QString() : u"12345"_s);
        QCOMPARE(data.nMin, 3);
    } else {
        QCOMPARE(data.NxtNode, DefaultNode);
        QCOMPARE(data.nMin, 1);
    }
    QVERIFY(m_app->seams.shown().isEmpty());
}

// Placing the focus on "Nxt Node" for a new showing is no exit of the user's from "Asset  Min",
// even where the focus was left in it: the "1" in the edit must not load profile 1. Closing the
// dialog by a click on Cancel, right as it opened for the second time, leaves the focus passed on
// to the next control in the tab order, "Asset  Min", for the next opening to take from it.
void TestSettingsDialog::openingIsNoExitFromAssetMin()
{
    TSettingFrm &dialog = m_app->program.SettingFrm();
    // Two openings with no typing: one closed with OK, one with Cancel. The min edit still holds
    // its default "1".
    QVERIFY(runDialog([] {}, u"BitBtn1"_s));
    QVERIFY(runDialog([] {}, u"BitBtn2"_s));

    EditTexts shown;
    QString focused;
    QVERIFY(runDialog(
        [&] {
            QTRY_COMPARE(QApplication::activeWindow(), &dialog);
            shown = editTexts();
            focused = QApplication::focusWidget()->objectName();
        },
        u"BitBtn2"_s));
    QCOMPARE(focused, u"edtNode"_s);
    QCOMPARE(shown.node, DefaultNode);
    QCOMPARE(shown.min, u"1"_s);
    // nLog 0 and no log file show that profile 1 was not loaded when the dialog opened the third
    // time.
    QCOMPARE(m_app->program.DataNxt().nLog, 0);
    QCOMPARE(logFiles(), QStringList());
    QVERIFY(m_app->seams.shown().isEmpty());
}

void TestSettingsDialog::okCommitsTheEdits_data()
{
    // The five typed texts are in the same order as the edits list in okCommitsTheEdits.
    QTest::addColumn<QStringList>("typed"); // node, account, secret phrase, min, max
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("secretPhrase");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("badNumber"); // the text the error names, empty when none

    // All the texts are trimmed on OK, and the prefix is built from the trimmed node.
    QTest::newRow("blanks around the texts")
        << QStringList{u"  http://127.0.0.1:7000  "_s, u" 42 "_s, u" two words "_s, u"10"_s, u"300"_s}
        << u"http://127.0.0.1:7000"_s << u"42"_s << u"two words"_s << 10 << 300
        << u"http://127.0.0.1:7000/nxt?"_s << QString();
    QTest::newRow("node ending in a slash")
        << QStringList{u"http://127.0.0.1:7000/"_s, u"42"_s, QString(), u"10"_s, u"300"_s}
        << u"http://127.0.0.1:7000/"_s << u"42"_s << QString() << 10 << 300 << u"http://127.0.0.1:7000//nxt?"_s
        << QString();
    // An empty node gives the prefix "/nxt?" alone. A min above the max is taken as typed, without
    // any error.
    QTest::newRow("empty node and min above max")
        << QStringList{QString(), QString(), QString(), u"500"_s, u"20"_s} << QString() << QString() << QString()
        << 500 << 20 << u"/nxt?"_s << QString();
    // A bad max keeps 1000, but the node, account, phrase and min 12 are taken. The prefix stays
    // at the default even though the node changed, and one error names "1x0".
    QTest::newRow("letters in max: all before it taken")
        << QStringList{u"http://127.0.0.1:7000"_s, u"42"_s, u"phrase"_s, u"12"_s, u"1x0"_s}
        << u"http://127.0.0.1:7000"_s << u"42"_s << u"phrase"_s << 12 << 1000 << DefaultPrefix << u"1x0"_s;
    // A bad min keeps both numbers, 1 and 1000, even though "300" would convert. The prefix also
    // stays at the default.
    QTest::newRow("letters in min: texts taken, numbers not")
        << QStringList{u"http://127.0.0.1:7000"_s, u"42"_s, u"phrase"_s, u"ten"_s, u"300"_s}
        << u"http://127.0.0.1:7000"_s << u"42"_s << u"phrase"_s << 1 << 1000 << DefaultPrefix << u"ten"_s;
}

void TestSettingsDialog::okCommitsTheEdits()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, node);
    QFETCH(QString, account);
    QFETCH(QString, secretPhrase);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(QString, prefix);
    QFETCH(QString, badNumber);

    QVERIFY(runDialog(
        [&] {
            const QStringList edits{u"edtNode"_s, u"edtAccount"_s, u"edtSecretPhrase"_s, u"edtMin"_s, u"edtMax"_s};
            for (qsizetype i = 0; i < edits.size(); ++i)
                type(edits[i], typed[i]);
        },
        u"BitBtn1"_s));

    const TDataNxt &data = m_app->program.DataNxt();
    QCOMPARE(data.NxtNode, node);
    QCOMPARE(data.Account, account);
    QCOMPARE(data.SecretPhrase, secretPhrase);
    QCOMPARE(data.nMin, min);
    QCOMPARE(data.nMax, max);
    QCOMPARE(data.myHttp, prefix);
    const QStringList errors = m_app->seams.errorTexts();
    QCOMPARE(errors.size(), badNumber.isEmpty() ? 0 : 1);
    if (!badNumber.isEmpty())
        QVERIFY2(errors.first().contains(badNumber), qPrintable(errors.first()));
    // type() never moves the focus, so no profile is chosen while committing, and nLog stays 0.
    QCOMPARE(data.nLog, 0);
}

// The edits carry nothing over from the last showing: each opening reads the settings afresh.
void TestSettingsDialog::reopeningShowsTheCommittedSettings()
{
    // The first opening commits account 4711 and max 77. The second types an account and cancels
    // it.
    QVERIFY(runDialog([&] { type(u"edtAccount"_s, u"4711"_s); type(u"edtMax"_s, u"77"_s); }, u"BitBtn1"_s));
    QVERIFY(runDialog([&] { type(u"edtAccount"_s, u"typed but cancelled"_s); }, u"BitBtn2"_s));

    EditTexts shown;
    QVERIFY(runDialog([&] { shown = editTexts(); }, u"BitBtn2"_s));
    QCOMPARE(shown.node, DefaultNode);
    QCOMPARE(shown.account, u"4711"_s);
    QCOMPARE(shown.min, u"1"_s);
    QCOMPARE(shown.max, u"77"_s);
}

// The time source row follows the others: shown from the setting, taken trimmed on OK only, and
// reached after "Asset  Max" so the other rows keep their focus order.
void TestSettingsDialog::timeSourceRowShowsAndCommits()
{
    TDataNxt &data = m_app->program.DataNxt();
    const QString defaultSource = data.TimeSourceURL;
    // The test needs the default time source to be a plain http URL.
    QVERIFY(defaultSource.startsWith(u"http://"_s));
    QString shown;
    QWidget *afterMax = nullptr;
    QVERIFY(runDialog(
        [&] {
            shown = edit(u"edtTimeSource"_s)->text();
            afterMax = edit(u"edtMax"_s)->nextInFocusChain();
            // Skips widgets that take no focus, such as labels, to find the first focusable
            // control after the max edit.
            while (afterMax->focusPolicy() == Qt::NoFocus)
                afterMax = afterMax->nextInFocusChain();
            // The typed source is cancelled, so the setting must keep its default value.
            type(u"edtTimeSource"_s, u"http://cancelled.invalid/"_s);
        },
        u"BitBtn2"_s));
    QCOMPARE(shown, defaultSource);
    QCOMPARE(afterMax, edit(u"edtTimeSource"_s));
    QCOMPARE(data.TimeSourceURL, defaultSource);

    // The padding is trimmed on OK. The next opening shows the committed value.
    QVERIFY(runDialog([&] { type(u"edtTimeSource"_s, u"  http://127.0.0.1:8080/  "_s); }, u"BitBtn1"_s));
    QCOMPARE(data.TimeSourceURL, u"http://127.0.0.1:8080/"_s);
    QVERIFY(runDialog([&] { shown = edit(u"edtTimeSource"_s)->text(); }, u"BitBtn2"_s));
    QCOMPARE(shown, u"http://127.0.0.1:8080/"_s);
}

// "Trusted certificate" follows the other rows: shown from the setting, taken trimmed on OK only,
// reached after "Time source"; its "…" button puts the chosen file into the edit, and a
// cancelled choice leaves the edit alone.
void TestSettingsDialog::trustedCertificateRowShowsChoosesAndCommits()
{
    // The file name holds a space, and the temporary directory is removed when the test returns.
    QTemporaryDir dir;
    const QString pem = dir.filePath(u"node authority.pem"_s);
    QFile file(pem);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(TestCertificate::Authority(u"Zentravo test authority"_s).certificatePem());
    file.close();
    TSettingFrm &dialog = m_app->program.SettingFrm();
    QStringList asked;
    // This is what the stub chooser returns. Resetting it to empty later stands for a cancelled
    // choice.
    std::optional<QString> answer = pem;
    // Replaces the file dialog with a stub that records each filter it is asked with and returns
    // answer.
    dialog.SetFileChooser([&](const QString &filter) {
        asked << filter;
        return answer;
    });
    const TDataNxt &data = m_app->program.DataNxt();

    QString shown, chosen, afterCancel;
    QStringList focusAfterTimeSource;
    QVERIFY(runDialog(
        [&] {
            shown = edit(u"edtTrustedCertificate"_s)->text();
            // Collects the first two focusable widgets after the time source edit: the certificate
            // edit, then its button.
            for (QWidget *widget = edit(u"edtTimeSource"_s); focusAfterTimeSource.size() < 2;) {
                widget = widget->nextInFocusChain();
                if (widget->focusPolicy() != Qt::NoFocus)
                    focusAfterTimeSource << widget->objectName();
            }
            auto *choose = TestProgram::findIn<QToolButton>(dialog, u"btnTrustedCertificate"_s);
            // The button's text is the single character U+2026.
            QCOMPARE(choose->text(), u"\u2026"_s);
            QTest::mouseClick(choose, Qt::LeftButton);
            chosen = edit(u"edtTrustedCertificate"_s)->text();
            answer.reset();
            QTest::mouseClick(choose, Qt::LeftButton);
            afterCancel = edit(u"edtTrustedCertificate"_s)->text();
        },
        u"BitBtn2"_s));
    QCOMPARE(shown, QString());
    QCOMPARE(focusAfterTimeSource, (QStringList{u"edtTrustedCertificate"_s, u"btnTrustedCertificate"_s}));
    // The chooser was asked twice, once for each click, with a filter that offers *.pem files.
    QCOMPARE(asked.size(), 2);
    QVERIFY2(asked.first().contains(u"*.pem"_s), qPrintable(asked.first()));
    QCOMPARE(chosen, pem);
    QCOMPARE(afterCancel, pem);
    // The dialog was cancelled, so the setting is still empty.
    QCOMPARE(data.TrustedCertificate, QString()); // cancelled: nothing taken

    // On OK the padded path is trimmed and the file is read: TrustedCertificatePem holds its PEM,
    // and IdHTTP1 gets the same bytes.
    QVERIFY(runDialog([&] { type(u"edtTrustedCertificate"_s, u"  "_s + pem + u"  "_s); }, u"BitBtn1"_s));
    QCOMPARE(data.TrustedCertificate, pem);
    QVERIFY(data.TrustedCertificatePem.startsWith("-----BEGIN CERTIFICATE-----"));
    QCOMPARE(data.IdHTTP1->TrustedCertificates, data.TrustedCertificatePem);
    QVERIFY(runDialog([&] { shown = edit(u"edtTrustedCertificate"_s)->text(); }, u"BitBtn2"_s));
    QCOMPARE(shown, pem);
    QVERIFY(m_app->seams.shown().isEmpty());
}

// A file that is missing or holds no certificate is refused at OK with a message naming it; the
// setting keeps the file it had, the other rows are taken.
void TestSettingsDialog::trustedCertificateRefusedKeepsItsOldValue_data()
{
    // When the contents are "<missing>", the bad file is not written at all.
    QTest::addColumn<QByteArray>("contents"); // "<missing>": no such file
    QTest::addColumn<QString>("refusal");
    QTest::newRow("missing") << QByteArray("<missing>") << u"cannot be read"_s;
    QTest::newRow("not PEM") << QByteArray("a text file, no certificate\n") << u"no certificate in PEM form"_s;
}

void TestSettingsDialog::trustedCertificateRefusedKeepsItsOldValue()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    const QString good = dir.filePath(u"good.pem"_s);
    const QString bad = dir.filePath(u"bad.pem"_s);
    // The good file is always written; the bad one only when its contents are not the "<missing>"
    // marker.
    for (const auto &[path, text] : {std::pair{good, TestCertificate::Make({}).certificatePem()}, std::pair{bad, contents}}) {
        if (text == "<missing>")
            continue;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    const TDataNxt &data = m_app->program.DataNxt();
    // Committing the good file first gives the refusal an old value to keep.
    QVERIFY(runDialog([&] { type(u"edtTrustedCertificate"_s, good); }, u"BitBtn1"_s));
    const QByteArray trusted = data.TrustedCertificatePem;
    QVERIFY(!trusted.isEmpty());

    QVERIFY(runDialog(
        [&] {
            // The account is typed in the same commit, to show that the other rows are still taken
            // when the certificate is refused.
            type(u"edtAccount"_s, u"4711"_s);
            type(u"edtTrustedCertificate"_s, bad);
        },
        u"BitBtn1"_s));
    const QStringList errors = m_app->seams.errorTexts();
    QCOMPARE(errors.size(), 1);
    // The single error names both the path and the reason for the refusal.
    QVERIFY2(errors.first().contains(bad) && errors.first().contains(refusal), qPrintable(errors.first()));
    QCOMPARE(data.Account, u"4711"_s);
    QCOMPARE(data.TrustedCertificate, good);
    QCOMPARE(data.TrustedCertificatePem, trusted);
    QCOMPARE(data.IdHTTP1->TrustedCertificates, trusted);
    QString shown;
    QVERIFY(runDialog([&] { shown = edit(u"edtTrustedCertificate"_s)->text(); }, u"BitBtn2"_s));
    QCOMPARE(shown, good);
}

// OK with a secret phrase and a plain-http node elsewhere shows the warning once, and takes the
// settings all the same; each such commit shows it again.
void TestSettingsDialog::plainHttpWarningOncePerCommit_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<bool>("warned");
    // A warning is expected only for plain http to a host other than localhost or ::1, with a
    // non-empty phrase. A profile's own host still warns.
    QTest::newRow("http elsewhere, phrase") << u"http://192.0.2.10:6876"_s << u"my phrase"_s << true;
    QTest::newRow("http elsewhere, blanks around the node") << u"  http://192.0.2.10:6876 "_s << u"p"_s << true;
    QTest::newRow("http elsewhere, no phrase") << u"http://192.0.2.10:6876"_s << QString() << false;
    QTest::newRow("https elsewhere, phrase") << u"https://192.0.2.10:6876"_s << u"p"_s << false;
    QTest::newRow("localhost, phrase") << u"http://localhost:6876"_s << u"p"_s << false;
    QTest::newRow("::1, phrase") << u"http://[::1]:6876"_s << u"p"_s << false;
    QTest::newRow("a node profile's host, phrase") << u"http://testnet1.nxt.invalid:6876"_s << u"p"_s << true;
}

void TestSettingsDialog::plainHttpWarningOncePerCommit()
{
    QFETCH(QString, node);
    QFETCH(QString, phrase);
    QFETCH(bool, warned);
    const QString trimmed = node.trimmed();
    // The node in the warning is the trimmed text.
    const QString warning = u"The node %1 is reached over plain HTTP: your secret phrase will cross the network "
                            u"readable by anyone on the way. Use an https node, or a node on this machine."_s.arg(trimmed);
    // The seams are not cleared between the two commits, so the messages add up. After commit 2
    // there are two identical warnings, which is what QStringList(commit, warning) builds.
    for (int commit = 1; commit <= 2; ++commit) {
        QVERIFY(runDialog(
            [&] {
                type(u"edtNode"_s, node);
                type(u"edtSecretPhrase"_s, phrase);
            },
            u"BitBtn1"_s));
        QCOMPARE(m_app->seams.messageTexts(), warned ? QStringList(commit, warning) : QStringList());
    }
    // The warning is a message, not an error, and the settings are committed all the same.
    QVERIFY(m_app->seams.errorTexts().isEmpty());
    const TDataNxt &data = m_app->program.DataNxt();
    QCOMPARE(data.NxtNode, trimmed);
    QCOMPARE(data.myHttp, trimmed + u"/nxt?"_s);
    QCOMPARE(data.SecretPhrase, phrase);

    // Cancel takes nothing and warns of nothing.
    m_app->seams.clear();
    // After clearing, a cancelled plain-http node shows nothing at all.
    QVERIFY(runDialog([&] { type(u"edtNode"_s, u"http://192.0.2.11"_s); }, u"BitBtn2"_s));
    QVERIFY(m_app->seams.shown().isEmpty());
}

// --node sets the node as OK would: the dialog opens with it and requests are built on it.
void TestSettingsDialog::nodeOptionIsTheNodeSetting()
{
    // The argument list is the program name followed by "--node" and a padded URL. Parsing must
    // report no error.
    const StartupOptions options = ParseStartupOptions({u"zentravo"_s, u"--node"_s, u" https://127.0.0.1:7443 "_s});
    QVERIFY(options.error.isEmpty());
    ApplyStartupOptions(m_app->program.DataNxt(), options);
    EditTexts shown;
    QVERIFY(runDialog([&] { shown = editTexts(); }, u"BitBtn2"_s));
    QCOMPARE(shown.node, u"https://127.0.0.1:7443"_s);
    // The option builds the prefix from the trimmed node, just as OK does.
    QCOMPARE(m_app->program.DataNxt().myHttp, u"https://127.0.0.1:7443/nxt?"_s);
}

QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
