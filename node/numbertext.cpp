/*
 * Renders a double as grid text: snprintf rounds it to 15 significant digits in exponent form, and
 * fixed or exponent notation is rebuilt from those digits and the exponent with the caller's
 * separator. The one-argument form supplies the locale's separator.
 */
#include "node/numbertext.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// Fifteen significant digits because "%.14e" prints one digit before the point and 14 after it.
constexpr int kSignificantDigits = 15;

} // namespace

QString FloatToText(double value, QChar decimalSeparator)
{
    if (std::isnan(value))
        return u"NAN"_s;
    if (std::isinf(value))
        return value < 0 ? u"-INF"_s : u"INF"_s;
    if (value == 0)
        return u"0"_s;

    // "d.dddddddddddddde[+-]x": the rounded digits and the exponent of the first one. The point
    // follows the C library's locale, so only the digits are taken.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*e", kSignificantDigits - 1, std::fabs(value));
    QString digits;
    const char *p = buffer;
    for (; *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            digits += QChar::fromLatin1(*p);
    }
    // atoi reads the signed exponent after the 'e', such as "+20" or "-06".
    const int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);

    QString text = value < 0 ? u"-"_s : QString();
    // For example, 1.2345678901234567E20 gives digits "123456789012346" and exponent 20, so
    // exponent notation. 0.000001 has exponent -6 and takes the same branch.
    if (exponent >= kSignificantDigits || exponent < -5) {
        text += digits.at(0);
        if (digits.size() > 1)
            text += decimalSeparator + digits.mid(1);
        text += u'E' + QString::number(exponent);
    } else if (exponent >= 0) {
        // 1500 gives digits "15" and exponent 3, so four integer digits padded to "1500". 1234.5
        // gives "12345" and splits into "1234.5".
        const qsizetype integerDigits = exponent + 1;
        if (digits.size() <= integerDigits)
            text += digits + QString(integerDigits - digits.size(), u'0');
        else
            text += digits.left(integerDigits) + decimalSeparator + digits.mid(integerDigits);
    } else {
        // 0.00123 has exponent -3, so two zeros follow "0." and then "123".
        text += u'0' + QString(decimalSeparator) + QString(-exponent - 1, u'0') + digits;
    }
    return text;
}

QString FloatToText(double value)
{
    const QString separator = QLocale().decimalPoint();
    return FloatToText(value, separator.isEmpty() ? u'.' : separator.at(0));
}
