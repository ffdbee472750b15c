/*
 * Checks the test node's /nxt replies byte for byte against expected JSON. All of them run against
 * one node started with the demo seed in initTestCase and shared by every test function. Data
 * tables pair a query with its exact reply: errorCatalogue covers refusals and the order in which
 * a request's checks run, and demoReplies covers reads of the seeded data. Other tests send the
 * same query by GET and by POST, mix the query string with a form body, and post malformed or
 * oversized bodies. Each of these requires a well-formed answer and a node still running
 * afterwards.
 */
#include "tst_apireplies.h"

#include "demoids.h"
#include "httpprobe.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// Builds the exact error reply, with the description first, then the code, and no spaces. Replies
// are compared as bytes, so key order and spacing matter: error(5, "Unknown block") gives
// {"errorDescription":"Unknown block","errorCode":5}.
QByteArray error(int code, const char *description)
{
    return "{\"errorDescription\":\"" + QByteArray(description) + "\",\"errorCode\":" + QByteArray::number(code) + '}';
}

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

// Adds a row of query and expected reply, in the column order that both _data functions declare.
void row(const char *name, const QString &query, const QByteArray &reply)
{
    QTest::newRow(name) << query << reply;
}

} // namespace

void ApiRepliesTest::initTestCase()
{
    TestNodeProcess::Options options;
    options.seed = QStringLiteral("demo");
    m_node = std::make_unique<TestNodeProcess>(options);
    // Every later test needs the node, so a failed start stops the test case here and shows the
    // node's error.
    QVERIFY2(m_node->start(), qPrintable(m_node->errorString()));
}

void ApiRepliesTest::errorCatalogue_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("reply");
    // Sender phrase reused by the write requests; each '+' decodes to a space in the form value.
    const QString alice = q("secretPhrase=zentravo+demo+alice");
    const QString gold = QString::fromLatin1(demo::zgold);
    // Code 1 answers requests the node does not take at all, as the first rows show for a missing,
    // empty, wrongly cased or unsupported requestType.
    const QByteArray incorrectRequest = error(1, "Incorrect request");

    row("no requestType", q("asset=1"), incorrectRequest);
    row("empty requestType", q("requestType="), incorrectRequest);
    row("requestType is case-sensitive", q("requestType=GETTIME"), incorrectRequest);
    row("zerocoin request", q("requestType=getZerocoins&secretPhrase=x"), incorrectRequest);

    // Across these rows, code 3 marks a missing parameter, 4 a value that does not parse or is out
    // of range, and 5 a well-formed id the node does not know. A zero id counts as incorrect here,
    // not as unknown.
    row("getBlock missing", q("requestType=getBlock"), error(3, R"(\"block\" not specified)"));
    row("getBlock not a number", q("requestType=getBlock&block=abc"), error(4, R"(Incorrect \"block\")"));
    row("getBlock zero", q("requestType=getBlock&block=0"), error(4, R"(Incorrect \"block\")"));
    row("getBlock unknown", q("requestType=getBlock&block=123"), error(5, "Unknown block"));
    row("getPeer missing", q("requestType=getPeer"), error(3, R"(\"peer\" not specified)"));
    row("getPeer unknown", q("requestType=getPeer&peer=10.0.0.1"), error(5, "Unknown peer"));
    row("getAliasURI missing", q("requestType=getAliasURI"), error(3, R"(\"alias\" not specified)"));
    row("getAliasURI unknown", q("requestType=getAliasURI&alias=nobody"), error(5, "Unknown alias"));

    row("getBalance missing", q("requestType=getBalance"), error(3, R"(\"account\" not specified)"));
    row("getBalance negative", q("requestType=getBalance&account=-1"), error(4, R"(Incorrect \"account\")"));
    // 18446744073709551616 is one past the largest unsigned 64-bit value, so it must be refused as
    // incorrect, just as -1 is, rather than wrap round.
    row("getBalance 2^64", q("requestType=getBalance&account=18446744073709551616"),
        error(4, R"(Incorrect \"account\")"));
    row("getAccount unknown", q("requestType=getAccount&account=123"), error(5, "Unknown account"));
    row("getAccountPublicKey unknown", q("requestType=getAccountPublicKey&account=123"), error(5, "Unknown account"));
    row("getAccountTransactionIds no account", q("requestType=getAccountTransactionIds&timestamp=0"),
        error(3, R"(\"account\" not specified)"));
    // These four rows fix the order of checks: both parameters are checked for presence first,
    // then the account is parsed, then it is looked up, and only then is the timestamp parsed.
    row("getAccountTransactionIds no timestamp before bad account",
        q("requestType=getAccountTransactionIds&account=x"), error(3, R"(\"timestamp\" not specified)"));
    row("getAccountTransactionIds bad account", q("requestType=getAccountTransactionIds&account=x&timestamp=0"),
        error(4, R"(Incorrect \"account\")"));
    row("getAccountTransactionIds unknown account before bad timestamp",
        q("requestType=getAccountTransactionIds&account=123&timestamp=x"), error(5, "Unknown account"));
    row("getAccountTransactionIds negative timestamp",
        q("requestType=getAccountTransactionIds&account=%1&timestamp=-1").arg(q(demo::alice)),
        error(4, R"(Incorrect \"timestamp\")"));
    row("getTransaction missing", q("requestType=getTransaction"), error(3, R"(\"transaction\" not specified)"));
    row("getTransaction zero", q("requestType=getTransaction&transaction=0"),
        error(4, R"(Incorrect \"transaction\")"));
    row("getTransaction unknown", q("requestType=getTransaction&transaction=5"), error(5, "Unknown transaction"));

    row("getAsset missing", q("requestType=getAsset"), error(3, R"(\"asset\" not specified)"));
    row("getAsset not a number", q("requestType=getAsset&asset=x"), error(4, R"(Incorrect \"asset\")"));
    row("getAsset zero", q("requestType=getAsset&asset=0"), error(4, R"(Incorrect \"asset\")"));
    row("getAsset unknown", q("requestType=getAsset&asset=1"), error(5, "Unknown asset"));
    row("getAskOrderIds unknown asset", q("requestType=getAskOrderIds&asset=1"), error(5, "Unknown asset"));
    row("getBidOrderIds missing", q("requestType=getBidOrderIds"), error(3, R"(\"asset\" not specified)"));
    row("getAskOrder missing", q("requestType=getAskOrder"), error(3, R"(\"order\" not specified)"));
    row("getAskOrder not a number", q("requestType=getAskOrder&order=abc"), error(4, R"(Incorrect \"order\")"));
    row("getBidOrder unknown", q("requestType=getBidOrder&order=1"), error(5, "Unknown order"));
    // getAskOrder must answer Unknown order for demo::zgoldCarolBid, just as it does for an id
    // that exists nowhere.
    row("getAskOrder of a bid", q("requestType=getAskOrder&order=%1").arg(q(demo::zgoldCarolBid)),
        error(5, "Unknown order"));
    row("getAccountCurrentBidOrderIds unknown", q("requestType=getAccountCurrentBidOrderIds&account=1"),
        error(5, "Unknown account"));
    row("getTrades missing", q("requestType=getTrades"), error(3, R"(\"asset\" not specified)"));
    row("getTrades unknown", q("requestType=getTrades&asset=1"), error(5, "Unknown asset"));
    // Unlike getAsset, getTrades looks up asset 0 and reports it unknown instead of refusing it as
    // incorrect.
    row("getTrades zero is looked up", q("requestType=getTrades&asset=0"), error(5, "Unknown asset"));
    row("getTrades not a number", q("requestType=getTrades&asset=x"), error(4, R"(Incorrect \"asset\")"));
    row("getTrades negative", q("requestType=getTrades&asset=-1"), error(4, R"(Incorrect \"asset\")"));
    row("getTrades 2^64", q("requestType=getTrades&asset=18446744073709551616"),
        error(4, R"(Incorrect \"asset\")"));

    // The first rows add one parameter at a time, so they show that presence is checked in the
    // order secretPhrase, name, quantity, fee.
    const QString issue = q("requestType=issueAsset&") + alice;
    row("issueAsset no phrase", q("requestType=issueAsset&name=abc"), error(3, R"(\"secretPhrase\" not specified)"));
    row("issueAsset no name", issue, error(3, R"(\"name\" not specified)"));
    row("issueAsset no quantity", issue + q("&name=abc"), error(3, R"(\"quantity\" not specified)"));
    row("issueAsset no fee", issue + q("&name=abc&quantity=1"), error(3, R"(\"fee\" not specified)"));
    row("issueAsset short name", issue + q("&name=ab&quantity=1&fee=1000"),
        error(4, R"(Incorrect \"name\" (length must be in [3..10] range))"));
    // '+' decodes to a space and the name is trimmed before its length is checked, so " ab "
    // counts as 2 characters.
    row("issueAsset name trimmed", issue + q("&name=+ab+&quantity=1&fee=1000"),
        error(4, R"(Incorrect \"name\" (length must be in [3..10] range))"));
    row("issueAsset long name", issue + q("&name=abcdefghijk&quantity=1&fee=1000"),
        error(4, R"(Incorrect \"name\" (length must be in [3..10] range))"));
    row("issueAsset underscore", issue + q("&name=ab_c&quantity=1&fee=1000"),
        error(4, R"(Incorrect \"name\" (must contain only digits and latin letters))"));
    row("issueAsset non-Latin letter", issue + q("&name=ab%C3%A9c&quantity=1&fee=1000"),
        error(4, R"(Incorrect \"name\" (must contain only digits and latin letters))"));
    // A mixed-case spelling is refused with code 8, so names are compared without regard to case.
    row("issueAsset name taken, any case", issue + q("&name=zGold&quantity=1&fee=1000"),
        error(8, "Asset name is already used"));
    // 1001 characters, one more than the 1000 the reply allows.
    row("issueAsset long description", issue + q("&name=abc&quantity=1&fee=1000&description=") + QString(1001, QLatin1Char('d')),
        error(4, R"(Incorrect \"description\" (length must be not longer than 1000 characters))"));
    row("issueAsset quantity not a number", issue + q("&name=abc&quantity=x&fee=1000"),
        error(4, R"(Incorrect \"quantity\")"));
    row("issueAsset quantity zero", issue + q("&name=abc&quantity=0&fee=1000"),
        error(4, R"(Incorrect \"quantity\" (must be in [1..1'000'000'000] range))"));
    // 1000000001 is one past the upper bound of 1'000'000'000 quoted in the reply, just as 0 is
    // one below the lower bound.
    row("issueAsset quantity too big", issue + q("&name=abc&quantity=1000000001&fee=1000"),
        error(4, R"(Incorrect \"quantity\" (must be in [1..1'000'000'000] range))"));
    row("issueAsset fee not a number", issue + q("&name=abc&quantity=1&fee=x"), error(4, R"(Incorrect \"fee\")"));
    row("issueAsset fee too low", issue + q("&name=abc&quantity=1&fee=999"),
        error(4, R"(Incorrect \"fee\" (must be not less than 1'000))"));
    // A phrase that belongs to no seeded account is answered with code 6, Not enough funds, not
    // with an unknown-account error.
    row("issueAsset unknown sender", q("requestType=issueAsset&secretPhrase=nobody+has+this&name=abc&quantity=1&fee=1000"),
        error(6, "Not enough funds"));

    const QString transfer = q("requestType=transferAsset&") + alice;
    // A valid tail that is reused, so each transferAsset row changes only the part its name
    // describes.
    const QString transferTail = q("&asset=%1&quantity=1&fee=1&deadline=1440").arg(gold);
    // A recipient of 0 counts as not specified rather than incorrect.
    row("transferAsset recipient 0", transfer + q("&recipient=0") + transferTail,
        error(3, R"(\"recipient\" not specified)"));
    row("transferAsset no deadline", transfer + q("&recipient=1&asset=1&quantity=1&fee=1"),
        error(3, R"(\"deadline\" not specified)"));
    row("transferAsset bad recipient", transfer + q("&recipient=x") + transferTail,
        error(4, R"(Incorrect \"recipient\")"));
    // transferAsset refuses a quantity of 10^9 that issueAsset's range would accept; the next rows
    // refuse a fee of 0 and a deadline of 1441, one over 1440.
    row("transferAsset quantity 10^9", transfer + q("&recipient=%1&asset=%2&quantity=1000000000&fee=1&deadline=1440")
                                                      .arg(q(demo::bob), gold),
        error(4, R"(Incorrect \"quantity\")"));
    row("transferAsset fee zero", transfer + q("&recipient=%1&asset=%2&quantity=1&fee=0&deadline=1440")
                                                 .arg(q(demo::bob), gold),
        error(4, R"(Incorrect \"fee\")"));
    row("transferAsset deadline 1441", transfer + q("&recipient=%1&asset=%2&quantity=1&fee=1&deadline=1441")
                                                      .arg(q(demo::bob), gold),
        error(4, R"(Incorrect \"deadline\")"));
    row("transferAsset bad referencedTransaction",
        transfer + q("&recipient=%1").arg(q(demo::bob)) + transferTail + q("&referencedTransaction=x"),
        error(4, R"(Incorrect \"referencedTransaction\")"));
    row("transferAsset no such holding",
        q("requestType=transferAsset&secretPhrase=zentravo+demo+bob&recipient=%1&asset=%2&quantity=1&fee=1&deadline=1440")
            .arg(q(demo::alice), q(demo::zoil)),
        error(6, "Not enough funds"));

    const QString ask = q("requestType=placeAskOrder&secretPhrase=zentravo+demo+dave");
    row("placeAskOrder no price", ask + q("&asset=1&quantity=1"), error(3, R"(\"price\" not specified)"));
    // price=0 is reported even though asset=x is also bad, so the price is validated before the
    // asset.
    row("placeAskOrder price checked before asset", ask + q("&asset=x&quantity=1&price=0&fee=1&deadline=1440"),
        error(4, R"(Incorrect \"price\")"));
    row("placeAskOrder price too high", ask + q("&asset=%1&quantity=1&price=100000000001&fee=1&deadline=1440").arg(gold),
        error(4, R"(Incorrect \"price\")"));
    row("placeAskOrder bad asset", ask + q("&asset=x&quantity=1&price=1&fee=1&deadline=1440"),
        error(4, R"(Incorrect \"asset\")"));
    row("placeAskOrder quantity too big", ask + q("&asset=%1&quantity=1000000001&price=1&fee=1&deadline=1440").arg(gold),
        error(4, R"(Incorrect \"quantity\")"));
    // 5000 is expected to exceed what this seller holds of the asset, giving code 6 rather than a
    // range error.
    row("placeAskOrder more than held", ask + q("&asset=%1&quantity=5000&price=1&fee=1&deadline=1440").arg(gold),
        error(6, "Not enough funds"));
    const QString bid = q("requestType=placeBidOrder&secretPhrase=zentravo+demo+dave");
    // For placeBidOrder, a negative asset or one of 2^64 gives the generic code 1, while a
    // non-numeric one gives code 4; these rows pin that difference.
    row("placeBidOrder negative asset", bid + q("&asset=-1&quantity=1&price=1&fee=1&deadline=1440"), incorrectRequest);
    row("placeBidOrder asset 2^64", bid + q("&asset=18446744073709551616&quantity=1&price=1&fee=1&deadline=1440"),
        incorrectRequest);
    row("placeBidOrder non-numeric asset", bid + q("&asset=x&quantity=1&price=1&fee=1&deadline=1440"),
        error(4, R"(Incorrect \"asset\")"));
    // A quantity of 10^9 at a price of 100000 is expected to exceed the buyer's funds.
    row("placeBidOrder beyond funds", bid + q("&asset=%1&quantity=1000000000&price=100000&fee=1&deadline=1440").arg(gold),
        error(6, "Not enough funds"));

    const QString cancel = q("requestType=cancelAskOrder&secretPhrase=zentravo+demo+bob");
    row("cancelAskOrder no deadline", cancel + q("&order=1&fee=1"), error(3, R"(\"deadline\" not specified)"));
    row("cancelAskOrder bad order", cancel + q("&order=x&fee=1&deadline=1440"), error(4, R"(Incorrect \"order\")"));
    // Here a bad referencedTransaction gives code 1, whereas transferAsset answers the same value
    // with code 4.
    row("cancelAskOrder bad referencedTransaction",
        cancel + q("&order=%1&fee=1&deadline=1440&referencedTransaction=x").arg(q(demo::zgoldAliceAsk)), incorrectRequest);
    row("cancelAskOrder unknown order", cancel + q("&order=1&fee=1&deadline=1440"), error(5, "Unknown order"));
    // An existing order is reported unknown when the sender is not the one the row names, and
    // likewise when an ask id is passed to cancelBidOrder.
    row("cancelAskOrder another's order", cancel + q("&order=%1&fee=1&deadline=1440").arg(q(demo::zgoldAliceAsk)),
        error(5, "Unknown order"));
    row("cancelBidOrder an ask", q("requestType=cancelBidOrder&secretPhrase=zentravo+demo+alice&order=%1&fee=1&deadline=1440")
                                    .arg(q(demo::zgoldAliceAsk)),
        error(5, "Unknown order"));
}

void ApiRepliesTest::errorCatalogue()
{
    QFETCH(QString, query);
    QFETCH(QByteArray, reply);
    // Compares the whole body byte for byte; api() gives an empty body when nothing arrives, which
    // then fails the comparison.
    QCOMPARE(m_node->api(query), reply);
}

void ApiRepliesTest::demoReplies_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("reply");
    const QString gold = q(demo::zgold);
    row("unknown account has nothing", q("requestType=getBalance&account=123"),
        R"({"unconfirmedBalance":0,"balance":0,"effectiveBalance":0})");
    // A missing description is left out of the reply rather than sent empty.
    row("asset without description", q("requestType=getAsset&asset=%1").arg(q(demo::zwheat)),
        R"({"quantity":800000,"name":"ZWHEAT","account":"6571360898596077400"})");
    row("escaped description", q("requestType=getAsset&asset=%1").arg(q(demo::zticket)),
        R"({"quantity":10000,"name":"ZTICKET","description":"Concert tickets, 45 \u20AC each","account":"12717522707984400940"})");
    row("open ask", q("requestType=getAskOrder&order=%1").arg(q(demo::zgoldAliceAsk)),
        R"({"quantity":30,"price":300,"asset":"8902089645724853452","account":"6571360898596077400"})");
    row("asks cheapest first", q("requestType=getAskOrderIds&asset=%1&timestamp=0").arg(gold),
        R"({"askOrderIds":["2685361747445026523","6474071194934810971"]})");
    row("bids dearest first", q("requestType=getBidOrderIds&asset=%1").arg(gold),
        R"({"bidOrderIds":["5603915366007421489","2596126299926357623"]})");
    row("limit", q("requestType=getBidOrderIds&asset=%1&limit=1").arg(gold),
        R"({"bidOrderIds":["5603915366007421489"]})");
    // limit=0 gives an empty list, while a limit that does not parse is ignored and the full list
    // is returned.
    row("limit zero", q("requestType=getBidOrderIds&asset=%1&limit=0").arg(gold), R"({"bidOrderIds":[]})");
    row("limit not a number", q("requestType=getBidOrderIds&asset=%1&limit=x").arg(gold),
        R"({"bidOrderIds":["5603915366007421489","2596126299926357623"]})");
    row("trades at the older order's price", q("requestType=getTrades&asset=%1").arg(gold),
        R"({"trades":[{"quantity":100,"askOrderId":"8943859507678541020","bidOrderId":"12981098999227260329","price":250,"timestamp":8340000},)"
        R"({"quantity":20,"askOrderId":"2685361747445026523","bidOrderId":"12981098999227260329","price":300,"timestamp":8340000},)"
        R"({"quantity":10,"askOrderId":"15455036966490795570","bidOrderId":"5603915366007421489","price":200,"timestamp":8340600}]})");
    // firstIndex=-3 with lastIndex=0 yields only the trade at index 0. A first index at or past
    // the count of three trades, or one above the last index, yields an empty list.
    row("trades index range", q("requestType=getTrades&asset=%1&firstIndex=-3&lastIndex=0").arg(gold),
        R"({"trades":[{"quantity":100,"askOrderId":"8943859507678541020","bidOrderId":"12981098999227260329","price":250,"timestamp":8340000}]})");
    row("trades past the end", q("requestType=getTrades&asset=%1&firstIndex=3").arg(gold), R"({"trades":[]})");
    row("trades first above last", q("requestType=getTrades&asset=%1&firstIndex=2&lastIndex=1").arg(gold),
        R"({"trades":[]})");
    // An asset with no trades still gets an empty list, with an extra error member beside it.
    row("never traded", q("requestType=getTrades&asset=%1").arg(q(demo::zoil)),
        R"({"trades":[],"error":"java.lang.NullPointerException"})");
    // The alias is found although written in capitals; an alias whose uri is empty gives an empty
    // object.
    row("alias lower-cased", q("requestType=getAliasURI&alias=BOBSHOP"), R"({"uri":"http:\/\/bob.example\/shop"})");
    row("alias with empty uri", q("requestType=getAliasURI&alias=carol"), "{}");
    // Giving asset together with account restricts the account's ask ids to that one asset.
    row("account orders of one asset", q("requestType=getAccountCurrentAskOrderIds&account=%1&asset=%2")
                                           .arg(q(demo::dave), gold),
        R"({"askOrderIds":["6474071194934810971"]})");
}

void ApiRepliesTest::demoReplies()
{
    QFETCH(QString, query);
    QFETCH(QByteArray, reply);
    QCOMPARE(m_node->api(query), reply);
}

void ApiRepliesTest::getAndPostAlike_data()
{
    QTest::addColumn<QString>("query");
    // The rows cover a single object, a list, an error reply and an unknown requestType, so both
    // methods are compared on each kind of answer.
    QTest::newRow("getAsset") << q("requestType=getAsset&asset=%1").arg(q(demo::zgold));
    QTest::newRow("getTrades") << q("requestType=getTrades&asset=%1&firstIndex=1").arg(q(demo::zgold));
    QTest::newRow("getAccount") << q("requestType=getAccount&account=%1").arg(q(demo::alice));
    QTest::newRow("error") << q("requestType=placeAskOrder&secretPhrase=zentravo+demo+dave&asset=x");
    QTest::newRow("unknown request") << q("requestType=nothing");
}

void ApiRepliesTest::getAndPostAlike()
{
    QFETCH(QString, query);
    const HttpReply get = httpGet(m_node->baseUrl() + q("/nxt?") + query);
    // The same text travels as the form body, which httpPost labels
    // application/x-www-form-urlencoded by default.
    const HttpReply post = httpPost(m_node->baseUrl() + q("/nxt"), query.toUtf8());
    QCOMPARE(get.code, CURLE_OK);
    QCOMPARE(post.code, CURLE_OK);
    QCOMPARE(post.status, 200L);
    // Only the POST status and Content-Type are checked; the body comparison ties GET's answer to
    // POST's.
    QCOMPARE(post.body, get.body);
    QCOMPARE(post.header("Content-Type"), QByteArray("text/plain; charset=UTF-8"));
}

void ApiRepliesTest::firstValueWins()
{
    // The query string comes before the form body, and the first value of a name counts.
    const HttpReply reply = httpPost(m_node->baseUrl() + q("/nxt?requestType=getAsset&asset=%1").arg(q(demo::zwheat)),
                                     QByteArray("asset=") + demo::zgold + "&requestType=getTime");
    // The expected body is the demo::zwheat reply from demoReplies. The next check shows that a
    // name repeated in a GET query also keeps its first value.
    QCOMPARE(reply.body, QByteArray(R"({"quantity":800000,"name":"ZWHEAT","account":"6571360898596077400"})"));
    QCOMPARE(m_node->api(q("requestType=getAsset&asset=%1&asset=1").arg(q(demo::zwheat))), reply.body);
}

void ApiRepliesTest::malformedInputIsAnswered_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("reply");
    // A bad percent escape still leaves a value present, so the reply is Incorrect asset, not a
    // missing parameter.
    QTest::newRow("stray percent") << QByteArray("requestType=getAsset&asset=%zz%") << error(4, R"(Incorrect \"asset\")");
    // Empty pieces and an empty name are skipped, leaving only requestType, so getBlock reports
    // its missing parameter.
    QTest::newRow("empty pieces") << QByteArray("&&=&requestType=getBlock&&") << error(3, R"(\"block\" not specified)");
    // Bytes that are not valid UTF-8 still reach the alias lookup, which simply finds nothing.
    QTest::newRow("not utf-8") << QByteArray("requestType=getAliasURI&alias=%FF%FE") << error(5, "Unknown alias");
    // The explicit length of 21 keeps the embedded NUL: 15 bytes of "requestType=get", then the 2
    // bytes 0xff and 0x00, then the 4 bytes of "Time".
    QTest::newRow("raw bytes") << QByteArray("requestType=get\xff\x00Time", 21) << error(1, "Incorrect request");
    // 1 << 20 gives a name of 1048576 bytes, which is refused by the same length check as a short
    // name.
    QTest::newRow("megabyte name")
        << QByteArray("requestType=issueAsset&secretPhrase=x&quantity=1&fee=1000&name=" + QByteArray(1 << 20, 'n'))
        << error(4, R"(Incorrect \"name\" (length must be in [3..10] range))");
    // 200000 copies of "&p=1" add 800000 bytes. The empty expected reply means the answer only has
    // to be a JSON object.
    QTest::newRow("many parameters")
        << QByteArray("requestType=getTime" + QByteArray("&p=1").repeated(200000)) << QByteArray();
}

void ApiRepliesTest::malformedInputIsAnswered()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, reply);
    const HttpReply answer = httpPost(m_node->baseUrl() + q("/nxt"), body);
    QCOMPARE(answer.code, CURLE_OK);
    QCOMPARE(answer.status, 200L);
    if (reply.isEmpty())
        QVERIFY2(QJsonDocument::fromJson(answer.body).isObject(), answer.body.left(200).constData());
    else
        QCOMPARE(answer.body, reply);
    // Each input must leave the node running for the rows that follow it.
    QVERIFY(m_node->isRunning());
}
