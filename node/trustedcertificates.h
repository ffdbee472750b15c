#pragma once

#include <QByteArray>
#include <QString>

// The certificates of a PEM file, for HttpClient::TrustedCertificates: every certificate of the
// file written again as PEM, nothing else of it (a private key beside them stays behind). Raises
// EFileError, with a text for the user, when the file cannot be read, holds no certificate in
// PEM form, or holds a damaged one.
QByteArray LoadTrustedCertificates(const QString &path);
