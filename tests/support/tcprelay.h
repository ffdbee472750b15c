#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <memory>

// A loopback TCP relay in front of a server on this machine: every connection it accepts it
// forwards to the target port on a connection of its own, the bytes of each direction held back
// for the delay (a network's one-way time, each direction alike). The TCP handshake with the
// relay itself is not delayed, as a kernel answers it. It counts connections and bytes, and can
// close what it holds, as a server drops idle connections.
class TcpRelay final
{
public:
    TcpRelay(quint16 targetPort, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    ~TcpRelay();
    TcpRelay(const TcpRelay &) = delete;
    TcpRelay &operator=(const TcpRelay &) = delete;

    bool isListening() const;
    quint16 port() const;
    QString baseUrl(const QString &scheme = QStringLiteral("http")) const; // "http://127.0.0.1:PORT"

    int connections() const;         // accepted so far
    qint64 bytesToTarget() const;    // forwarded from clients so far
    qint64 bytesFromTarget() const;  // forwarded to clients so far
    // Ends every connection now: both ends are shut down, so each client sees it closed.
    void closeAll();

private:
    struct State;
    std::shared_ptr<State> m_state;
};
