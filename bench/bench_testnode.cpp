// Requests per second of the simulated node for getAsset, on a new connection per request and
// on one kept-alive connection. The node binary comes from $ZENTRAVO_TESTNODE.
#include <curl/curl.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The rate is this count over the elapsed seconds; for example, 2000 requests in 4 s prints 500
// req/s.
constexpr int requestsPerRun = 2000;

struct Node
{
    // Stays -1 when startNode fails before forking; stopNode ignores any pid at or below 0.
    pid_t pid = -1;
    std::string baseUrl;
};

// Starts the node on a free port with the demo seed; the port comes from its first line.
Node startNode(const char *binary)
{
    int output[2];
    if (pipe(output) != 0)
        return {};
    const pid_t pid = fork();
    // In the child, stdout is pointed at the pipe's write end and both pipe ends are closed before
    // exec; 127 is the exit status when exec fails.
    if (pid == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
        execl(binary, binary, "--port", "0", "--seed", "demo", static_cast<char *>(nullptr));
        _exit(127);
    }
    // The parent closes its write end so that read returns 0 if the child exits before a newline,
    // instead of blocking forever.
    close(output[1]);
    std::string line;
    char c = 0;
    // Reads one byte at a time, so nothing past the first line is consumed, and stops at 200
    // characters.
    while (line.size() < 200 && read(output[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(output[0]);
    // The port is whatever follows the last colon; a line ending in ":41234" gives "41234".
    const std::size_t colon = line.rfind(':');
    // On an unexpected line the pid is still returned, so stopNode ends a child that did start.
    if (pid < 0 || line.rfind("zentravo-testnode listening on ", 0) != 0 || colon == std::string::npos)
        return {pid, {}};
    return {pid, "http://127.0.0.1:" + line.substr(colon + 1)};
}

void stopNode(const Node &node)
{
    if (node.pid <= 0)
        return;
    kill(node.pid, SIGTERM);
    // waitpid reaps the child so the node has exited before main returns.
    waitpid(node.pid, nullptr, 0);
}

// libcurl's write callback; returning the full size * count tells libcurl every byte was taken,
// and a smaller value would abort the transfer.
size_t collect(char *data, size_t size, size_t count, void *target)
{
    static_cast<std::string *>(target)->append(data, size * count);
    return size * count;
}

using Handle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

Handle newHandle(const std::string &url, std::string &body)
{
    Handle curl(curl_easy_init(), &curl_easy_cleanup);
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &collect);
    // The handle keeps a pointer to body, so body must outlive every transfer on it.
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 30L);
    return curl;
}

bool fetch(CURL *curl, std::string &body)
{
    // Cleared because the shared handle appends into the same body on every request.
    body.clear();
    long status = 0;
    const bool done = curl_easy_perform(curl) == CURLE_OK;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // A request counts only if the transfer completed, the status is 200, and the body starts like
    // a getAsset reply.
    return done && status == 200 && body.rfind("{\"quantity\":", 0) == 0;
}

// The first asset id of a getAssetIds reply.
std::string firstAssetId(const std::string &baseUrl)
{
    std::string body;
    Handle curl = newHandle(baseUrl + "/nxt?requestType=getAssetIds", body);
    curl_easy_perform(curl.get());
    // For a reply such as {"assetIds":["123","456"]}, the first quoted array element is "123".
    const std::size_t start = body.find("[\"");
    const std::size_t end = body.find('"', start + 2);
    return start == std::string::npos || end == std::string::npos ? std::string() : body.substr(start + 2, end - start - 2);
}

// Runs the requests and prints the rate; new connection per request or one kept open.
bool measure(const char *name, const std::string &url, bool keepAlive)
{
    std::string body;
    Handle shared = newHandle(url, body);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < requestsPerRun; ++i) {
        // Reassigning own cleans up the previous handle and its connection, so the new-connection
        // run pays for handle setup and a fresh connection inside the timed loop.
        Handle own(nullptr, &curl_easy_cleanup);
        if (!keepAlive)
            own = newHandle(url, body);
        if (!fetch(keepAlive ? shared.get() : own.get(), body)) {
            std::fprintf(stderr, "%s: request %d failed\n", name, i);
            return false;
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%s: %.0f req/s\n", name, requestsPerRun / elapsed.count());
    return true;
}

} // namespace

int main()
{
    const char *binary = std::getenv("ZENTRAVO_TESTNODE");
    // Exit status 2 marks missing configuration, apart from 1 for a failed run.
    if (!binary || !*binary) {
        std::fprintf(stderr, "set ZENTRAVO_TESTNODE to the zentravo-testnode binary\n");
        return 2;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const Node node = startNode(binary);
    bool ok = !node.baseUrl.empty();
    const std::string asset = ok ? firstAssetId(node.baseUrl) : std::string();
    ok = ok && !asset.empty();
    if (ok) {
        const std::string url = node.baseUrl + "/nxt?requestType=getAsset&asset=" + asset;
        // The keep-alive run happens only if the new-connection run succeeded.
        ok = measure("getasset_new_connections", url, false) && measure("getasset_keep_alive", url, true);
    } else {
        std::fprintf(stderr, "the node did not start\n");
    }
    // Runs on every path after startNode, so the node is stopped even when a measurement failed.
    stopNode(node);
    curl_global_cleanup();
    return ok ? 0 : 1;
}
