/*
 * Checks how server reply text is sorted and read: CheckReply sorts any text into no object, an
 * error reply or a good reply; CheckTransactionReply and TransactionReplyOutcome must give the
 * same outcome for an order reply; and the MemberAs readers must return typed values or raise
 * EJsonError quoting the member. Each data function fills rows that its slot reads with QFETCH.
 * Text that does not parse as a whole yields NoObject. Valid JSON of the wrong shape raises
 * instead.
 */
#include "node/error.h"
#include "node/jsonreply.h"

#include <nlohmann/json.hpp>

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// nlohmann throws parse_error on malformed input. Every row passed here is valid JSON, so these
// slots can fail only through the readers under test.
nlohmann::json parse(const char *text)
{
    return nlohmann::json::parse(text);
}

} // namespace

class TestReplyCheck : public QObject
{
    Q_OBJECT

private slots:
    void outcome_data();
    void outcome();
    void notAnObjectRaises_data();
    void notAnObjectRaises();
    void transactionOutcome_data();
    void transactionOutcome();
    void textMembers_data();
    void textMembers();
    void wrongKindsRaiseNamingTheMember_data();
    void wrongKindsRaiseNamingTheMember();
    void numbersAndArrays();
};

void TestReplyCheck::outcome_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("outcome");

    // The enum values go into int columns and are compared as ints, so a mismatch prints as a
    // plain number.
    const int none = int(ReplyOutcome::NoObject);
    const int error = int(ReplyOutcome::ErrorReply);
    const int good = int(ReplyOutcome::GoodReply);
    QTest::newRow("empty") << QString() << none;
    QTest::newRow("not JSON") << u"<html>busy</html>"_s << none;
    QTest::newRow("cut off") << u"{\"name\":\"Gold\""_s << none;
    // The description holds escaped quotes. Only the numeric code decides the outcome, not the
    // description.
    QTest::newRow("error code 4") << u"{\"errorCode\":4,\"errorDescription\":\"Incorrect \\\"asset\\\"\"}"_s << error;
    // Together these rows fix the rule: the code is truncated toward zero, and only a result above
    // zero is an error. 4 and 1.5 (which becomes 1) are errors, while 0, 0.7 (which becomes 0) and
    // -1 are good.
    QTest::newRow("error code 1.5") << u"{\"errorCode\":1.5}"_s << error;
    QTest::newRow("error code 0") << u"{\"errorCode\":0}"_s << good;
    QTest::newRow("error code 0.7 truncates to 0") << u"{\"errorCode\":0.7}"_s << good;
    QTest::newRow("error code -1") << u"{\"errorCode\":-1}"_s << good;
    QTest::newRow("no error code") << u"{\"name\":\"Gold\"}"_s << good;
    QTest::newRow("empty object") << u"{}"_s << good;
    // Whitespace around the object must not turn a reply into NoObject.
    QTest::newRow("blanks around") << u"  {\"asset\":\"1\"}\n"_s << good;
}

void TestReplyCheck::outcome()
{
    QFETCH(QString, text);
    QFETCH(int, outcome);
    const CheckedReply checked = CheckReply(text);
    QCOMPARE(int(checked.outcome), outcome);
    // An object is present exactly when the outcome is not NoObject, error replies included.
    QCOMPARE(bool(checked.object), outcome != int(ReplyOutcome::NoObject));
}

void TestReplyCheck::notAnObjectRaises_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("array") << u"[1,2]"_s;
    QTest::newRow("string") << u"\"text\""_s;
    QTest::newRow("number") << u"12"_s;
    QTest::newRow("null") << u"null"_s;
    // A string or null errorCode raises instead of being read as if it were absent, like a top
    // level that is no object.
    QTest::newRow("error code as text") << u"{\"errorCode\":\"4\"}"_s;
    QTest::newRow("error code null") << u"{\"errorCode\":null}"_s;
}

void TestReplyCheck::notAnObjectRaises()
{
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(EJsonError, CheckReply(text));
}

// The outcome read in one pass must be the one the parsed object gives, for the usual reply of an
// accepted order and for every way a reply can differ from it.
void TestReplyCheck::transactionOutcome_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("outcome"); // -1: raises, valid JSON that is no object

    const int none = int(ReplyOutcome::NoObject);
    const int error = int(ReplyOutcome::ErrorReply);
    const int good = int(ReplyOutcome::GoodReply);
    // A good outcome needs a top-level "transaction" that is a non-empty string. Its characters
    // are not checked, and an escaped form counts.
    QTest::newRow("accepted") << u"{\"transaction\":\"963045803140540249\"}"_s << good;
    QTest::newRow("accepted, more members") << u"{\"fee\":1,\"transaction\":\"9\",\"a\":[1,{}]}"_s << good;
    QTest::newRow("accepted, blanks") << u" { \"transaction\" : \"9\" } "_s << good;
    QTest::newRow("id not digits") << u"{\"transaction\":\"12a\"}"_s << good;
    QTest::newRow("id escaped") << u"{\"transaction\":\"\\u0031\"}"_s << good;
    QTest::newRow("empty id") << u"{\"transaction\":\"\"}"_s << error;
    QTest::newRow("id a number") << u"{\"transaction\":12}"_s << error;
    QTest::newRow("id null") << u"{\"transaction\":null}"_s << error;
    QTest::newRow("id an object") << u"{\"transaction\":{\"id\":\"1\"}}"_s << error;
    QTest::newRow("id only nested") << u"{\"x\":{\"transaction\":\"1\"}}"_s << error;
    QTest::newRow("no id") << u"{}"_s << error;
    // With duplicate keys the last value wins, so these two rows differ only in which value comes
    // last.
    QTest::newRow("id given twice, last empty") << u"{\"transaction\":\"1\",\"transaction\":\"\"}"_s << error;
    QTest::newRow("id given twice, last good") << u"{\"transaction\":\"\",\"transaction\":\"1\"}"_s << good;
    QTest::newRow("error code 4") << u"{\"transaction\":\"1\",\"errorCode\":4}"_s << error;
    QTest::newRow("error code 0") << u"{\"transaction\":\"1\",\"errorCode\":0}"_s << good;
    // The order of members does not matter, and 0.7 still truncates to 0 alongside a valid id.
    QTest::newRow("error code 0.7") << u"{\"errorCode\":0.7,\"transaction\":\"1\"}"_s << good;
    QTest::newRow("error code text") << u"{\"transaction\":\"1\",\"errorCode\":\"4\"}"_s << error;
    QTest::newRow("error code array") << u"{\"transaction\":\"1\",\"errorCode\":[]}"_s << error;
    // Only a top-level errorCode counts. A nested one is ignored, just as a nested transaction is.
    QTest::newRow("error code nested only") << u"{\"transaction\":\"1\",\"x\":{\"errorCode\":4}}"_s << good;
    // Trailing characters after the object make the whole text fail to parse, so the outcome is
    // NoObject, not an error.
    QTest::newRow("garbage after") << u"{\"transaction\":\"1\"}x"_s << none;
    QTest::newRow("cut off") << u"{\"transaction\":\"1\""_s << none;
    QTest::newRow("empty") << QString() << none;
    QTest::newRow("html") << u"<html></html>"_s << none;
    QTest::newRow("array") << u"[{\"transaction\":\"1\"}]"_s << -1;
    QTest::newRow("string") << u"\"transaction\""_s << -1;
}

void TestReplyCheck::transactionOutcome()
{
    QFETCH(QString, text);
    QFETCH(int, outcome);
    // Rows marked -1 must raise from both functions. No outcome is compared for them.
    if (outcome < 0) {
        QVERIFY_THROWS_EXCEPTION(EJsonError, CheckTransactionReply(text));
        QVERIFY_THROWS_EXCEPTION(EJsonError, TransactionReplyOutcome(text));
        return;
    }
    // Both functions are compared with the same expected value, which makes the single-pass
    // reading agree with the parsed one.
    QCOMPARE(int(CheckTransactionReply(text).outcome), outcome);
    QCOMPARE(int(TransactionReplyOutcome(text)), outcome);
}

void TestReplyCheck::textMembers_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("asText");

    QTest::newRow("string") << QByteArray(R"({"name":"Gold"})") << u"Gold"_s;
    // An absent member gives a null QString, not an exception. A wrong kind still raises, as the
    // rows further down require.
    QTest::newRow("absent gives empty") << QByteArray(R"({"other":"x"})") << QString();
    QTest::newRow("non-ASCII") << QByteArray(R"({"name":"黄金\u00e9"})") << u"黄金é"_s;
}

void TestReplyCheck::textMembers()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, asText);
    QCOMPARE(MemberAsText(parse(json.constData()), "name"), asText);
}

void TestReplyCheck::wrongKindsRaiseNamingTheMember_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("read"); // 0 as text, 1 as string value, 2 as number, 3 string array, 4 object

    // MemberAsText tolerates absence but rejects a number. MemberAsString rejects both absence and
    // null.
    QTest::newRow("text read of a number") << QByteArray(R"({"account":5})") << 0;
    QTest::newRow("string value absent") << QByteArray(R"({})") << 1;
    QTest::newRow("string value null") << QByteArray(R"({"account":null})") << 1;
    QTest::newRow("number absent") << QByteArray(R"({})") << 2;
    QTest::newRow("number given as text") << QByteArray(R"({"account":"5"})") << 2;
    QTest::newRow("array with a number") << QByteArray(R"({"account":["1",2]})") << 3;
    QTest::newRow("array that is an object") << QByteArray(R"({"account":{}})") << 3;
    QTest::newRow("object that is an array") << QByteArray(R"({"account":[]})") << 4;
    // Reading a member of a top-level array must raise too, and the message must still name the
    // member.
    QTest::newRow("read from an array") << QByteArray(R"([])") << 0;
}

void TestReplyCheck::wrongKindsRaiseNamingTheMember()
{
    QFETCH(QByteArray, json);
    QFETCH(int, read);
    const nlohmann::json object = parse(json.constData());
    // QFAIL is reached only when no read in the switch has raised.
    try {
        switch (read) {
        case 0: MemberAsText(object, "account"); break;
        case 1: MemberAsString(object, "account"); break;
        case 2: MemberAsNumber(object, "account"); break;
        case 3: MemberAsStringArray(object, "account"); break;
        case 4: MemberAsObject(object, "account"); break;
        }
        QFAIL("no EJsonError");
    } catch (const EJsonError &e) {
        // The member must appear in double quotes. The whole message is printed if it does not.
        QVERIFY2(e.message().contains(u"\"account\""_s), qPrintable(e.message()));
    }
}

void TestReplyCheck::numbersAndArrays()
{
    const nlohmann::json object =
        parse(R"({"quantity":5,"price":12.5,"big":12345678901234567890,"ids":["1","2"],"attachment":{"asset":"9"}})");
    QCOMPARE(MemberAsNumber(object, "quantity"), 5.0);
    QCOMPARE(MemberAsNumber(object, "price"), 12.5);
    // The value lies beyond the signed 64-bit range yet must still come back as the nearest
    // double. QCOMPARE compares doubles fuzzily.
    QCOMPARE(MemberAsNumber(object, "big"), 12345678901234567890.0);
    QCOMPARE(MemberAsStringArray(object, "ids"), QStringList({u"1"_s, u"2"_s}));
    // The readers compose: the object read out feeds straight into another reader.
    QCOMPARE(MemberAsString(MemberAsObject(object, "attachment"), "asset"), u"9"_s);
    QVERIFY(HasMember(object, "ids"));
    QVERIFY(!HasMember(object, "id"));
}

// No application object is created, so these checks run without an event loop.
QTEST_APPLESS_MAIN(TestReplyCheck)
#include "tst_replycheck.moc"
