#pragma once

// Log levels of the node client object, lowest first.
enum class TLogLevel { llDebugAll, llDebug, llInfo, llWarning, llError };

// Start-up step run before any window exists: asks the TLS layer (through libcurl's global
// initialisation) to load its libraries. The outcome is ignored; a missing TLS layer only
// shows later, as a failure of a request to an https URL. Runs its work once per process.
void InitTlsLibraries();
