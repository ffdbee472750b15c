#pragma once

#include <QByteArray>
#include <QString>

// Log levels of the node client object, lowest first.
enum class TLogLevel { llDebugAll, llDebug, llInfo, llWarning, llError };

// Start-up step run before any window exists: asks the TLS layer (through libcurl's global
// initialisation) to load its libraries. The outcome is ignored; a missing TLS layer only
// shows later, as a failure of a request to an https URL. Runs its work once per process.
void InitTlsLibraries();

// Query-value encoding of the UTF-8 bytes of value: ASCII letters, digits and the marks in
// keptMarks stay, a blank becomes "+", every other byte (a NUL too) "%" and two uppercase hex
// digits. The node decodes any such form back into exactly the text given.
QByteArray PercentEncodeQueryValue(const QString &value, const QByteArray &keptMarks);

// The client object's encoding of a query value: keeps ! $ ' ( ) * - . @ _ and encodes "~".
// UTF-8 serves as the 8-bit code page, the one replies are read in too, so that any phrase
// reaches the node as typed.
QByteArray EncodeQueryValue(const QString &value);
