/*
 * Converts between TDateTime and calendar parts, milliseconds, QDateTime and locale text. A
 * TDateTime is a double that counts days from day zero (kDayZero), with the time of day as its
 * fraction. Every conversion passes through a whole-millisecond count: DateTimeToMilliseconds
 * rounds a value and checks its range, MillisecondsToDateTime and DecodeDateTime split counts by
 * floor division, and EncodeDateTime checks the parts before it builds a value. Before day zero
 * the integer part is the day, and the fraction's magnitude is still the time forward from that
 * day's midnight, so -1.25 is six in the morning of the day before day zero. Text uses the
 * locale's short date format and its long time format without zone fields.
 */
#include "app/datetime.h"

#include "node/error.h"

#include <QtNumeric>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMsPerDay = 86400000;
const qint64 kDayZero = QDate(1899, 12, 30).toJulianDay();
// The days just outside 0001-01-01 to 9999-12-31, the range EncodeDateTime makes.
constexpr double kDayBeforeFirst = -693594.0;
constexpr double kDayAfterLast = 2958466.0;

// The long time format without its time-zone fields: a date-time here carries no zone.
QString longTimeFormat(const QLocale &locale)
{
    // Each apostrophe toggles quoting, so a literal t inside quotes is kept while a bare t, a zone
    // field, is dropped; simplified() then folds the space that it leaves behind.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            kept += c;
    }
    return kept.simplified();
}

QString shortDateFormat(const QLocale &locale)
{
    return locale.dateFormat(QLocale::ShortFormat);
}

// A two-digit year is taken within 50 years of today, not in the 1900s as Qt reads it.
QDate inCenturyWindow(const QDate &parsed, const QString &format)
{
    if (!parsed.isValid() || format.contains(u"yyy"_s) || !format.contains(u"yy"_s))
        return parsed;
    const int year = YearInCenturyWindow(parsed.year() % 100, QDate::currentDate().year());
    return parsed.addYears(year - parsed.year());
}

} // namespace

int YearInCenturyWindow(int shortYear, int thisYear)
{
    // The short year is first put in this century, then moved by 100 into the window thisYear-50
    // to thisYear+49: with thisYear 2024, 80 gives 2080, which is past 2073, so 1980; 30 stays
    // 2030.
    int year = thisYear / 100 * 100 + shortYear % 100;
    if (year > thisYear + 49)
        year -= 100;
    else if (year < thisYear - 50)
        year += 100;
    return year;
}

TDateTime EncodeDateTime(const DateTimeParts &p)
{
    if (p.year < 1 || p.year > 9999 || !QDate::isValid(p.year, p.month, p.day))
        throw EConvertError(u"%1-%2-%3 is not a valid date"_s.arg(p.year).arg(p.month).arg(p.day));
    if (p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 || p.second < 0 || p.second > 59
        || p.millisecond < 0 || p.millisecond > 999)
        throw EConvertError(
            u"%1:%2:%3.%4 is not a valid time"_s.arg(p.hour).arg(p.minute).arg(p.second).arg(p.millisecond));
    const double days = double(QDate(p.year, p.month, p.day).toJulianDay() - kDayZero);
    const double time =
        double(((qint64(p.hour) * 60 + p.minute) * 60 + p.second) * 1000 + p.millisecond) / double(kMsPerDay);
    // A day before zero subtracts the time, matching how DateTimeToMilliseconds reads the sign:
    // day -1 at 06:00 gives -1.25.
    return days < 0 ? days - time : days + time;
}

qint64 DateTimeToMilliseconds(TDateTime value)
{
    if (!std::isfinite(value) || value <= kDayBeforeFirst || value >= kDayAfterLast)
        throw EConvertError(u"%1 is not a valid date-time value"_s.arg(value));
    // Rounding the magnitude to a whole millisecond absorbs floating-point error, and the sign
    // goes on the days only: -1.25 gives 108000000 ms, split into 1 day and 21600000, which
    // returns -86400000 + 21600000 = -64800000.
    const qint64 magnitude = std::llround(std::fabs(value) * double(kMsPerDay));
    const qint64 days = magnitude / kMsPerDay;
    const qint64 timeOfDay = magnitude % kMsPerDay;
    return (value < 0 ? -days : days) * kMsPerDay + timeOfDay;
}

TDateTime MillisecondsToDateTime(qint64 milliseconds)
{
    // Floor division: the day, then the time of day counted forward from its midnight.
    qint64 days = milliseconds / kMsPerDay;
    // C++ division truncates toward zero, so a negative remainder moves back one day and is
    // counted forward again: -64800000 gives days -1 and 21600000, the inverse of the example
    // above.
    qint64 timeOfDay = milliseconds % kMsPerDay;
    if (timeOfDay < 0) {
        timeOfDay += kMsPerDay;
        --days;
    }
    const double time = double(timeOfDay) / double(kMsPerDay);
    return days < 0 ? double(days) - time : double(days) + time;
}

DateTimeParts DecodeDateTime(TDateTime value)
{
    const qint64 ms = DateTimeToMilliseconds(value);
    qint64 days = ms / kMsPerDay;
    qint64 timeOfDay = ms % kMsPerDay;
    if (timeOfDay < 0) {
        timeOfDay += kMsPerDay;
        --days;
    }
    const QDate date = QDate::fromJulianDay(kDayZero + days);
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        throw EConvertError(u"%1 is not a valid date-time value"_s.arg(value));
    DateTimeParts parts;
    parts.year = date.year();
    parts.month = date.month();
    parts.day = date.day();
    parts.hour = int(timeOfDay / 3600000);
    parts.minute = int(timeOfDay / 60000 % 60);
    parts.second = int(timeOfDay / 1000 % 60);
    parts.millisecond = int(timeOfDay % 1000);
    return parts;
}

qint64 MillisecondsBetween(TDateTime a, TDateTime b)
{
    return std::abs(DateTimeToMilliseconds(a) - DateTimeToMilliseconds(b));
}

qint64 SecondsBetween(TDateTime a, TDateTime b)
{
    // MillisecondsBetween takes the absolute difference, so argument order does not matter; the
    // division then truncates, so 1999 ms counts as 1 s.
    return MillisecondsBetween(a, b) / 1000;
}

TDateTime IncMilliseconds(TDateTime value, qint64 milliseconds)
{
    qint64 sum = 0;
    // An overflow of the qint64 sum raises EConvertError instead of wrapping around.
    if (qAddOverflow(DateTimeToMilliseconds(value), milliseconds, &sum))
        throw EConvertError(u"%1 ms added to %2 is not a valid date-time value"_s.arg(milliseconds).arg(value));
    return MillisecondsToDateTime(sum);
}

TDateTime DateTimeFromQDateTime(const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    return EncodeDateTime({date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                           time.msec()});
}

QDateTime QDateTimeFromDateTime(TDateTime value)
{
    const DateTimeParts p = DecodeDateTime(value);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.millisecond), Qt::UTC);
}

QString DateTimeToText(TDateTime value, const QLocale &locale)
{
    const QDateTime dateTime = QDateTimeFromDateTime(value);
    QString text = locale.toString(dateTime.date(), shortDateFormat(locale));
    // A value at exactly midnight shows as the date alone, with no time part.
    if (dateTime.time() != QTime(0, 0))
        text += u' ' + locale.toString(dateTime.time(), longTimeFormat(locale));
    return text;
}

QString TimeToText(TDateTime value, const QLocale &locale)
{
    return locale.toString(QDateTimeFromDateTime(value).time(), longTimeFormat(locale));
}

TDateTime TextToDateTime(const QString &text, const QLocale &locale)
{
    // Date and time are parsed apart: a QDateTime would move a wall-clock time that falls
    // into a daylight-saving gap of the local zone.
    const QString dateFormat = shortDateFormat(locale);
    const QStringList words = text.simplified().split(u' ');
    // The date takes as many leading words as its format has, one more than its spaces; every word
    // after them is parsed as the time, and with none left the time stays midnight.
    const qsizetype dateWords = dateFormat.count(u' ') + 1;
    const QDate date = inCenturyWindow(locale.toDate(words.mid(0, dateWords).join(u' '), dateFormat), dateFormat);
    QTime time(0, 0);
    if (words.size() > dateWords)
        time = locale.toTime(words.mid(dateWords).join(u' '), longTimeFormat(locale));
    if (!date.isValid() || !time.isValid())
        throw EConvertError(u"'%1' is not a valid date and time"_s.arg(text));
    return EncodeDateTime({date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                           time.msec()});
}
