#pragma once

#include <QString>

// Replaces the value of every secret-phrase parameter in text by "***", so that URLs, failure
// texts and replies can be shown safely:
// - "secretPhrase=" (any case): the value up to the next "&", whitespace, double quote or the end;
// - the key with its "=" form-encoded or JSON-escaped ("secretPhrase%3D", "secretPhrase\u003d"):
//   the value up to "&", "%26", a double quote, whitespace or the end;
// - a JSON member "secretPhrase":"..." (also escaped inside a JSON string): its string value.
QString RedactSecrets(const QString &text);

// RedactSecrets, and first every occurrence of the phrase itself in any of the forms a reply or
// a page may carry it: as typed, form-encoded ("+" or "%20" for a blank, "%XX" of its UTF-8 bytes
// in either case), JSON-escaped ("\uXXXX", "\"", "\\", "\/") and as HTML character references,
// each character in any of them. Every text the program shows or logs of a node's reply goes
// through this; an empty phrase masks only the parameters.
QString MaskSecret(const QString &text, const QString &phrase);
