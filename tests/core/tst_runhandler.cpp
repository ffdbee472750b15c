/*
 * Checks the error-reporting path and the text filters it uses. RunHandler runs a callable and
 * must catch whatever it throws, handing a redacted message to a GeneralErrorHandler.
 * RedactSecrets, MaskSecret, ShownText and OneLineText are each checked directly. RecordingErrors
 * stands in for the handler and keeps every text shown, in order, so a slot can compare the whole
 * list after the run.
 */
#include "node/error.h"
#include "node/usermessages.h"
#include "node/redaction.h"

#include <QtTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Collects each shown text. An empty list after a run means nothing was reported.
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
    void maskSecret_data();
    void maskSecret();
    void oneLineText_data();
    void oneLineText();
};

void TestRunHandler::redactSecrets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("redacted");

    // A value runs until '&', whitespace, a double quote or the end of the text. It is replaced
    // even when it is empty.
    QTest::newRow("middle of a URL")
        << u"http://h/nxt?requestType=issueAsset&secretPhrase=my+very+secret&name=G"_s
        << u"http://h/nxt?requestType=issueAsset&secretPhrase=***&name=G"_s;
    QTest::newRow("end of a URL") << u"a=1&secretPhrase=abc%26def"_s << u"a=1&secretPhrase=***"_s;
    QTest::newRow("up to whitespace") << u"GET x?secretPhrase=abc failed\nnext"_s
                                      << u"GET x?secretPhrase=*** failed\nnext"_s;
    QTest::newRow("every occurrence") << u"secretPhrase=a&secretPhrase=b"_s << u"secretPhrase=***&secretPhrase=***"_s;
    // The key is matched without regard to case, and its spelling in the text is kept as written.
    QTest::newRow("other spelling of the key") << u"SECRETPHRASE=abc"_s << u"SECRETPHRASE=***"_s;
    QTest::newRow("empty value") << u"secretPhrase=&a=1"_s << u"secretPhrase=***&a=1"_s;
    // A lone surrogate before the key must not stop the scan.
    QTest::newRow("not valid UTF-16") << u"\xdfff x?secretPhrase=abc"_s << u"\xdfff x?secretPhrase=***"_s;
    // In the second value the backslash of the escaped quote is kept, so the value ends at the
    // escape. Only "d" is masked.
    QTest::newRow("up to a double quote") << u"{\"u\":\"x?secretPhrase=abc\",\"v\":\"?secretPhrase=d\\\"e\"}"_s
                                          << u"{\"u\":\"x?secretPhrase=***\",\"v\":\"?secretPhrase=***\\\"e\"}"_s;
    // The value runs to '&' as a whole. The key repeated inside it is masked with it, not scanned
    // again.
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

    // An EHttpError and a std::exception both show their message with the phrase redacted.
    QTest::newRow("Exception") << 0 << u"Failed: http://h/nxt?secretPhrase=***&fee=1"_s;
    QTest::newRow("std::exception") << 1 << u"Failed: http://h/nxt?secretPhrase=***&fee=1"_s;
    // A thrown non-exception value shows a fixed text instead.
    QTest::newRow("anything else") << 2 << u"The command ended with a failure of unknown kind."_s;
}

void TestRunHandler::failuresAreShownRedacted()
{
    QFETCH(int, kind);
    QFETCH(QString, shown);
    const QString text = u"Failed: http://h/nxt?secretPhrase=sesame&fee=1"_s;
    RecordingErrors errors;
    // RunHandler must swallow each throw, or the slot would end before comparing.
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
    // 65536 characters pass unchanged. Beyond that the first 65536 are kept and the rest is
    // counted: 10 * 1024 * 1024 = 10485760.
    const QString whole(65536, u'x');
    QCOMPARE(ShownText(whole), whole);
    const QString shown = ShownText(whole + QString(10 * 1024 * 1024, u'y'));
    QCOMPARE(shown, whole + QStringLiteral("… (10485760 more characters not shown)"));
}

// The phrase of these rows: a blank, a quote, an ampersand, a slash, a percent sign, a letter outside
// ASCII and one outside the Basic Multilingual Plane, each of which some encoding writes otherwise.
void TestRunHandler::maskSecret_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");

    QTest::newRow("as typed, twice") << u"a my \"pass\" & 100%/Ä😀 b my \"pass\" & 100%/Ä😀"_s << u"a *** b ***"_s;
    // Form encoding writes blanks as '+' and the non-ASCII letters as percent-escaped UTF-8 bytes.
    // The masked span stops at '&'.
    QTest::newRow("form-encoded as sent")
        << u"x=my+%22pass%22+%26+100%25%2F%C3%84%F0%9F%98%80&y=1"_s << u"x=***&y=1"_s;
    // Hex digits are matched in either case, and %20 stands for a blank.
    QTest::newRow("percent blanks, lower-case hex")
        << u"my%20%22pass%22%20%26%20100%25%2f%c3%84%f0%9f%98%80"_s << u"***"_s;
    QTest::newRow("as a JSON value") << u"{\"phrase\":\"my \\\"pass\\\" & 100%\\/Ä😀\"}"_s
                                     << u"{\"phrase\":\"***\"}"_s;
    QTest::newRow("JSON \\u escapes")
        << u"{\"p\":\"my\\u0020\\u0022pass\\u0022 \\u0026 100\\u0025/\\u00c4\\ud83d\\uDE00\"}"_s
        << u"{\"p\":\"***\"}"_s;
    // Named, decimal and hex character references must all decode to the phrase.
    QTest::newRow("HTML references") << u"<p>my &quot;pass&#34; &amp; 100%/&#xC4;&#128512;</p>"_s
                                     << u"<p>***</p>"_s;
    QTest::newRow("a % as typed beside %25") << u"my \"pass\" & 100%25/Ä😀"_s << u"***"_s;
    // Without the slash the text is not the phrase, so nothing changes.
    QTest::newRow("another text stays") << u"my \"pass\" & 100% Ä😀, {\"transaction\":\"1\"}"_s
                                        << u"my \"pass\" & 100% Ä😀, {\"transaction\":\"1\"}"_s;
    // Whatever the value, the parameters of a phrase are masked too.
    QTest::newRow("secretPhrase= of another phrase") << u"?secretPhrase=other&a=1"_s << u"?secretPhrase=***&a=1"_s;
    // A percent-encoded key and '=' are still found. The value ends at the encoded '&'.
    QTest::newRow("key with an encoded =") << u"url=http%3A%2F%2Fh%2Fnxt%3FsecretPhrase%3Dother%26a%3D1"_s
                                           << u"url=http%3A%2F%2Fh%2Fnxt%3FsecretPhrase%3D***%26a%3D1"_s;
    QTest::newRow("key with a JSON-escaped =") << u"{\"u\":\"?secretPhrase\\u003dother\"}"_s
                                               << u"{\"u\":\"?secretPhrase\\u003d***\"}"_s;
    QTest::newRow("JSON member") << u"{\"secretPhrase\" : \"o\\\"ther\",\"a\":1}"_s
                                 << u"{\"secretPhrase\" : \"***\",\"a\":1}"_s;
    QTest::newRow("JSON member inside a JSON string")
        << u"{\"echo\":\"{\\\"secretPhrase\\\":\\\"o\\\\\\\"ther\\\",\\\"a\\\":1}\"}"_s
        << u"{\"echo\":\"{\\\"secretPhrase\\\":\\\"***\\\",\\\"a\\\":1}\"}"_s;
    // Only a string value is masked. A number after the key stays.
    QTest::newRow("a number is no phrase") << u"{\"secretPhrase\":12}"_s << u"{\"secretPhrase\":12}"_s;
}

void TestRunHandler::maskSecret()
{
    QFETCH(QString, text);
    QFETCH(QString, masked);
    QCOMPARE(MaskSecret(text, u"my \"pass\" & 100%/Ä😀"_s), masked);
    // Without a phrase only the parameters are masked.
    QCOMPARE(MaskSecret(text, QString()), RedactSecrets(text));
}

void TestRunHandler::oneLineText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("line");

    // CR and LF become literal escape text, so reply text cannot start a new line of its own.
    QTest::newRow("a forged summary stays on the line")
        << u"{\"transaction\":\"1\"}\r\n3/14/26 12:00 PM 9 succeed trans 0 failed"_s << 4096
        << u"{\"transaction\":\"1\"}\\r\\n3/14/26 12:00 PM 9 succeed trans 0 failed"_s;
    QTest::newRow("other line breaks") << u"a\u000bb\u0085c\u2028d\u2029e\u0000f\tg"_s << 4096
                                       << u"a\\u000bb\\u0085c\\u2028d\\u2029e\\u0000f\tg"_s;
    // 5000 - 4096 = 904 units are counted as left.
    QTest::newRow("cut with what is left") << QString(5000, u'x') << 4096
                                           << QString(4096, u'x') + u"… (904 more characters)"_s;
    QTest::newRow("exactly the limit") << QString(4096, u'x') << 4096 << QString(4096, u'x');
    // A cut at 4 would split the surrogate pair, so only "abc" is kept. The pair and "d" count as
    // 3 UTF-16 units.
    QTest::newRow("a pair stays whole") << u"abc😀d"_s << 4 << u"abc… (3 more characters)"_s;
}

void TestRunHandler::oneLineText()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QString, line);
    QCOMPARE(OneLineText(text, limit), line);
}

QTEST_APPLESS_MAIN(TestRunHandler)
#include "tst_runhandler.moc"
