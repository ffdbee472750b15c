#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The date-time value: days since 1899-12-30 00:00, the fraction being the time of day, no time
// zone. 1970-01-01 00:00 is 25569. Before 1899-12-30 the integer part counts back and the
// fraction still counts forward from midnight (-1.25 is 1899-12-29 06:00).
using TDateTime = double;

inline constexpr TDateTime kUnixEpochDay = 25569.0;

struct DateTimeParts
{
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// Raises EConvertError for a date or time that does not exist (years 1 to 9999).
TDateTime EncodeDateTime(const DateTimeParts &parts);
// Splits to whole milliseconds. Raises EConvertError outside years 1 to 9999.
DateTimeParts DecodeDateTime(TDateTime value);

// Whole milliseconds on one line (no sign-and-magnitude), for differences and steps.
qint64 DateTimeToMilliseconds(TDateTime value);
TDateTime MillisecondsToDateTime(qint64 milliseconds);
qint64 MillisecondsBetween(TDateTime a, TDateTime b); // absolute, whole milliseconds
qint64 SecondsBetween(TDateTime a, TDateTime b);      // MillisecondsBetween / 1000, fraction dropped
TDateTime IncMilliseconds(TDateTime value, qint64 milliseconds);

// The wall-clock fields of a QDateTime as they read in its own time zone setting, and back. The
// QDateTime made from a value is marked UTC only so that no zone rule moves its fields.
TDateTime DateTimeFromQDateTime(const QDateTime &dateTime);
QDateTime QDateTimeFromDateTime(TDateTime value);

// The date-time text: the short date, a blank and the long time of locale; the time is left
// out at exactly midnight. The long time is taken without a time-zone name.
QString DateTimeToText(TDateTime value, const QLocale &locale = QLocale());
// The long time alone, as DateTimeToText writes it ("08:12:31").
QString TimeToText(TDateTime value, const QLocale &locale = QLocale());
// A year written with one or two digits, taken within 50 years of thisYear (14 is 2014 in 2026).
int YearInCenturyWindow(int shortYear, int thisYear);
// Parses a date-time text back with the same format (or the short date alone); raises EConvertError.
TDateTime TextToDateTime(const QString &text, const QLocale &locale = QLocale());
