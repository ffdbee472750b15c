// The memo transform's text helpers: the tables of Shuffle, StringAddNum and "Help", the two
// properties Shuffle's steps have, and the quick "Help" against its passes done one by one.
#include "app/dataNext.h"
#include "app/textShuffle.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a text from raw UTF-16 code units, so expected results can name exact codes such as 65535
// or 0.
QString fromCodes(std::initializer_list<char16_t> codes)
{
    QString text;
    for (const char16_t code : codes)
        text += QChar(code);
    return text;
}

// "Help" with every pass written out as the original steps do it.
QString helpByPasses(QString line1, QString line2, const QString &line3, const QString &line4)
{
    // The number of passes is the length of line4, so an empty line4 means no pass at all, and
    // line3 is then never used.
    for (qsizetype pass = 1; pass <= line4.size(); ++pass) {
        // The shift is the code of line4's first character minus 47. For a marked line that
        // character is '*' (42), giving -5, which puts line2 in front.
        const qint32 nSep = qint32(line4.front().unicode()) - 47;
        line1 = Shuffle(line1, line2, nSep);
        // line3 is mixed in only on the first pass.
        if (pass == 1)
            line1 = Shuffle(line1, line3, nSep);
        // With an odd length, the extra character stays in line1: 5 characters split into 3 and 2.
        const qsizetype half = line1.size() / 2;
        line2 = line1.right(half);
        line1 = line1.left(line1.size() - half);
    }
    const QString joined = line1 + line2;
    // The result is the joined text followed by StringAddNum(joined, 120, 2), which helpText
    // compares against in the same way.
    return joined + StringAddNum(joined, 120, 2);
}

// Each character of s2 inserted nSep characters after the previous insertion, counting on from
// the beginning past the end; for 1 <= nSep <= the length of s1.
QString insertEvery(const QString &s1, const QString &s2, qint32 nSep)
{
    // insertEvery is a reference model of Shuffle for 1 <= nSep <= length of s1. Tracing "abc",
    // "XYZW", 2: insertions at 2, 1, 4, 1 give "aWYbXZc".
    QString text = s1;
    qsizetype after = 0; // the index just after the last insertion
    for (const QChar ch : s2) {
        qsizetype at = after + nSep;
        // One subtraction is enough because after never exceeds the text length and nSep is at
        // most the length of s1.
        if (at > text.size())
            at -= text.size();
        text.insert(at, ch);
        after = at + 1;
    }
    return text;
}

// The alphabet includes '*' and non-ASCII letters, and a marked text starts with "**", which is
// how HelpText's inputs are shaped.
QString randomText(QRandomGenerator &random, int maxLength, bool marked)
{
    static const QString alphabet = u"ab*XY\u00e9\u20ac"_s;
    QString text = marked ? u"**"_s : QString();
    // bounded(maxLength + 1) gives a length from 0 to maxLength, so empty texts also occur.
    const int length = random.bounded(maxLength + 1);
    for (int i = 0; i < length; ++i)
        text += alphabet.at(random.bounded(alphabet.size()));
    return text;
}

} // namespace

// Fixed tables check Shuffle, StringAddNum, MarkedLine and HelpText. Seeded random rounds check
// Shuffle against insertEvery and HelpText against helpByPasses.
class TestTextShuffle : public QObject
{
    Q_OBJECT

private slots:
    void shuffle_data();
    void shuffle();
    void shuffleProperties();
    void stringAddNum_data();
    void stringAddNum();
    void dataModuleForwards();
    void markedLine_data();
    void markedLine();
    void helpText_data();
    void helpText();
    void helpTextShiftedCopies();
    void helpTextMatchesThePasses();
};

void TestTextShuffle::shuffle_data()
{
    QTest::addColumn<QString>("s1");
    QTest::addColumn<QString>("s2");
    QTest::addColumn<int>("nSep");
    QTest::addColumn<QString>("result");

    QTest::newRow("plain spacing") << u"abcdef"_s << u"XY"_s << 2 << u"abXcdYef"_s;
    QTest::newRow("count wraps past the end twice") << u"abc"_s << u"XYZW"_s << 2 << u"aWYbXZc"_s;
    // With nSep equal to the length, X lands at index 4, the very end. Y would land at 9, which
    // wraps to 4, giving "abcdYX".
    QTest::newRow("first insertion at the very end") << u"abcd"_s << u"XY"_s << 4 << u"abcdYX"_s;
    // Any nSep of 0 or below puts all of s2 in front of s1, even when nSep is far below zero.
    QTest::newRow("nSep below 0") << u"abc"_s << u"XY"_s << -5 << u"XYabc"_s;
    QTest::newRow("nSep 0") << u"abc"_s << u"XY"_s << 0 << u"XYabc"_s;
    QTest::newRow("nothing to insert") << u"abc"_s << QString() << 3 << u"abc"_s;
    QTest::newRow("empty s1") << QString() << u"XYZ"_s << 2 << u"XYZ"_s;
    // An nSep beyond the length of s1 lies outside the range insertEvery models, so its result is
    // pinned only by this row.
    QTest::newRow("nSep larger than the text") << u"ab"_s << u"XY"_s << 5 << u"abXY"_s;
    // The extreme qint32 values are listed so that computing positions from nSep must not
    // overflow.
    QTest::newRow("smallest nSep") << u"abc"_s << u"XY"_s << int(-2147483647 - 1) << u"XYabc"_s;
    QTest::newRow("largest nSep") << u"abc"_s << u"XY"_s << 2147483647 << u"abcXY"_s;
}

void TestTextShuffle::shuffle()
{
    QFETCH(QString, s1);
    QFETCH(QString, s2);
    QFETCH(int, nSep);
    QFETCH(QString, result);
    QCOMPARE(Shuffle(s1, s2, nSep), result);
}

// The two properties the steps have, on random texts: s2 in front for nSep <= 0, and the
// insertion every nSep characters for 1 <= nSep <= the length of s1.
void TestTextShuffle::shuffleProperties()
{
    // The seed is fixed, so every run draws the same 2000 cases, and a failing case can be
    // reproduced from the printed message.
    QRandomGenerator random(20140301);
    for (int round = 0; round < 2000; ++round) {
        const QString s1 = randomText(random, 12, false);
        const QString s2 = randomText(random, 12, false);
        // bounded's upper end is exclusive, so nSep runs from -3 to the length of s1 inclusive.
        // With an empty s1 only -3..0 are drawn.
        const qint32 nSep = random.bounded(-3, int(s1.size()) + 1);
        const QString result = Shuffle(s1, s2, nSep);
        const QString expected = nSep <= 0 ? s2 + s1 : insertEvery(s1, s2, nSep);
        QVERIFY2(result == expected, qPrintable(u"%1 / %2 / %3"_s.arg(s1, s2).arg(nSep)));
    }
}

void TestTextShuffle::stringAddNum_data()
{
    QTest::addColumn<QString>("s1");
    QTest::addColumn<int>("nAdd");
    QTest::addColumn<int>("nLoop");
    QTest::addColumn<QString>("result");

    // The rows show that copy k of nLoop adds nAdd + k to each code: 'a' (97) becomes 218 and then
    // 219, and 'b' (98) becomes 219 and then 220.
    QTest::newRow("ab, 120, 2") << u"ab"_s << 120 << 2 << fromCodes({218, 219, 219, 220});
    // Codes wrap modulo 65536: 65534 plus 1, 2 and 3 gives 65535, 0 and 1.
    QTest::newRow("wraps past 65535") << fromCodes({65534}) << 0 << 3 << fromCodes({65535, 0, 1});
    // 98 - 3 + 1 = 96, which is '`'.
    QTest::newRow("negative shift") << u"b"_s << -3 << 1 << u"`"_s;
    QTest::newRow("empty text") << QString() << 120 << 2 << QString();
    QTest::newRow("no loop") << u"ab"_s << 120 << 0 << QString();
    QTest::newRow("negative loop") << u"ab"_s << 120 << -1 << QString();
}

void TestTextShuffle::stringAddNum()
{
    QFETCH(QString, s1);
    QFETCH(int, nAdd);
    QFETCH(int, nLoop);
    QFETCH(QString, result);
    QCOMPARE(StringAddNum(s1, nAdd, nLoop), result);
}

void TestTextShuffle::dataModuleForwards()
{
    QTemporaryDir logDir;
    // The data module's Shuffle and StringAddNum must give the same results as the free functions
    // on the same input.
    const TDataNxt dataNxt(logDir.path());
    QCOMPARE(dataNxt.Shuffle(u"abcdef"_s, u"XY"_s, 2), u"abXcdYef"_s);
    QCOMPARE(dataNxt.StringAddNum(u"ab"_s, 120, 2), fromCodes({218, 219, 219, 220}));
}

void TestTextShuffle::markedLine_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("line");

    // Only a line whose first two characters are "**" is marked. " **b" and "*c" are skipped, and
    // "**" alone is marked, so the marked lines are "**a", "**" and "**d".
    const QStringList lines{u"x"_s, u"*"_s, u"**a"_s, u" **b"_s, u"**"_s, u"*c"_s, u"**d"_s};
    QTest::newRow("first") << lines << 1 << u"**a"_s;
    QTest::newRow("marker alone counts") << lines << 2 << u"**"_s;
    QTest::newRow("third") << lines << 3 << u"**d"_s;
    QTest::newRow("fewer marked lines") << lines << 4 << QString();
    QTest::newRow("no lines") << QStringList() << 1 << QString();
}

void TestTextShuffle::markedLine()
{
    QFETCH(QStringList, lines);
    QFETCH(int, n);
    QFETCH(QString, line);
    // MarkedLine takes a line count and an accessor, not a list. n counts marked lines from 1, and
    // an empty text means there is no nth marked line.
    QCOMPARE(MarkedLine(lines.size(), [&lines](qsizetype i) { return lines.at(i); }, n), line);
}

void TestTextShuffle::helpText_data()
{
    QTest::addColumn<QStringList>("marked"); // the first four marked lines, empty where there are fewer
    QTest::addColumn<QString>("joined");

    // With an empty fourth line there is no pass, so the result is just line1 + line2.
    QTest::newRow("two lines, no pass") << QStringList{u"**ab"_s, u"**cd"_s, {}, {}} << u"**ab**cd"_s;
    // The fourth line "**g" gives three passes with shift -5. The first pass gives "**ef**cd**ab",
    // and the text is split 6 and 6 after each pass, ending as "**ef**" + "cd**ab".
    QTest::newRow("four lines, three passes")
        << QStringList{u"**ab"_s, u"**cd"_s, u"**ef"_s, u"**g"_s} << u"**ef**cd**ab"_s;
    QTest::newRow("one-letter lines") << QStringList{u"**a"_s, u"**b"_s, u"**c"_s, u"**d"_s} << u"*c**b**a*"_s;
    // Without a fourth line there is no pass, so the third line is never mixed in.
    QTest::newRow("third line without a fourth") << QStringList{u"**a"_s, u"**b"_s, u"**c"_s, {}} << u"**a**b"_s;
    // An empty joined text makes StringAddNum empty too, so the whole result is empty.
    QTest::newRow("no marked lines") << QStringList{{}, {}, {}, {}} << QString();
}

void TestTextShuffle::helpText()
{
    QFETCH(QStringList, marked);
    QFETCH(QString, joined);
    QCOMPARE(HelpText(marked[0], marked[1], marked[2], marked[3]), joined + StringAddNum(joined, 120, 2));
}

// The shifted copies spelt out once.
void TestTextShuffle::helpTextShiftedCopies()
{
    // The codes follow from the rule shown in the StringAddNum rows: '*' (42) + 121 = 163 and 'a'
    // + 121 = 218 in the first copy, then each code is one higher in the second.
    QCOMPARE(HelpText(u"**ab"_s, u"**cd"_s, {}, {}),
             u"**ab**cd"_s
                 + fromCodes({163, 163, 218, 219, 163, 163, 220, 221, 164, 164, 219, 220, 164, 164, 221, 222}));
}

void TestTextShuffle::helpTextMatchesThePasses()
{
    // The seed is fixed, so the 3000 rounds are the same on every run.
    QRandomGenerator random(20140124);
    for (int round = 0; round < 3000; ++round) {
        // Marked lines as "Help" finds them; now and then a line missing, or an unmarked fourth.
        QString lines[4];
        for (QString &line : lines)
            line = random.bounded(8) == 0 ? QString() : randomText(random, 30, true);
        // An unmarked fourth line may start with any letter of the alphabet, so the shift takes
        // other values than -5, and an empty one gives no pass.
        if (random.bounded(10) == 0)
            lines[3] = randomText(random, 10, false);
        QVERIFY2(HelpText(lines[0], lines[1], lines[2], lines[3]) == helpByPasses(lines[0], lines[1], lines[2], lines[3]),
                 qPrintable(QStringList(std::begin(lines), std::end(lines)).join(u" | "_s)));
    }
}

QTEST_APPLESS_MAIN(TestTextShuffle)
#include "tst_textshuffle.moc"
