// Pieces of the node checked without a server: account ids, JSON text, parameter decoding.
#include "tst_nodeunits.h"

#include "jsontext.h"
#include "numberparse.h"
#include "nxtcrypto.h"
#include "textcodec.h"

#include <QTest>

using namespace testnode;

// Each row pairs a passphrase with the public key it must give, written as hex text, and the
// account id derived from that key. The compare is byte-exact, so toHex must write lowercase
// digits to match these strings. One row uses an empty phrase, so zero-length input is covered
// too.
void NodeUnitsTest::accountIdFromPhrase_data()
{
    QTest::addColumn<QByteArray>("phrase");
    QTest::addColumn<QByteArray>("publicKey");
    QTest::addColumn<quint64>("accountId");
    QTest::newRow("secret") << QByteArray("secret")
                            << QByteArray("a946160f377bc3591cd0224bcc38ec120f2c16ab7705ccdb3ddff372c89e7e24")
                            << quint64(10322776092501614478ULL);
    QTest::newRow("test phrase one") << QByteArray("test phrase one")
                                     << QByteArray("1f6619e4c69096626009e35d103945c4ffada790dc2dff5953ad37c1cb92677c")
                                     << quint64(13317451759292069953ULL);
    QTest::newRow("empty") << QByteArray("")
                           << QByteArray("18656ba6d7862cb11d995afe20bf8761edee05ec28aa29bfbcf31ebd19dede71")
                           << quint64(3791936988034107349ULL);
}

void NodeUnitsTest::accountIdFromPhrase()
{
    QFETCH(QByteArray, phrase);
    QFETCH(QByteArray, publicKey);
    QFETCH(quint64, accountId);
    // The phrase is passed as a view over the array's bytes with an explicit size, so an empty
    // phrase goes in as zero length and not as a terminated C string.
    const KeyPair keys = keyPairFromPhrase(std::string_view(phrase.constData(), std::size_t(phrase.size())));
    QCOMPARE(QByteArray::fromStdString(toHex(keys.publicKey)), publicKey);
    // This compare is reached only when the key matched, because a failing QCOMPARE returns from
    // the test function. A failure here therefore lies in accountIdFromPublicKey alone.
    QCOMPARE(quint64(accountIdFromPublicKey(keys.publicKey)), accountId);
}

void NodeUnitsTest::genesisKeyGivesGenesisAccount()
{
    PublicKey key{};
    // fromHex must fill all key.size() bytes and report success. QVERIFY ends the test on false,
    // so the id compare never runs on a key that did not parse.
    QVERIFY(fromHex("1259ec21d31a30898d7cd1609f80d9668b4778e3d97e941044b39f0c44d2e51b", key.data(), key.size()));
    QCOMPARE(quint64(accountIdFromPublicKey(key)), quint64(1739068987193023818ULL));
}

void NodeUnitsTest::jsonStringEscapes_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("slash") << QByteArray("http://x/y") << QByteArray(R"("http:\/\/x\/y")");
    QTest::newRow("quote and backslash") << QByteArray(R"(a"b\c)") << QByteArray(R"("a\"b\\c")");
    QTest::newRow("named controls") << QByteArray("\b\f\n\r\t") << QByteArray(R"("\b\f\n\r\t")");
    QTest::newRow("other control") << QByteArray("\x01\x1f", 2) << QByteArray(R"("\u0001\u001F")");
    QTest::newRow("delete and C1") << QByteArray("\x7f\xc2\x85") << QByteArray(R"("\u007F\u0085")");
    QTest::newRow("euro") << QByteArray("45 \xe2\x82\xac") << QByteArray(R"("45 \u20AC")");
    QTest::newRow("line separator") << QByteArray("\xe2\x80\xa8") << QByteArray(R"("\u2028")");
    QTest::newRow("letters stay raw") << QByteArray("\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80")
                                      << QByteArray("\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\"");
}

void NodeUnitsTest::jsonStringEscapes()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QByteArray, json);
    QCOMPARE(QByteArray::fromStdString(jsonString(utf8.toStdString())), json);
}

void NodeUnitsTest::memberOrder_data()
{
    // Keys in the order a handler adds them, and the order a Java 8 node writes them.
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("written");
    // Splits a comma list into keys. A blank in a list would stay part of the key, so the lists
    // carry none.
    const auto keys = [](const char *list) { return QString::fromLatin1(list).split(QLatin1Char(',')); };
    QTest::newRow("error") << keys("errorCode,errorDescription") << keys("errorDescription,errorCode");
    QTest::newRow("getBalance") << keys("balance,unconfirmedBalance,effectiveBalance")
                                << keys("unconfirmedBalance,balance,effectiveBalance");
    // askOrderId and bidOrderId share a bucket: there the order they were added in counts.
    QTest::newRow("trade") << keys("timestamp,price,askOrderId,bidOrderId,quantity")
                           << keys("quantity,askOrderId,bidOrderId,price,timestamp");
    QTest::newRow("unconfirmed transaction")
        << keys("type,subtype,timestamp,deadline,senderPublicKey,recipient,amount,fee,referencedTransaction,"
                "signature,attachment,sender")
        << keys("senderPublicKey,amount,referencedTransaction,attachment,subtype,signature,sender,fee,recipient,"
                "type,deadline,timestamp");
    QTest::newRow("confirmed transaction")
        << keys("type,subtype,timestamp,deadline,senderPublicKey,recipient,amount,fee,referencedTransaction,"
                "signature,attachment,sender,block,confirmations")
        << keys("senderPublicKey,amount,referencedTransaction,signature,fee,type,confirmations,attachment,subtype,"
                "sender,recipient,block,deadline,timestamp");
    QTest::newRow("getState")
        << keys("version,time,lastBlock,cumulativeDifficulty,totalEffectiveBalance,numberOfBlocks,"
                "numberOfTransactions,numberOfAccounts,numberOfAssets,numberOfOrders,numberOfTrades,numberOfAliases,"
                "numberOfPolls,numberOfVotes,numberOfPeers,numberOfUnlockedAccounts,lastBlockchainFeeder,"
                "availableProcessors,maxMemory,totalMemory,freeMemory")
        << keys("numberOfPeers,numberOfPolls,numberOfVotes,availableProcessors,numberOfAccounts,"
                "numberOfUnlockedAccounts,numberOfBlocks,numberOfOrders,numberOfTransactions,version,maxMemory,"
                "lastBlock,totalMemory,numberOfAliases,cumulativeDifficulty,totalEffectiveBalance,numberOfTrades,"
                "time,numberOfAssets,lastBlockchainFeeder,freeMemory");
}

void NodeUnitsTest::memberOrder()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, written);
    // Every key gets the number 0, and text() must write members with no blanks. For the error row
    // that gives {"errorDescription":0,"errorCode":0}, the written order and not the added one.
    JsonObject object;
    QStringList expected;
    for (const QString &key : added)
        object.number(key.toStdString(), 0);
    for (const QString &key : written)
        expected << QLatin1Char('"') + key + QStringLiteral("\":0");
    QCOMPARE(QString::fromStdString(object.text()), QLatin1Char('{') + expected.join(QLatin1Char(',')) + QLatin1Char('}'));
}

// Plus becomes a blank, and %XX escapes decode in either letter case. A % not followed by two hex
// digits stays as written. Each byte that is not valid UTF-8 becomes one replacement character, so
// the two bytes of a cut-off three-byte sequence give two.
void NodeUnitsTest::formDecode_data()
{
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QByteArray>("decoded");
    QTest::newRow("plus is a blank") << QByteArray("a+b") << QByteArray("a b");
    QTest::newRow("escapes") << QByteArray("%26%3D%23%2B%25") << QByteArray("&=#+%");
    QTest::newRow("utf-8") << QByteArray("%E2%82%AC%c3%a9") << QByteArray("\xe2\x82\xac\xc3\xa9");
    QTest::newRow("bad escape stays") << QByteArray("100%zz%") << QByteArray("100%zz%");
    QTest::newRow("not utf-8") << QByteArray("a%FFb") << QByteArray("a\xef\xbf\xbd" "b");
    QTest::newRow("truncated sequence") << QByteArray("%E2%82") << QByteArray("\xef\xbf\xbd\xef\xbf\xbd");
}

void NodeUnitsTest::formDecode()
{
    QFETCH(QByteArray, encoded);
    QFETCH(QByteArray, decoded);
    QCOMPARE(QByteArray::fromStdString(text::formDecode(encoded.toStdString())), decoded);
}

// Blanks and tabs are trimmed at both ends, and a leading + is accepted. -0 gives Ok with 0, while
// -1 is OutOfRange like 2^64. Any other stray character, an inner blank or empty text is
// NotNumber.
void NodeUnitsTest::parseUnsignedId_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("status");
    QTest::addColumn<quint64>("value");
    // The enum's values go into the table as int, so the column needs no metatype for the enum
    // itself.
    const int ok = int(numbers::IdStatus::Ok);
    const int notNumber = int(numbers::IdStatus::NotNumber);
    const int outOfRange = int(numbers::IdStatus::OutOfRange);
    QTest::newRow("plain") << QByteArray("123") << ok << quint64(123);
    QTest::newRow("blanks trimmed") << QByteArray(" \t123 ") << ok << quint64(123);
    QTest::newRow("plus sign") << QByteArray("+7") << ok << quint64(7);
    QTest::newRow("largest") << QByteArray("18446744073709551615") << ok << quint64(18446744073709551615ULL);
    QTest::newRow("2^64") << QByteArray("18446744073709551616") << outOfRange << quint64(0);
    QTest::newRow("negative") << QByteArray("-1") << outOfRange << quint64(0);
    QTest::newRow("minus zero") << QByteArray("-0") << ok << quint64(0);
    QTest::newRow("letters") << QByteArray("12a") << notNumber << quint64(0);
    QTest::newRow("empty") << QByteArray("") << notNumber << quint64(0);
    QTest::newRow("inner blank") << QByteArray("1 2") << notNumber << quint64(0);
}

void NodeUnitsTest::parseUnsignedId()
{
    QFETCH(QByteArray, text);
    QFETCH(int, status);
    QFETCH(quint64, value);
    const numbers::ParsedId parsed = numbers::parseUnsignedId(text.toStdString());
    QCOMPARE(int(parsed.status), status);
    // Every failing row expects 0 here, so parseUnsignedId must leave no partial number in value
    // when it reports an error.
    QCOMPARE(quint64(parsed.value), value);
}

// The 32-bit parse takes an optional sign and digits only, within int range. Unlike
// parseUnsignedId it trims nothing, so " 1" fails where " \t123 " passed there.
void NodeUnitsTest::parseJavaInt_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << QByteArray("1440") << true << 1440;
    QTest::newRow("signed") << QByteArray("-5") << true << -5;
    QTest::newRow("int max") << QByteArray("2147483647") << true << 2147483647;
    QTest::newRow("above int") << QByteArray("2147483648") << false << 0;
    QTest::newRow("blank not trimmed") << QByteArray(" 1") << false << 0;
    QTest::newRow("fraction") << QByteArray("1.5") << false << 0;
    QTest::newRow("sign alone") << QByteArray("-") << false << 0;
}

void NodeUnitsTest::parseJavaInt()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    const auto parsed = numbers::parseJava<std::int32_t>(text.toStdString());
    QCOMPARE(parsed.has_value(), valid);
    // The value is read only when a number is expected, because dereferencing an empty optional is
    // undefined.
    if (valid)
        QCOMPARE(*parsed, value);
}
