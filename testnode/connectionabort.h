#pragma once

#include <string>

// Breaking off a connection from inside a request handler, which the HTTP library gives no
// handle to: the socket is found by the connection's two ports among the process's sockets.
namespace testnode::connection {

// Ends the connection at once without another byte; the library's later writes fail quietly.
bool shutDown(int localPort, int remotePort);
// Makes the library's own close of this connection a reset (RST) instead of an orderly end.
bool resetOnClose(int localPort, int remotePort);

} // namespace testnode::connection
