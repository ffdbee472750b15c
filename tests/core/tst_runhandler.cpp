#include "node/error.h"
#include "node/usermessages.h"
#include "node/redaction.h"

#include <QtTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

class RecordingErrors final : public GeneralErrorHandler
{
public:
    void ShowException(const QString &text) override { shown << text; }
    QStringList shown;
};

} // namespace

class TestRunHandler : public QObject
{
    Q_OBJECT

private slots:
    void redactSecrets_data();
    void redactSecrets();
    void failuresAreShownRedacted_data();
    void failuresAreShownRedacted();
    void successShowsNothing();
    void longTextsAreCutForShowing();
};

void TestRunHandler::redactSecrets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("redacted");

    QTest::newRow("middle of a URL")
        << u"http://h/nxt?requestType=issueAsset&secretPhrase=my+very+secret&name=G"_s
        << u"http://h/nxt?requestType=issueAsset&secretPhrase=***&name=G"_s;
    QTest::newRow("end of a URL") << u"a=1&secretPhrase=abc%26def"_s << u"a=1&secretPhrase=***"_s;
    QTest::newRow("up to whitespace") << u"GET x?secretPhrase=abc failed\nnext"_s
                                      << u"GET x?secretPhrase=*** failed\nnext"_s;
    QTest::newRow("every occurrence") << u"secretPhrase=a&secretPhrase=b"_s << u"secretPhrase=***&secretPhrase=***"_s;
    QTest::newRow("other spelling of the key") << u"SECRETPHRASE=abc"_s << u"SECRETPHRASE=***"_s;
    QTest::newRow("empty value") << u"secretPhrase=&a=1"_s << u"secretPhrase=***&a=1"_s;
    QTest::newRow("not valid UTF-16") << u"\xdfff x?secretPhrase=abc"_s << u"\xdfff x?secretPhrase=***"_s;
    QTest::newRow("key inside a value") << u"secretPhrase=secretPhrase=abc&a"_s << u"secretPhrase=***&a"_s;
    QTest::newRow("nothing secret") << u"requestType=getAsset&asset=1"_s << u"requestType=getAsset&asset=1"_s;
}

void TestRunHandler::redactSecrets()
{
    QFETCH(QString, text);
    QFETCH(QString, redacted);
    QCOMPARE(RedactSecrets(text), redacted);
}

void TestRunHandler::failuresAreShownRedacted_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");

    QTest::newRow("Exception") << 0 << u"Failed: http://h/nxt?secretPhrase=***&fee=1"_s;
    QTest::newRow("std::exception") << 1 << u"Failed: http://h/nxt?secretPhrase=***&fee=1"_s;
    QTest::newRow("anything else") << 2 << u"The command ended with a failure of unknown kind."_s;
}

void TestRunHandler::failuresAreShownRedacted()
{
    QFETCH(int, kind);
    QFETCH(QString, shown);
    const QString text = u"Failed: http://h/nxt?secretPhrase=sesame&fee=1"_s;
    RecordingErrors errors;
    RunHandler(errors, [&] {
        switch (kind) {
        case 0: throw EHttpError(text);
        case 1: throw std::runtime_error(text.toStdString());
        default: throw 42;
        }
    });
    QCOMPARE(errors.shown, QStringList{shown});
}

void TestRunHandler::successShowsNothing()
{
    RecordingErrors errors;
    bool ran = false;
    RunHandler(errors, [&] { ran = true; });
    QVERIFY(ran);
    QVERIFY(errors.shown.isEmpty());
}

void TestRunHandler::longTextsAreCutForShowing()
{
    const QString whole(65536, u'x');
    QCOMPARE(ShownText(whole), whole);
    const QString shown = ShownText(whole + QString(10 * 1024 * 1024, u'y'));
    QCOMPARE(shown, whole + QStringLiteral("… (10485760 more characters not shown)"));
}

QTEST_APPLESS_MAIN(TestRunHandler)
#include "tst_runhandler.moc"
