// The program's own command line: --node sets the node as a confirmed settings dialog would.
#include "app/dataNext.h"
#include "app/startupoptions.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Each test slot is paired with a _data slot, so QtTest runs commandLine once for every row that
// commandLine_data adds.
class TestStartupOptions : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
};

void TestStartupOptions::commandLine_data()
{
    // Only the arguments that follow the program's name go here; commandLine puts a program name
    // in front of them before it parses.
    QTest::addColumn<QStringList>("arguments"); // after the program's name
    QTest::addColumn<QString>("node");          // the node setting afterwards
    QTest::addColumn<bool>("help");
    // The error text is matched by contains, so a row names only the word it expects, such as the
    // option's name, and not the whole message.
    QTest::addColumn<QString>("error"); // a piece of the error, empty when none

    // This is the node that a TDataNxt made in QDir::tempPath() ends up with when no --node is
    // given, so rows without a node of their own expect it unchanged.
    const QString standard = u"http://127.0.0.1:6876"_s;
    QTest::newRow("nothing: everything as it was") << QStringList() << standard << false << QString();
    QTest::newRow("--node URL") << QStringList{u"--node"_s, u"https://192.0.2.10:7876"_s}
                                << u"https://192.0.2.10:7876"_s << false << QString();
    QTest::newRow("--node=URL, trimmed as OK trims") << QStringList{u"--node= http://127.0.0.1:40001 "_s}
                                                     << u"http://127.0.0.1:40001"_s << false << QString();
    QTest::newRow("the last --node wins") << QStringList{u"--node"_s, u"http://a.invalid"_s, u"--node"_s,
                                                         u"http://b.invalid"_s}
                                          << u"http://b.invalid"_s << false << QString();
    QTest::newRow("--help") << QStringList{u"--help"_s} << standard << true << QString();
    QTest::newRow("-h") << QStringList{u"-h"_s} << standard << true << QString();
    // A trailing --node with no value after it must produce an error that mentions "node", and the
    // node stays at the standard value.
    QTest::newRow("--node without a URL") << QStringList{u"--node"_s} << standard << false << u"node"_s;
    QTest::newRow("unknown option") << QStringList{u"--nodes"_s, u"x"_s} << standard << false << u"nodes"_s;
    QTest::newRow("a stray argument") << QStringList{u"http://127.0.0.1:1"_s} << standard << false
                                      << u"http://127.0.0.1:1"_s;
}

void TestStartupOptions::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, node);
    QFETCH(bool, help);
    QFETCH(QString, error);
    // The parser gets a full command line, so the first element stands in the program's place, and
    // only the elements after it are read as options.
    const StartupOptions options = ParseStartupOptions(QStringList{u"zentravo"_s} + arguments);
    QCOMPARE(options.help, help);
    // The usage text must list --node in every row, including --help and the error rows.
    QVERIFY(options.usage.contains(u"--node <URL>"_s));
    // A row that expects an error ends here, so its options are never applied and the node columns
    // of such rows are not checked.
    if (!error.isEmpty()) {
        QVERIFY2(options.error.contains(error), qPrintable(options.error));
        return;
    }
    QCOMPARE(options.error, QString());
    // A fresh data module starts each row, so a node applied in an earlier row cannot leak into a
    // later one.
    TDataNxt data{QDir::tempPath()};
    ApplyStartupOptions(data, options);
    QCOMPARE(data.NxtNode, node);
    QCOMPARE(data.myHttp, node + u"/nxt?"_s);
}

QTEST_APPLESS_MAIN(TestStartupOptions)
#include "tst_startupoptions.moc"
