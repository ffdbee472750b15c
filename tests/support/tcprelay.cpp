/*
 * Relays loopback TCP connections, optionally delayed. State's acceptor thread takes each client,
 * opens its own connection to the target and builds a Link of two Pumps, one per direction. A
 * Pump's reader forwards received bytes at once, or queues them stamped with their read time for a
 * writer thread that sends each after the delay. State sits behind a shared_ptr, with atomic
 * counters and a mutex over the link list, so getters and closeAll run while threads work.
 * Shutting a connection's sockets makes every blocked recv return, which ends its pump threads.
 */
#include "tcprelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE; a short
// send is continued from where it stopped.
bool sendAll(int socket, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

int connectTo(quint16 port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    // TCP_NODELAY sends small writes at once, so the only hold-back is the relay's own delay.
    const int yes = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    return socket;
}

// One direction of one connection: what is read from `from` is written to `to` a delay later; the
// end of `from` ends `to` for writing, as late.
class Pump final
{
public:
    Pump(int from, int to, std::chrono::milliseconds delay, std::atomic<qint64> &counter)
        : m_from(from), m_to(to), m_delay(delay), m_counter(counter)
    {
        m_reader = std::thread([this] { Read(); });
        if (m_delay.count() > 0)
            m_writer = std::thread([this] { Write(); });
    }
    ~Pump()
    {
        m_reader.join();
        if (m_writer.joinable())
            m_writer.join();
    }
    bool Done() const { return m_done.load(); }

private:
    struct Chunk
    {
        Clock::time_point read;
        std::vector<char> bytes; // empty: the end
    };

    void Read()
    {
        std::vector<char> buffer(16 * 1024);
        for (;;) {
            const ssize_t got = ::recv(m_from, buffer.data(), buffer.size(), 0);
            // The read time is taken per chunk, and an empty chunk, from a zero or failed recv,
            // marks the end.
            Chunk chunk{Clock::now(), {}};
            if (got > 0)
                chunk.bytes.assign(buffer.data(), buffer.data() + got);
            if (m_delay.count() == 0) {
                if (got <= 0 || !Forward(chunk))
                    break;
                continue;
            }
            {
                const std::lock_guard lock(m_mutex);
                m_queue.push_back(std::move(chunk));
            }
            m_queued.notify_one();
            // With a delay the end marker is queued too, and the writer, not the reader, shuts the
            // other side and sets m_done.
            if (got <= 0)
                return;
        }
        ::shutdown(m_to, SHUT_WR);
        m_done = true;
    }

    void Write()
    {
        for (;;) {
            Chunk chunk;
            {
                std::unique_lock lock(m_mutex);
                m_queued.wait(lock, [this] { return !m_queue.empty(); });
                chunk = std::move(m_queue.front());
                m_queue.pop_front();
            }
            // Sleeping until read time plus delay keeps each chunk's own delay: with 100 ms,
            // chunks read at 0 and 10 ms go out at 100 and 110 ms, not 100 and 210.
            std::this_thread::sleep_until(chunk.read + m_delay);
            if (chunk.bytes.empty() || !Forward(chunk))
                break;
        }
        ::shutdown(m_to, SHUT_WR);
        m_done = true;
    }

    bool Forward(const Chunk &chunk)
    {
        if (!sendAll(m_to, chunk.bytes.data(), chunk.bytes.size()))
            return false;
        m_counter += qint64(chunk.bytes.size());
        return true;
    }

    int m_from;
    int m_to;
    std::chrono::milliseconds m_delay;
    std::atomic<qint64> &m_counter;
    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::deque<Chunk> m_queue;
    std::atomic<bool> m_done{false};
    std::thread m_reader;
    std::thread m_writer;
};

struct Link
{
    int client = -1;
    int target = -1;
    std::unique_ptr<Pump> up;
    std::unique_ptr<Pump> down;

    ~Link()
    {
        // Shut down first so the pump threads leave recv, joined by the resets, and only then
        // closed, so no thread uses a closed or reused descriptor.
        Close();
        up.reset();
        down.reset();
        ::close(client);
        ::close(target);
    }
    void Close() const
    {
        ::shutdown(client, SHUT_RDWR);
        ::shutdown(target, SHUT_RDWR);
    }
    bool Done() const { return up->Done() && down->Done(); }
};

} // namespace

struct TcpRelay::State
{
    quint16 targetPort = 0;
    std::chrono::milliseconds delay{0};
    int listener = -1;
    int wake[2] = {-1, -1};
    quint16 port = 0;
    std::atomic<int> connections{0};
    std::atomic<qint64> toTarget{0};
    std::atomic<qint64> fromTarget{0};
    std::mutex mutex;
    std::list<std::unique_ptr<Link>> links;
    std::thread acceptor;

    void Accept()
    {
        for (;;) {
            // Any event on the wake pipe's read end, a byte or its closing, ends the loop; poll
            // waits without a timeout.
            pollfd watched[2] = {{listener, POLLIN, 0}, {wake[0], POLLIN, 0}};
            if (::poll(watched, 2, -1) < 0 || watched[1].revents != 0)
                return;
            const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            const int yes = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            const int target = connectTo(targetPort);
            // Without a target connection the client is closed uncounted and sees its connection
            // end.
            if (target < 0) {
                ::close(client);
                continue;
            }
            auto link = std::make_unique<Link>();
            link->client = client;
            link->target = target;
            const std::lock_guard lock(mutex);
            // Finished links are pruned here, under the lock closeAll takes; the others stay until
            // the relay ends.
            links.remove_if([](const std::unique_ptr<Link> &old) { return old->Done(); });
            // Counted once closeAll() reaches it, and before a byte of it is forwarded.
            ++connections;
            // The pumps start while the lock is held, so closeAll cannot run between their start
            // and the link's entry in the list.
            link->up = std::make_unique<Pump>(client, target, delay, toTarget);
            link->down = std::make_unique<Pump>(target, client, delay, fromTarget);
            links.push_back(std::move(link));
        }
    }
};

TcpRelay::TcpRelay(quint16 targetPort, std::chrono::milliseconds delay) : m_state(std::make_shared<State>())
{
    State &state = *m_state;
    state.targetPort = targetPort;
    state.delay = delay;
    state.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (state.listener < 0 || ::pipe2(state.wake, O_CLOEXEC) != 0)
        return;
    // A zeroed address leaves port 0, so the kernel picks a free loopback port, read back by
    // getsockname; on any failure port stays 0 and no acceptor runs.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(state.listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(state.listener, 64) != 0
        || ::getsockname(state.listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    state.port = ntohs(address.sin_port);
    // The thread holds a reference into State; the destructor joins it before m_state can free
    // State.
    state.acceptor = std::thread([&state] { state.Accept(); });
}

TcpRelay::~TcpRelay()
{
    State &state = *m_state;
    if (state.acceptor.joinable()) {
        // One byte on the wake pipe ends Accept's poll; the links are torn down only after the
        // join, so none is added meanwhile.
        const char stop = 0;
        (void)::write(state.wake[1], &stop, 1);
        state.acceptor.join();
    }
    closeAll();
    {
        const std::lock_guard lock(state.mutex);
        // Clearing the list destroys each Link, which joins its pump threads now that closeAll has
        // shut their sockets.
        state.links.clear();
    }
    for (const int fd : {state.listener, state.wake[0], state.wake[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool TcpRelay::isListening() const
{
    return m_state->port != 0;
}

quint16 TcpRelay::port() const
{
    return m_state->port;
}

QString TcpRelay::baseUrl(const QString &scheme) const
{
    return scheme + QStringLiteral("://127.0.0.1:") + QString::number(m_state->port);
}

int TcpRelay::connections() const
{
    return m_state->connections.load();
}

qint64 TcpRelay::bytesToTarget() const
{
    return m_state->toTarget.load();
}

qint64 TcpRelay::bytesFromTarget() const
{
    return m_state->fromTarget.load();
}

// Links stay listed and the listener keeps accepting; ended links go at the next accept or in the
// destructor.
void TcpRelay::closeAll()
{
    const std::lock_guard lock(m_state->mutex);
    for (const auto &link : m_state->links)
        link->Close();
}
