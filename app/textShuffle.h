#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The "Help" text transform of the main window's memo. Texts are UTF-16 code units; a
// character is one code unit.

// Inserts the characters of s2 into s1, each nSep characters after the previous insertion, the
// count wrapping from the end of the text to its beginning; nSep of 0 or less puts s2 in front.
// The steps follow the original routine exactly, also where nSep is larger than s1.
QString Shuffle(const QString &s1, const QString &s2, qint32 nSep);

// nLoop copies of s1, copy k (from 1) with every code c replaced by (c + nAdd + k) mod 65536.
QString StringAddNum(const QString &s1, qint32 nAdd, qint32 nLoop);

// Whether a line is marked: its first two characters are "**".
bool IsMarkedLine(const QString &line);

// The n-th marked line (n from 1) among the lines that lineAt(0), lineAt(1), ... give up to
// lineCount, or empty text when there are fewer.
QString MarkedLine(qsizetype lineCount, const std::function<QString(qsizetype)> &lineAt, int n);

// The one line "Help" leaves in the memo, from the first four marked lines: one pass per
// character of line4 (Shuffle of line1 and line2, in the first pass also line3, then the
// text halved into line1 and line2), the joined halves, then StringAddNum of them with 120 and 2.
QString HelpText(const QString &line1, const QString &line2, const QString &line3, const QString &line4);
