/*
 * Reads a web server's Date header as network time and converts header texts and Unix seconds into
 * TDateTime values. DateHeaderReader owns one HttpClient, set up once with no User-Agent or
 * Accept, the receive time-out and the trusted PEM; GetNetTime uses a fresh reader per call. Both
 * header conversions split the text with headerPieces and map the month name through
 * MonthNumberText. The GMT one reads its numbers with StrToInt; the Beijing one reads them with a
 * regular expression and then shifts by eight hours.
 */
#include "app/timeservices.h"

#include "app/settingCommit.h"
#include "node/error.h"
#include "node/httpclient.h"

#include <QDateTime>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Eight hours in milliseconds: 8 × 3600 × 1000 = 28,800,000.
constexpr qint64 kBeijingOffsetMs = 8 * 3600 * 1000;

// The header split at the given characters, empty pieces dropped.
QStringList headerPieces(const QString &header, const QString &separators)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : header) {
        if (separators.contains(c)) {
            // Separators in a row or at either end give no empty piece: "Tue, 15" yields "Tue" and
            // "15".
            if (!piece.isEmpty())
                pieces << piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.isEmpty())
        pieces << piece;
    return pieces;
}

// The piece as a whole number; what it stands for names it in the error.
int component(const QString &GMT, const QString &piece, const QString &what)
{
    try {
        return StrToInt(piece);
    } catch (const EConvertError &) {
        throw EConvertError(u"'%1' is not a Date header: its %2 '%3' cannot be read"_s.arg(GMT, what, piece));
    }
}

} // namespace

// A client of its own: the shared client's settings play no part, no header is set.
DateHeaderReader::DateHeaderReader(const NetTimeTimeouts &timeouts, const QByteArray &trustedCertificates)
    : m_http(std::make_unique<HttpClient>()), m_timeouts(timeouts)
{
    m_http->Request.UserAgent.clear();
    m_http->Request.Accept.clear();
    m_http->ReadTimeout = timeouts.receive;
    m_http->TrustedCertificates = trustedCertificates;
}

DateHeaderReader::~DateHeaderReader() = default;

QString DateHeaderReader::Read(const QString &aUrl, std::optional<std::chrono::milliseconds> within)
{
    // The limit for the whole request is connect plus receive, 60 s + 30 s = 90 s by default;
    // within can only shorten it.
    const std::chrono::milliseconds whole = m_timeouts.connect + m_timeouts.receive;
    return m_http->ReplyHeader(HttpMethod::Post, aUrl, "Date", m_timeouts.connect,
                               within ? std::min(*within, whole) : whole);
}

QString GetNetTime(const QString &aUrl, const NetTimeTimeouts &timeouts, const QByteArray &trustedCertificates)
{
    return DateHeaderReader(timeouts, trustedCertificates).Read(aUrl);
}

QString MonthNumberText(const QString &name)
{
    static const QStringList names{u"Jan"_s, u"Feb"_s, u"Mar"_s, u"Apr"_s, u"May"_s, u"Jun"_s,
                                   u"Jul"_s, u"Aug"_s, u"Sep"_s, u"Oct"_s, u"Nov"_s, u"Dec"_s};
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Case-insensitive, so "JAN" gives "1": index i from 0 becomes month i + 1.
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return QString::number(i + 1);
    }
    return {};
}

TDateTime GmtHeaderToDateTime(const QString &GMT)
{
    const QStringList pieces = headerPieces(GMT, u", :"_s);
    // "Tue, 15 Nov 1994 08:12:31 GMT" splits into Tue, 15, Nov, 1994, 08, 12, 31, GMT: the day is
    // piece 1 and the second is piece 6.
    if (pieces.size() < 7)
        throw EConvertError(u"'%1' is not a Date header"_s.arg(GMT));
    const QString month = MonthNumberText(pieces[2]);
    if (month.isEmpty())
        throw EConvertError(u"'%1' is not a Date header: its month '%2' cannot be read"_s.arg(GMT, pieces[2]));
    DateTimeParts parts;
    parts.year = component(GMT, pieces[3], u"year"_s);
    parts.month = month.toInt();
    parts.day = component(GMT, pieces[1], u"day"_s);
    parts.hour = component(GMT, pieces[4], u"hour"_s);
    parts.minute = component(GMT, pieces[5], u"minute"_s);
    parts.second = component(GMT, pieces[6], u"second"_s);
    parts.millisecond = 0;
    return EncodeDateTime(parts);
}

TDateTime GmtHeaderToBeijingDateTime(const QString &GMT)
{
    QStringList pieces = headerPieces(GMT, u", "_s);
    // Padding keeps indexes up to 4 valid; an empty piece then leaves a required group of the
    // pattern unmatched.
    while (pieces.size() < 5)
        pieces << QString();
    pieces[2] = MonthNumberText(pieces[2]);
    // With only commas and blanks as separators the time stays whole: the sample header gives
    // "1994/11/15 08:12:31".
    const QString text = u"%1/%2/%3 %4"_s.arg(pieces[3], pieces[2], pieces[1], pieces[4]);

    // Year, month and day with "/", the time with ":", as the PRC conventions write them.
    static const QRegularExpression pattern(
        u"^(\\d{1,4})/(\\d{1,2})/(\\d{1,2}) (\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"_s);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        throw EConvertError(u"'%1' is not a valid date and time"_s.arg(text));
    DateTimeParts parts;
    parts.year = match.captured(1).toInt();
    // One or two digits go through the century window around today's year; three or four are taken
    // as written.
    if (match.capturedLength(1) <= 2)
        parts.year = YearInCenturyWindow(parts.year, QDate::currentDate().year());
    parts.month = match.captured(2).toInt();
    parts.day = match.captured(3).toInt();
    parts.hour = match.captured(4).toInt();
    parts.minute = match.captured(5).toInt();
    // An absent seconds group captures empty text, which toInt reads as 0.
    parts.second = match.captured(6).toInt();
    return IncMilliseconds(EncodeDateTime(parts), kBeijingOffsetMs);
}

TDateTime UnixToDateTime(qint32 USec)
{
    // 86400 seconds per day: USec 43200 gives kUnixEpochDay + 0.5.
    return kUnixEpochDay + double(USec) / 86400.0;
}

TDateTime LocalNow()
{
    return DateTimeFromQDateTime(QDateTime::currentDateTime());
}
