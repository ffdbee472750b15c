#include "node/redaction.h"

#include <QList>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kMask = u"***"_s;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

bool startsWithAt(QStringView text, qsizetype at, QStringView piece)
{
    return text.mid(at).startsWith(piece, Qt::CaseInsensitive);
}

// Where a value begins and ends in the text.
struct Span
{
    qsizetype begin;
    qsizetype end;
};

// A plain scan, not a regular expression: a pattern match gives up on text that is not valid
// UTF-16 (a lone surrogate anywhere), and the phrase would then stay in full.

// A double quote ends a value that stands in a JSON string or an HTML attribute; a backslash
// that escapes it is not the value's either.
bool endsAtQuote(QStringView text, qsizetype at)
{
    return text[at] == u'"' || (text[at] == u'\\' && at + 1 < text.size() && text[at + 1] == u'"');
}

// The value of "key=": up to "&", whitespace or a double quote.
qsizetype endOfPlainValue(QStringView text, qsizetype at)
{
    while (at < text.size() && text[at] != u'&' && !isBlank(text[at]) && !endsAtQuote(text, at))
        ++at;
    return at;
}

// The value of a key whose "=" is encoded: it sits inside an encoded URL or a JSON string, which
// an encoded "&", a double quote (escaped or not) or whitespace ends.
qsizetype endOfEncodedValue(QStringView text, qsizetype at)
{
    for (; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c == u'&' || isBlank(c) || endsAtQuote(text, at) || startsWithAt(text, at, u"%26")
            || startsWithAt(text, at, u"\\u0026"))
            break;
    }
    return at;
}

// The string value of a JSON member, from just after its opening quote. At level 1 it closes at
// a quote after an even run of backslashes; at level 2 (JSON text inside a JSON string, where
// each quote is written \" ) at a quote after a run of 4k+1, whose last backslash belongs to it.
qsizetype endOfJsonString(QStringView text, qsizetype at, int level)
{
    qsizetype backslashes = 0;
    for (; at < text.size(); ++at) {
        if (text[at] == u'\\') {
            ++backslashes;
            continue;
        }
        if (text[at] == u'"') {
            if (level == 1 && backslashes % 2 == 0)
                return at;
            if (level == 2 && backslashes % 4 == 1)
                return at - 1;
        }
        backslashes = 0;
    }
    return at;
}

// The value of a secret-phrase key that ends at keyEnd, if the key is one.
std::optional<Span> valueAfterKey(QStringView text, qsizetype keyEnd)
{
    if (keyEnd < text.size() && text[keyEnd] == u'=')
        return Span{keyEnd + 1, endOfPlainValue(text, keyEnd + 1)};
    for (const QStringView encodedIs : {u"%3D", u"%253D", u"\\u003d"}) {
        if (startsWithAt(text, keyEnd, encodedIs)) {
            const qsizetype begin = keyEnd + encodedIs.size();
            return Span{begin, endOfEncodedValue(text, begin)};
        }
    }
    // A JSON member: the key's closing quote, a colon and the value's opening quote.
    for (const int level : {1, 2}) {
        const QStringView quote = level == 1 ? QStringView(u"\"") : QStringView(u"\\\"");
        qsizetype at = keyEnd;
        if (!startsWithAt(text, at, quote))
            continue;
        at += quote.size();
        while (at < text.size() && isBlank(text[at]))
            ++at;
        if (at >= text.size() || text[at] != u':')
            continue;
        ++at;
        while (at < text.size() && isBlank(text[at]))
            ++at;
        if (!startsWithAt(text, at, quote))
            continue;
        at += quote.size();
        return Span{at, endOfJsonString(text, at, level)};
    }
    return std::nullopt;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The number of hex digits at text[at], at most max, and their value.
qsizetype readHex(QStringView text, qsizetype at, qsizetype max, char32_t &value)
{
    value = 0;
    qsizetype n = 0;
    while (n < max && at + n < text.size() && hexValue(text[at + n]) >= 0 && value <= 0x10FFFF) {
        value = value * 16 + char32_t(hexValue(text[at + n]));
        ++n;
    }
    return n;
}

// The phrase as a sequence of characters (code points), each of which a text may write in
// several ways; matched with backtracking, since one way may be a prefix of another ("%" as
// typed, "%25" encoded).
class PhraseMatcher final
{
public:
    explicit PhraseMatcher(const QString &phrase)
    {
        for (qsizetype i = 0; i < phrase.size(); ++i) {
            if (phrase[i].isHighSurrogate() && i + 1 < phrase.size() && phrase[i + 1].isLowSurrogate()) {
                m_points << QChar::surrogateToUcs4(phrase[i], phrase[i + 1]);
                ++i;
            } else {
                m_points << char32_t(phrase[i].unicode());
            }
            m_utf8 << QString::fromUcs4(&m_points.last(), 1).toUtf8();
        }
    }

    bool isEmpty() const { return m_points.isEmpty(); }

    // The end of a whole phrase written from text[at] on, or -1. A depth-first walk over the
    // ways each character may be written, kept on a stack of its own: a phrase may be long.
    qsizetype matchAt(QStringView text, qsizetype at) const
    {
        const QChar c = text[at];
        // Every form of a character starts with the character itself or one of these.
        if (c != u'+' && c != u'%' && c != u'\\' && c != u'&' && !startsRaw(c))
            return -1;
        m_steps.clear();
        m_steps.push_back(stepAt(text, at, 0));
        while (!m_steps.empty()) {
            Step &step = m_steps.back();
            if (step.next == step.count) {
                m_steps.pop_back();
                continue;
            }
            const qsizetype end = step.at + step.lengths[step.next++];
            if (qsizetype(m_steps.size()) == m_points.size())
                return end;
            m_steps.push_back(stepAt(text, end, qsizetype(m_steps.size())));
        }
        return -1;
    }

private:
    // The ways one character of the phrase is written at a place of the text, and the next to try.
    struct Step
    {
        qsizetype at = 0;
        qsizetype lengths[5] = {};
        int count = 0;
        int next = 0;
    };

    Step stepAt(QStringView text, qsizetype at, qsizetype index) const
    {
        Step step;
        step.at = at;
        step.count = forms(text, at, m_points[index], m_utf8[index], step.lengths);
        return step;
    }

    bool startsRaw(QChar c) const
    {
        const char32_t first = m_points.first();
        return QChar::requiresSurrogates(first) ? c == QChar(QChar::highSurrogate(first)) : c.unicode() == first;
    }

    // The lengths of the ways point is written at text[at]; their number.
    static int forms(QStringView text, qsizetype at, char32_t point, const QByteArray &utf8, qsizetype *lengths)
    {
        int count = 0;
        const auto add = [&](qsizetype length) {
            if (length > 0)
                lengths[count++] = length;
        };
        add(raw(text, at, point));
        if (point == U' ' && at < text.size() && text[at] == u'+')
            add(1);
        add(percentEncoded(text, at, utf8));
        add(jsonEscaped(text, at, point));
        add(htmlReference(text, at, point));
        return count;
    }

    static qsizetype raw(QStringView text, qsizetype at, char32_t point)
    {
        if (QChar::requiresSurrogates(point))
            return at + 1 < text.size() && text[at] == QChar(QChar::highSurrogate(point))
                           && text[at + 1] == QChar(QChar::lowSurrogate(point))
                       ? 2
                       : 0;
        return at < text.size() && text[at].unicode() == point ? 1 : 0;
    }

    // "%XX" per UTF-8 byte, hex digits in either case.
    static qsizetype percentEncoded(QStringView text, qsizetype at, const QByteArray &utf8)
    {
        qsizetype pos = at;
        for (const char byte : utf8) {
            char32_t value = 0;
            if (pos >= text.size() || text[pos] != u'%' || readHex(text, pos + 1, 2, value) != 2
                || value != char32_t(quint8(byte)))
                return 0;
            pos += 3;
        }
        return pos - at;
    }

    static qsizetype jsonEscaped(QStringView text, qsizetype at, char32_t point)
    {
        if (at + 1 >= text.size() || text[at] != u'\\')
            return 0;
        const char16_t shortForms[][2] = {{u'"', u'"'}, {u'\\', u'\\'}, {u'/', u'/'}, {u'b', u'\b'},
                                          {u'f', u'\f'}, {u'n', u'\n'}, {u'r', u'\r'}, {u't', u'\t'}};
        for (const auto &[letter, meant] : shortForms) {
            if (text[at + 1] == QChar(letter) && point == meant)
                return 2;
        }
        // "\uXXXX" per UTF-16 unit.
        char16_t units[2];
        const int unitCount = QChar::requiresSurrogates(point) ? 2 : 1;
        if (unitCount == 2) {
            units[0] = QChar::highSurrogate(point);
            units[1] = QChar::lowSurrogate(point);
        } else {
            units[0] = char16_t(point);
        }
        qsizetype pos = at;
        for (int i = 0; i < unitCount; ++i) {
            char32_t value = 0;
            if (!startsWithAt(text, pos, u"\\u") || readHex(text, pos + 2, 4, value) != 4 || value != units[i])
                return 0;
            pos += 6;
        }
        return pos - at;
    }

    // "&#N;", "&#xH;" and the five named references of XML.
    static qsizetype htmlReference(QStringView text, qsizetype at, char32_t point)
    {
        if (at >= text.size() || text[at] != u'&')
            return 0;
        const std::pair<QStringView, char32_t> named[] = {
            {u"&amp;", U'&'}, {u"&lt;", U'<'}, {u"&gt;", U'>'}, {u"&quot;", U'"'}, {u"&apos;", U'\''}};
        for (const auto &[name, meant] : named) {
            if (point == meant && startsWithAt(text, at, name))
                return name.size();
        }
        if (!startsWithAt(text, at, u"&#"))
            return 0;
        qsizetype pos = at + 2;
        char32_t value = 0;
        qsizetype digits = 0;
        if (pos < text.size() && (text[pos] == u'x' || text[pos] == u'X')) {
            ++pos;
            digits = readHex(text, pos, 8, value);
        } else {
            while (digits < 9 && pos + digits < text.size() && text[pos + digits].isDigit()
                   && text[pos + digits].unicode() < 128) {
                value = value * 10 + char32_t(text[pos + digits].unicode() - u'0');
                ++digits;
            }
        }
        pos += digits;
        if (digits == 0 || value != point || pos >= text.size() || text[pos] != u';')
            return 0;
        return pos + 1 - at;
    }

    QList<char32_t> m_points;
    QList<QByteArray> m_utf8; // each point's UTF-8 bytes
    mutable std::vector<Step> m_steps;
};

} // namespace

QString RedactSecrets(const QString &text)
{
    // Case-insensitive: a differently spelt key must not leak a phrase either.
    static const QString key = u"secretPhrase"_s;
    QString redacted;
    qsizetype done = 0;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(key, from, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(key, from, Qt::CaseInsensitive)) {
        const std::optional<Span> value = valueAfterKey(text, at + key.size());
        if (!value) {
            from = at + key.size();
            continue;
        }
        redacted += QStringView(text).mid(done, value->begin - done) + kMask;
        done = from = value->end;
    }
    return done == 0 ? text : redacted + QStringView(text).mid(done);
}

QString MaskSecret(const QString &text, const QString &phrase)
{
    const PhraseMatcher matcher(phrase);
    if (matcher.isEmpty())
        return RedactSecrets(text);
    QString masked;
    qsizetype done = 0;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype end = matcher.matchAt(text, at);
        if (end < 0) {
            ++at;
            continue;
        }
        masked += QStringView(text).mid(done, at - done) + kMask;
        done = at = end;
    }
    return RedactSecrets(done == 0 ? text : masked + QStringView(text).mid(done));
}
