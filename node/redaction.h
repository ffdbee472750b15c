#pragma once

#include <QString>

// Replaces the value of every "secretPhrase=" parameter in text (up to the next "&",
// whitespace or the end) by "***", so that URLs and failure texts can be shown safely.
QString RedactSecrets(const QString &text);
