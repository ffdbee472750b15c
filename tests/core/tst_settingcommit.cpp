/*
 * Checks how seven setting texts are committed into TDataNxt: node, account, phrase, lowest and
 * highest number, time source and trusted certificate file. CommitSettings trims the texts and
 * applies them in steps. A failing step raises and leaves the earlier steps applied, which the
 * slots pin down field by field. StrToInt, NodeProfileFor, ListSourcesOf with ListsToStartAnew,
 * and SetTrustedCertificate are also checked alone. The shared CapturingSeams collects the
 * messages a commit emits.
 */
#include "app/dataNext.h"
#include "app/settingCommit.h"
#include "node/error.h"
#include "node/httpclient.h"

#include "capturingseams.h"
#include "testcertificates.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestSettingCommit : public QObject
{
    Q_OBJECT

private slots:
    void strToInt_data();
    void strToInt();
    void nodeProfileFor_data();
    void nodeProfileFor();
    void commitTakesTrimmedTexts();
    void commitKeepsSlashOfNode();
    void badMaxCommitsOnlyTheStepsBefore();
    void badMinStopsBeforeMax();
    void listsStartAnewByWhatTheCommitChanged_data();
    void listsStartAnewByWhatTheCommitChanged();
    void trustedCertificate_data();
    void trustedCertificate();
    void refusedCertificateKeepsItsOldValueOnly();

private:
    // Shared by every slot. Only badMaxCommitsOnlyTheStepsBefore clears it before comparing what
    // it captured.
    CapturingSeams m_seams;
};

void TestSettingCommit::strToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");

    QTest::newRow("digits") << u"42"_s << true << 42;
    QTest::newRow("minus") << u"-7"_s << true << -7;
    QTest::newRow("plus") << u"+7"_s << true << 7;
    QTest::newRow("leading zeros") << u"007"_s << true << 7;
    // The accepted range is exactly that of a 32-bit int. One step beyond either end raises
    // instead of wrapping.
    QTest::newRow("largest") << u"2147483647"_s << true << 2147483647;
    QTest::newRow("smallest") << u"-2147483648"_s << true << int(-2147483647 - 1);
    QTest::newRow("one above largest") << u"2147483648"_s << false << 0;
    QTest::newRow("one below smallest") << u"-2147483649"_s << false << 0;
    QTest::newRow("very long") << u"99999999999999999999999"_s << false << 0;
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("sign alone") << u"-"_s << false << 0;
    QTest::newRow("letters") << u"abc"_s << false << 0;
    QTest::newRow("letters after digits") << u"12a"_s << false << 0;
    // StrToInt does not trim, so blanks make a number invalid.
    QTest::newRow("blank before (numbers are not trimmed)") << u" 5"_s << false << 0;
    QTest::newRow("blank after") << u"5 "_s << false << 0;
    QTest::newRow("fraction") << u"1.5"_s << false << 0;
    // Only ASCII digits count: Arabic-Indic digits raise.
    QTest::newRow("non-ASCII digits") << u"\u0661\u0662"_s << false << 0;
}

void TestSettingCommit::strToInt()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    if (valid) {
        QCOMPARE(StrToInt(text), value);
        return;
    }
    try {
        StrToInt(text);
        QFAIL("no EConvertError");
    } catch (const EConvertError &e) {
        // The message quotes the text exactly as given, blanks included.
        QCOMPARE(e.message(), u"'%1' is not a valid integer value"_s.arg(text));
    }
}

void TestSettingCommit::nodeProfileFor_data()
{
    QTest::addColumn<QString>("minText");
    QTest::addColumn<int>("row"); // 0: no profile

    // Texts 1 to 8 choose the row of the same number. Anything else chooses none, read here as 0
    // through value_or.
    QTest::newRow("7 chooses row 7") << u"7"_s << 7;
    QTest::newRow("1 chooses row 1") << u"1"_s << 1;
    QTest::newRow("8 is the last row") << u"8"_s << 8;
    QTest::newRow("9 chooses nothing") << u"9"_s << 0;
    QTest::newRow("0 chooses nothing") << u"0"_s << 0;
    QTest::newRow("negative chooses nothing") << u"-3"_s << 0;
}

void TestSettingCommit::nodeProfileFor()
{
    QFETCH(QString, minText);
    QFETCH(int, row);
    QCOMPARE(NodeProfileFor(minText).value_or(0), row);
}

void TestSettingCommit::commitTakesTrimmedTexts()
{
    TDataNxt data{QDir::tempPath()};
    CommitSettings(data,
                   {u"  http://127.0.0.1:7000 \t"_s, u" 123 "_s, u" my phrase "_s, u"3"_s, u"40"_s,
                    u" http://127.0.0.1:7001/ "_s, {}},
                   m_seams);
    // The request prefix is built from the trimmed node by appending "/nxt?".
    QCOMPARE(data.NxtNode, u"http://127.0.0.1:7000"_s);
    QCOMPARE(data.myHttp, u"http://127.0.0.1:7000/nxt?"_s);
    QCOMPARE(data.Account, u"123"_s);
    QCOMPARE(data.SecretPhrase, u"my phrase"_s);
    QCOMPARE(data.nMin, 3);
    QCOMPARE(data.nMax, 40);
    // Trimming removes only blanks. The trailing slash of the time source stays.
    QCOMPARE(data.TimeSourceURL, u"http://127.0.0.1:7001/"_s);
}

void TestSettingCommit::commitKeepsSlashOfNode()
{
    TDataNxt data{QDir::tempPath()};
    CommitSettings(data, {u"http://127.0.0.1:7000/"_s, QString(), QString(), u"1"_s, u"1000"_s, {}, {}}, m_seams);
    // A slash ending the node is not stripped, so the prefix gets two slashes.
    QCOMPARE(data.myHttp, u"http://127.0.0.1:7000//nxt?"_s);
}

void TestSettingCommit::badMaxCommitsOnlyTheStepsBefore()
{
    TDataNxt data{QDir::tempPath()};
    const QString oldHttp = data.myHttp;
    // Clearing first leaves only this commit's messages to compare.
    m_seams.clear();
    QVERIFY_THROWS_EXCEPTION(EConvertError, CommitSettings(data,
                                                           {u"http://10.0.0.1:6876"_s, u"A1"_s, u"S1"_s, u"5"_s,
                                                            u"many"_s, u"http://t"_s, {}},
                                                           m_seams));
    // The node and the phrase are taken before the failing step: the warning is owed all the same.
    QCOMPARE(m_seams.messageTexts(), QStringList{PlainHttpWarning(u"http://10.0.0.1:6876"_s, u"S1"_s)});
    // Everything but nMax and the request prefix is taken. The prefix is therefore rebuilt only
    // after the highest number converts.
    QCOMPARE(data.NxtNode, u"http://10.0.0.1:6876"_s);
    QCOMPARE(data.Account, u"A1"_s);
    QCOMPARE(data.SecretPhrase, u"S1"_s);
    QCOMPARE(data.TimeSourceURL, u"http://t"_s);
    QCOMPARE(data.nMin, 5);
    QCOMPARE(data.nMax, 1000);
    QCOMPARE(data.myHttp, oldHttp);
}

void TestSettingCommit::badMinStopsBeforeMax()
{
    TDataNxt data{QDir::tempPath()};
    QVERIFY_THROWS_EXCEPTION(EConvertError,
                             CommitSettings(data, {u"http://10.0.0.1:6876"_s, {}, {}, u"x"_s, u"20"_s, {}, {}},
                                            m_seams));
    // Both numbers and the prefix keep their defaults, so the lowest number converts before the
    // highest and before the prefix.
    QCOMPARE(data.nMin, 1);
    QCOMPARE(data.nMax, 1000);
    QCOMPARE(data.myHttp, u"http://127.0.0.1:6876/nxt?"_s);
}

// A commit over the settings node http://127.0.0.1:6876, account 111, the rest at their defaults.
void TestSettingCommit::listsStartAnewByWhatTheCommitChanged_data()
{
    QTest::addColumn<QStringList>("texts"); // node, account, phrase, min, max, time source
    QTest::addColumn<ListsAnew>("lists");

    const QString node = u"http://127.0.0.1:6876"_s;
    const QString other = u"http://127.0.0.1:7000"_s;
    // Trimming makes padded but equal texts compare unchanged. Phrase, range and time source never
    // restart a list.
    QTest::newRow("nothing changed") << QStringList{node, u"111"_s, {}, u"1"_s, u"1000"_s, {}} << ListsAnew::None;
    QTest::newRow("blanks around the same texts")
        << QStringList{u" "_s + node + u" "_s, u" 111\t"_s, {}, u"1"_s, u"1000"_s, {}} << ListsAnew::None;
    QTest::newRow("phrase, range and time source changed")
        << QStringList{node, u"111"_s, u"s"_s, u"3"_s, u"9"_s, u"http://t"_s} << ListsAnew::None;
    QTest::newRow("account changed") << QStringList{node, u"222"_s, {}, u"1"_s, u"1000"_s, {}}
                                     << ListsAnew::Transactions;
    QTest::newRow("account emptied") << QStringList{node, {}, {}, u"1"_s, u"1000"_s, {}} << ListsAnew::Transactions;
    QTest::newRow("node changed") << QStringList{other, u"111"_s, {}, u"1"_s, u"1000"_s, {}} << ListsAnew::All;
    // Adding a slash changes the request prefix, and that alone restarts every list.
    QTest::newRow("node with a trailing slash") << QStringList{node + u"/"_s, u"111"_s, {}, u"1"_s, u"1000"_s, {}}
                                                << ListsAnew::All;
    QTest::newRow("node and account changed") << QStringList{other, u"222"_s, {}, u"1"_s, u"1000"_s, {}}
                                              << ListsAnew::All;
    // The failed commit has taken the account but not rebuilt the request prefix: the lists
    // still come from the old node.
    QTest::newRow("bad max after a new node and account")
        << QStringList{other, u"222"_s, {}, u"1"_s, u"many"_s, {}} << ListsAnew::Transactions;
    // The prefix was not rebuilt and the account is unchanged, so nothing restarts.
    QTest::newRow("bad min after a new node") << QStringList{other, u"111"_s, {}, u"x"_s, u"1000"_s, {}}
                                              << ListsAnew::None;
}

void TestSettingCommit::listsStartAnewByWhatTheCommitChanged()
{
    QFETCH(QStringList, texts);
    QFETCH(ListsAnew, lists);
    TDataNxt data{QDir::tempPath()};
    data.Account = u"111"_s;
    // The snapshot is taken before the commit, so only the commit's own changes are compared.
    const ListSources before = ListSourcesOf(data);
    // A failed conversion is swallowed so that a partly applied commit is still compared.
    try {
        CommitSettings(data, {texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], {}}, m_seams);
    } catch (const EConvertError &) {
    }
    QCOMPARE(ListsToStartAnew(before, ListSourcesOf(data)), lists);
}

// What a file named as the trusted certificate must hold, and what of it is kept.
void TestSettingCommit::trustedCertificate_data()
{
    const TestCertificate authority = TestCertificate::Authority(u"Zentravo test authority"_s);
    // A node certificate signed by the authority, so a chain can be written as two PEM blocks.
    const TestCertificate node = TestCertificate::Make({}, &authority);
    const QByteArray authorityPem = authority.certificatePem();
    const QByteArray nodePem = node.certificatePem();
    QTest::addColumn<QByteArray>("contents"); // the file's; "<missing>": no file at all
    QTest::addColumn<QByteArray>("kept");     // the certificates taken; empty when refused
    QTest::addColumn<QString>("refusal");     // a piece of the refusal's text

    QTest::newRow("one certificate") << authorityPem << authorityPem << QString();
    // Only the certificate blocks are kept, joined in file order. Text around them is dropped.
    QTest::newRow("a chain, with text around it")
        << QByteArray("node and authority\n" + nodePem + "\n# end\n" + authorityPem) << QByteArray(nodePem + authorityPem)
        << QString();
    // A private key block is dropped, and the certificate alone is kept.
    QTest::newRow("a key beside the certificate stays behind")
        << QByteArray(node.keyPem() + nodePem) << nodePem << QString();
    QTest::newRow("missing") << QByteArray("<missing>") << QByteArray() << u"cannot be read"_s;
    QTest::newRow("empty") << QByteArray() << QByteArray() << u"holds no certificate in PEM form"_s;
    QTest::newRow("a key alone") << node.keyPem() << QByteArray() << u"holds no certificate in PEM form"_s;
    // Decodes base64 body lines of the node certificate into raw bytes that carry no PEM header.
    QTest::newRow("DER bytes") << QByteArray::fromBase64(nodePem.split('\n').mid(1, 8).join()) << QByteArray()
                               << u"holds no certificate in PEM form"_s;
    QByteArray damaged = authorityPem;
    // Writes 12 characters that are not base64 into the certificate body, so the block is found
    // but cannot be decoded.
    damaged.replace(40, 12, "!!!!!!!!!!!!");
    QTest::newRow("damaged") << damaged << QByteArray() << u"holds a damaged certificate"_s;
    QTest::newRow("cut off") << authorityPem.left(authorityPem.size() / 2) << QByteArray()
                             << u"holds a damaged certificate"_s;
}

void TestSettingCommit::trustedCertificate()
{
    QFETCH(QByteArray, contents);
    QFETCH(QByteArray, kept);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"trusted.pem"_s);
    // The "<missing>" sentinel writes no file, so the path does not exist.
    if (contents != "<missing>") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    TDataNxt data{QDir::tempPath()};
    if (refusal.isEmpty()) {
        // Blanks around the path are trimmed before the file is read.
        SetTrustedCertificate(data, u"  "_s + path + u" "_s);
        QCOMPARE(data.TrustedCertificate, path);
        QCOMPARE(data.TrustedCertificatePem, kept);
        // The kept certificates also reach the HTTP client.
        QCOMPARE(data.IdHTTP1->TrustedCertificates, kept);
        SetTrustedCertificate(data, u" "_s); // blanks: the system's store again
        QCOMPARE(data.TrustedCertificate, QString());
        QVERIFY(data.IdHTTP1->TrustedCertificates.isEmpty());
        return;
    }
    try {
        SetTrustedCertificate(data, path);
        QFAIL("no EFileError");
    } catch (const EFileError &e) {
        // The refusal must name the path and say why the file was refused.
        QVERIFY2(e.message().contains(path) && e.message().contains(refusal), qPrintable(e.message()));
    }
    // A refused file leaves the setting as it was, here still empty.
    QCOMPARE(data.TrustedCertificate, QString());
    QVERIFY(data.TrustedCertificatePem.isEmpty());
}

// A refused file ends the commit at its own step, the last: every other setting is taken, the
// certificate keeps the value it had.
void TestSettingCommit::refusedCertificateKeepsItsOldValueOnly()
{
    QTemporaryDir dir;
    const QString good = dir.filePath(u"good.pem"_s);
    QFile file(good);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(TestCertificate::Make({}).certificatePem());
    file.close();
    TDataNxt data{QDir::tempPath()};
    // The first commit sets a valid certificate, giving the second commit an old value to keep.
    CommitSettings(data, {u"https://127.0.0.1:7000"_s, {}, {}, u"1"_s, u"1000"_s, {}, good}, m_seams);
    const QByteArray trusted = data.TrustedCertificatePem;
    QVERIFY(!trusted.isEmpty());

    const QString missing = dir.filePath(u"missing.pem"_s);
    QVERIFY_THROWS_EXCEPTION(EFileError, CommitSettings(data,
                                                        {u"https://127.0.0.1:7001"_s, u"7"_s, u"p"_s, u"2"_s,
                                                         u"30"_s, u"http://127.0.0.1:7002/"_s, missing},
                                                        m_seams));
    // The certificate step comes last, so the new node, range and time source are already taken
    // when it raises.
    QCOMPARE(data.myHttp, u"https://127.0.0.1:7001/nxt?"_s);
    QCOMPARE(data.nMax, 30);
    QCOMPARE(data.TimeSourceURL, u"http://127.0.0.1:7002/"_s);
    // Path, kept bytes and the client's copy all keep their earlier values.
    QCOMPARE(data.TrustedCertificate, good);
    QCOMPARE(data.TrustedCertificatePem, trusted);
    QCOMPARE(data.IdHTTP1->TrustedCertificates, trusted);
}

QTEST_APPLESS_MAIN(TestSettingCommit)
#include "tst_settingcommit.moc"
