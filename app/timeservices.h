#pragma once

#include "app/datetime.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class HttpClient;

// Network time: the Date header of a web server's reply, and its conversions to a date-time.

// The time-outs an HTTP request object has by default; a network reading never waits longer.
struct NetTimeTimeouts
{
    std::chrono::milliseconds connect{60000};
    std::chrono::milliseconds receive{30000}; // without a single byte moving
};

// A client of time sources: each Read is one blocking POST with an empty body and no request
// header of the program's own, and returns the reply's Date header unchanged (empty text when the
// reply has none), whatever the reply's status. An https source must pass the check of every
// request (trustedCertificates: PEM, empty for the system's store). Raises EHttpError when no
// reply arrives (refused, unknown host, time-out), ETlsError when the source is refused.
// A connection stays open for the next Read.
class DateHeaderReader final
{
public:
    explicit DateHeaderReader(const NetTimeTimeouts &timeouts = {}, const QByteArray &trustedCertificates = {});
    ~DateHeaderReader();
    DateHeaderReader(const DateHeaderReader &) = delete;
    DateHeaderReader &operator=(const DateHeaderReader &) = delete;

    // within: a shorter limit for the whole request than the time-outs give.
    QString Read(const QString &aUrl, std::optional<std::chrono::milliseconds> within = std::nullopt);

private:
    std::unique_ptr<HttpClient> m_http;
    NetTimeTimeouts m_timeouts;
};

// One reading of aUrl's Date header by a DateHeaderReader of its own.
QString GetNetTime(const QString &aUrl, const NetTimeTimeouts &timeouts = {},
                   const QByteArray &trustedCertificates = {});

// A Date header ("Tue, 15 Nov 1994 08:12:31 GMT") as GMT wall-clock time. The text is split at
// commas, blanks and colons; pieces 1 to 6 are day, month name, year, hour, minute and second.
// Raises EConvertError, naming the piece, when the text has fewer than seven pieces (no Date
// header at all), when a piece is not a whole number or the month name is not one, and when the
// components form no valid date and time. No piece is taken from the local clock: its zone
// would put the moment off by hours.
TDateTime GmtHeaderToDateTime(const QString &GMT);

// A Date header as Beijing time (GMT + 8 h): year/month/day and the time of day hh:mm:ss are
// taken from the text split at commas and blanks and read in year, month, day order; no
// fallback. A two-digit year is taken within 50 years of today. Raises EConvertError.
TDateTime GmtHeaderToBeijingDateTime(const QString &GMT);

// Seconds since 1970-01-01 00:00:00 as a date-time, no zone shift.
TDateTime UnixToDateTime(qint32 USec);

// The month number of a month abbreviation ("Jan" to "Dec", any letter case) as text; empty
// text for any other name.
QString MonthNumberText(const QString &name);

// The machine's local date-time now, to the millisecond.
TDateTime LocalNow();
