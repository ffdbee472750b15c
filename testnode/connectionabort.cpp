/*
 * Breaks off a TCP connection that is known only by its local and remote ports. findSocket scans
 * the process's open descriptors for a connected socket with both ports and returns the first
 * match. shutDown closes both directions at once. resetOnClose sets a zero linger, so a later
 * close sends a reset.
 */
#include "connectionabort.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace testnode::connection {

namespace {

int portOf(const sockaddr_storage &address)
{
    // Other address families give -1, which matches no real port.
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port);
    return -1;
}

// The descriptor of the TCP connection between the two ports, or -1.
int findSocket(int localPort, int remotePort)
{
    DIR *directory = opendir("/proc/self/fd");
    if (!directory)
        return -1;
    int found = -1;
    while (const dirent *entry = readdir(directory)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips entries whose names are not whole numbers, such as "." and "..".
        if (end == entry->d_name || *end != '\0')
            continue;
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t localLength = sizeof local;
        socklen_t peerLength = sizeof peer;
        // Descriptors that are not connected sockets fail one of these calls and are skipped.
        if (getsockname(int(fd), reinterpret_cast<sockaddr *>(&local), &localLength) != 0
            || getpeername(int(fd), reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0)
            continue;
        // Only ports are compared, not addresses, so the first descriptor with both ports wins.
        if (portOf(local) == localPort && portOf(peer) == remotePort) {
            found = int(fd);
            break;
        }
    }
    closedir(directory);
    return found;
}

} // namespace

bool shutDown(int localPort, int remotePort)
{
    const int fd = findSocket(localPort, remotePort);
    return fd >= 0 && shutdown(fd, SHUT_RDWR) == 0;
}

bool resetOnClose(int localPort, int remotePort)
{
    const int fd = findSocket(localPort, remotePort);
    // Linger on with a zero timeout makes the later close abortive; the close itself is left to
    // the library.
    const linger abortive{1, 0};
    return fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive) == 0;
}

} // namespace testnode::connection
