// The date-time helpers. Input: 8 bytes of a date-time value, 8 bytes of a millisecond count,
// one byte choosing a locale, then date-time text in UTF-8 (short inputs leave parts out).
// Properties: a value that decodes encodes back to the same millisecond; a millisecond count in
// range survives the trip through a value; a text that parses writes back and parses again to
// the same value (in locales whose short date has a four-digit year: a two-digit one is read
// within 50 years of today by design).
#include "fuzztarget.h"

#include "app/datetime.h"
#include "node/error.h"

#include <QLocale>

#include <cstring>
#include <iterator>

namespace {

template <typename T>
bool take(const std::uint8_t *&data, std::size_t &size, T &value)
{
    if (size < sizeof value)
        return false;
    std::memcpy(&value, data, sizeof value);
    data += sizeof value;
    size -= sizeof value;
    return true;
}

void checkValue(TDateTime value)
{
    DateTimeParts parts;
    try {
        parts = DecodeDateTime(value);
    } catch (const EConvertError &) {
        return;
    }
    const TDateTime encoded = EncodeDateTime(parts); // a decoded value is always a valid date and time
    if (DateTimeToMilliseconds(encoded) != DateTimeToMilliseconds(value))
        fuzzPropertyFailed("decode then encode moved the value");
    (void)DateTimeToText(value, QLocale::c());
}

void checkMilliseconds(qint64 milliseconds)
{
    // The range of years 1 to 9999, in milliseconds since 1899-12-30.
    constexpr qint64 first = -693593LL * 86400000;
    constexpr qint64 last = 2958466LL * 86400000 - 1;
    if (milliseconds < first || milliseconds > last)
        return;
    const TDateTime value = MillisecondsToDateTime(milliseconds);
    if (DateTimeToMilliseconds(value) != milliseconds)
        fuzzPropertyFailed("milliseconds do not survive the trip through a value");
    if (SecondsBetween(value, 0) != (milliseconds < 0 ? -milliseconds : milliseconds) / 1000)
        fuzzPropertyFailed("whole seconds to day 0 are not the milliseconds divided by 1000");
}

void checkText(const QString &text, const QLocale &locale)
{
    TDateTime parsed;
    try {
        parsed = TextToDateTime(text, locale);
    } catch (const EConvertError &) {
        return;
    }
    if (!locale.dateFormat(QLocale::ShortFormat).contains(QStringLiteral("yyyy")))
        return;
    const QString written = DateTimeToText(parsed, locale);
    TDateTime again;
    try {
        again = TextToDateTime(written, locale);
    } catch (const EConvertError &) {
        fuzzPropertyFailed("a written date-time does not parse:", written.toUtf8().constData());
    }
    if (DateTimeToMilliseconds(again) != DateTimeToMilliseconds(parsed))
        fuzzPropertyFailed("a written date-time parses to another value:", written.toUtf8().constData());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // C, the user's usual formats, and Chinese (locale 2052) whose formats the program also meets.
    static const QLocale locales[] = {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                      QLocale(QLocale::German, QLocale::Germany),
                                      QLocale(QLocale::Chinese, QLocale::China),
                                      QLocale(QLocale::English, QLocale::UnitedKingdom)};
    double value = 0;
    qint64 milliseconds = 0;
    std::uint8_t localeChoice = 0;
    if (take(data, size, value))
        checkValue(value);
    if (take(data, size, milliseconds)) {
        checkMilliseconds(milliseconds);
        try {
            (void)IncMilliseconds(value, milliseconds);
        } catch (const EConvertError &) {
        }
    }
    if (take(data, size, localeChoice))
        checkText(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)),
                  locales[localeChoice % std::size(locales)]);
    return 0;
}
