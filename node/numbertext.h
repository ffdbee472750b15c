#pragma once

#include <QChar>
#include <QString>

// The text of a JSON number in a grid cell: rounded to 15 significant digits, no grouping, no
// trailing zeros, no separator for a whole number, a leading minus for negatives. Fixed notation
// when the integer part has at most 15 digits and the magnitude is at least 0.00001 (or 0),
// otherwise exponent notation with the shortest exponent: 1E15, 1E-6, 1.23456789012346E20.
QString FloatToText(double value, QChar decimalSeparator);

// The same with the decimal separator of the user's locale.
QString FloatToText(double value);
