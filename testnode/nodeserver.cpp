/*
 * Serves the simulated node over HTTP, or HTTPS when a certificate is given, through cpp-httplib.
 * A request to /nxt has its parameters gathered from the query and any form body, may be recorded,
 * and is then either answered by the node or replaced by whatever fault the fault switch hands
 * out. The /admin routes arm faults, add bulk data and forge blocks, and every other path gets a
 * 404 HTML page. The calls must go in this order: construct, which configures the server and
 * registers routes, then bind, then run on one thread, while stop may come from any thread at any
 * time.
 */
#include "nodeserver.h"

#include "connectionabort.h"
#include "httpdate.h"
#include "numberparse.h"

#include <ctime>
#include <stdexcept>
#include <thread>

namespace testnode {

namespace {

constexpr const char *apiContentType = "text/plain; charset=UTF-8";
constexpr const char *htmlContentType = "text/html; charset=ISO-8859-1";
constexpr const char *adminContentType = "application/json";
// The size of the Huge fault's reply. maxBodySize separately caps the request payload the library
// accepts.
constexpr std::size_t hugeBodySize = 10 * 1024 * 1024;
constexpr std::size_t maxBodySize = 16 * 1024 * 1024;

// Returns the raw text after the first '?', not decoded, or an empty string when there is none;
// "/nxt?a=1?b" gives "a=1?b".
std::string queryOf(const httplib::Request &request)
{
    const std::size_t mark = request.target.find('?');
    return mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
}

// Query pairs are added before body pairs. The body counts only when Content-Type starts with the
// form type, since rfind at position 0 is a prefix test, so "application/x-www-form-urlencoded;
// charset=UTF-8" still matches.
RequestParams paramsOf(const httplib::Request &request, const std::string &body)
{
    RequestParams params;
    params.addFormEncoded(queryOf(request));
    if (request.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
        params.addFormEncoded(body);
    return params;
}

// Escapes only these four characters, enough for the request path placed in the error page; the
// single quote passes through.
std::string htmlEscape(const std::string &text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '&': escaped += "&amp;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// The error page of the servlet container a real node runs in.
std::string jettyErrorPage(int status, const std::string &reason, const std::string &path)
{
    const std::string code = std::to_string(status);
    // The reason goes in unescaped; both callers pass fixed texts.
    return "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\"/>\n"
           "<title>Error "
           + code + " " + reason + "</title>\n</head>\n<body><h2>HTTP ERROR " + code + "</h2>\n<p>Problem accessing "
           + htmlEscape(path) + ". Reason:\n<pre>    " + reason
           + "</pre></p><hr /><i><small>Powered by Jetty://</small></i>\n</body>\n</html>\n";
}

// Forbids caching of API replies in every form a client or proxy may honour, with Expires set to
// the Unix epoch.
void setApiHeaders(httplib::Response &response)
{
    response.set_header("Cache-Control", "no-cache, no-store, must-revalidate, private");
    response.set_header("Pragma", "no-cache");
    response.set_header("Expires", "Thu, 01 Jan 1970 00:00:00 GMT");
}

void setApiReply(httplib::Response &response, const std::string &body)
{
    setApiHeaders(response);
    response.set_content(body, apiContentType);
}

// The reply's headers at once (its whole length announced), then its body one byte at a time
// with pause between them. A client that hangs up ends it at the next failed write.
void setTrickledApiReply(httplib::Response &response, std::string body, std::chrono::milliseconds pause)
{
    setApiHeaders(response);
    const std::size_t length = body.size();
    // The provider is created with the full length, so the library keeps calling it with a growing
    // offset until that many bytes are sent. The body is moved into the lambda so that it outlives
    // this function.
    response.set_content_provider(
        length, apiContentType,
        [body = std::move(body), pause](std::size_t offset, std::size_t, httplib::DataSink &sink) {
            // No pause before the first byte, so the headers and first byte leave at once; a
            // 3-byte body with a 100 ms pause takes about 200 ms.
            if (offset > 0)
                std::this_thread::sleep_for(pause);
            // Exactly one byte per call; a failed write returns false and ends the reply.
            return sink.write(body.data() + offset, 1);
        });
}

// Unlike API replies, admin replies carry no cache headers and set their status explicitly.
void setAdminReply(httplib::Response &response, int status, const std::string &body)
{
    response.status = status;
    response.set_content(body, adminContentType);
}

// The error is sent as a JSON object with one "error" member.
void setAdminError(httplib::Response &response, int status, const std::string &message)
{
    JsonObject error;
    error.string("error", message);
    setAdminReply(response, status, error.text());
}

// A whole number parameter of an admin request within [0, maximum]; fallback when absent.
std::optional<int> adminNumber(const RequestParams &params, const char *name, int fallback, int maximum)
{
    const std::string *value = params.find(name);
    if (!value)
        return fallback;
    // Integer.parseInt rules: no trimming, so " 5" is refused while "+5" is accepted. With maximum
    // 1000000, "1000001" and "-1" both give nullopt, which the callers turn into a 400.
    const auto number = numbers::parseJava<std::int32_t>(*value);
    if (!number || *number < 0 || *number > maximum)
        return std::nullopt;
    return *number;
}

// The server for the scheme the options ask for.
std::unique_ptr<httplib::Server> makeServer(const ServerOptions &options)
{
    // An empty certificate path means plain HTTP; the key path is only used alongside a
    // certificate.
    if (options.tlsCertificatePath.empty())
        return std::make_unique<httplib::Server>();
    auto server = std::make_unique<httplib::SSLServer>(options.tlsCertificatePath.c_str(), options.tlsKeyPath.c_str());
    // A certificate or key that fails to load makes construction throw instead of serving without
    // TLS.
    if (!server->is_valid())
        throw std::runtime_error("cannot load the TLS certificate " + options.tlsCertificatePath + " with the key "
                                 + options.tlsKeyPath);
    return server;
}

} // namespace

// m_server is built from m_options, which works only because m_options is declared before m_server
// and so is initialised first.
NodeServer::NodeServer(SimulatedNode &node, ServerOptions options)
    : m_node(node), m_options(std::move(options)), m_server(makeServer(m_options))
{
    // Without a record path no recorder exists, and record() returns at once.
    if (!m_options.recordPath.empty())
        m_recorder = std::make_unique<RequestRecorder>(m_options.recordPath);

    // Enough workers for a few clients that keep their connections open.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(16); };
    // A very high limit, so a client can send almost any number of requests over one kept-alive
    // connection.
    m_server->set_keep_alive_max_count(1000000);
    // An idle kept-alive connection holds its worker until this runs out, and stopping the node
    // waits for every worker: keep it short so a client that still holds a connection does not
    // delay the stop by the library's default of five seconds.
    m_server->set_keep_alive_timeout(1);
    // Headers and body go out in separate writes; without this a kept-alive client waits for
    // the delayed acknowledgement of the first before it sees the second.
    m_server->set_tcp_nodelay(true);
    // Request payloads above 16 MiB are refused by the library before any handler sees them.
    m_server->set_payload_max_length(maxBodySize);
    // The library's default also sets SO_REUSEPORT, with which a second node binds a port that
    // one already listens on and the two share its connections, each with its own chain. A port
    // in use must refuse the second node instead.
    m_server->set_socket_options([](socket_t socket) {
        // Only SO_REUSEADDR, which lets a restarted node bind despite connections still in
        // TIME_WAIT.
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });

    const auto answerGet = [this](const httplib::Request &request, httplib::Response &response) {
        // A GET passes its own (normally empty) body, so GET and POST share one path through
        // answerApi.
        answerApi(request, response, request.body);
    };
    m_server->Get("/nxt", answerGet);
    // A form body is read here rather than by the library, which would refuse one above 8 kB.
    m_server->Post("/nxt", [this](const httplib::Request &request, httplib::Response &response,
                                 const httplib::ContentReader &reader) {
        std::string body;
        // Each chunk is appended; returning true asks the library for the next one.
        reader([&body](const char *data, std::size_t length) {
            body.append(data, length);
            return true;
        });
        answerApi(request, response, body);
    });
    // The admin routes answer GET only and read their numbers through paramsOf.
    m_server->Get("/admin/fault", [this](const httplib::Request &request, httplib::Response &response) {
        armFault(request, response);
    });
    m_server->Get("/admin/bulk", [this](const httplib::Request &request, httplib::Response &response) {
        makeBulk(request, response);
    });
    m_server->Get("/admin/forge", [this](const httplib::Request &request, httplib::Response &response) {
        forgeBlocks(request, response);
    });
    // Registered after the specific admin routes; httplib tries routes in registration order, so
    // placing it earlier would hide them.
    m_server->Get("/admin/.*", [](const httplib::Request &, httplib::Response &response) {
        setAdminError(response, 404, "unknown admin request");
    });
    const auto notFound = [this](const httplib::Request &request, httplib::Response &response) {
        answerNotFound(request, response);
    };
    // The catch-alls come last for the same reason, leaving /nxt and /admin to their own handlers.
    m_server->Get(".*", notFound);
    m_server->Post(".*", notFound);
    // The Date header is added both after routing and in the error handler. addDateHeader keeps a
    // Date already present, so a response that passes through both still has only one.
    m_server->set_post_routing_handler(
        [this](const httplib::Request &, httplib::Response &response) { addDateHeader(response); });
    m_server->set_error_handler(httplib::Server::HandlerWithResponse(
        [this](const httplib::Request &, httplib::Response &response) {
            addDateHeader(response);
            // Unhandled keeps the library's own error content while still gaining the Date header.
            return httplib::Server::HandlerResponse::Unhandled;
        }));
}

int NodeServer::bind()
{
    // Port 0 lets the system choose; the library returns that port, or -1 on failure.
    if (m_options.port == 0)
        return m_server->bind_to_any_port(m_options.host);
    return m_server->bind_to_port(m_options.host, m_options.port) ? m_options.port : -1;
}

bool NodeServer::run()
{
    // When stop() came first, listening is skipped and run reports success.
    const bool served = m_stopRequested || m_server->listen_after_bind();
    // Set after listening ends, whether it ended normally or failed, so that a stop() waiting in
    // its loop is released.
    m_finished = true;
    return served;
}

void NodeServer::stop()
{
    // The flag is raised first, so a run() that has not yet started skips listening.
    m_stopRequested = true;
    // The library ignores a stop that comes before it listens, so wait until it does (or gave up).
    while (!m_finished && !m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    m_server->stop();
}

void NodeServer::addDateHeader(httplib::Response &response) const
{
    // Uses the node clock, offset included, so the Date header agrees with the node's own reported
    // times.
    if (m_options.dateHeader && !response.has_header("Date"))
        response.set_header("Date", httpDate(m_options.clock.unixSeconds()));
}

void NodeServer::record(const httplib::Request &request, const std::string &body, const RequestParams &params)
{
    if (!m_recorder)
        return;
    // The headers start empty and are filled below. The params pointer refers to the caller's
    // object, which lives until the record call returns.
    ReceivedRequest received{request.method, request.path, queryOf(request), body, {}, &params};
    for (const auto &[name, value] : request.headers) {
        // The library files the connection's addresses among the headers; they were never sent.
        if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT")
            received.headers.emplace_back(name, value);
    }
    m_recorder->record(received);
}

void NodeServer::answerApi(const httplib::Request &request, httplib::Response &response, const std::string &body)
{
    // Parameters are parsed and recorded before the fault is chosen, so a request that gets a
    // fault still appears in the record.
    const RequestParams params = paramsOf(request, body);
    record(request, body, params);
    const Fault fault = m_faults.take();
    // A Delay sleeps on this worker and then answers normally.
    if (fault.mode == FaultMode::Delay)
        std::this_thread::sleep_for(fault.delay);
    if (fault.mode == FaultMode::None || fault.mode == FaultMode::Delay)
        setApiReply(response, m_node.answer(params, request.remote_addr));
    else if (fault.mode == FaultMode::Trickle)
        setTrickledApiReply(response, m_node.answer(params, request.remote_addr), fault.delay);
    else
        answerFault(fault, request, response);
}

void NodeServer::answerFault(const Fault &fault, const httplib::Request &request, httplib::Response &response)
{
    switch (fault.mode) {
    case FaultMode::Close:
        // connection::shutDown is given the connection's local and remote ports; an empty reply is
        // still set for the library.
        connection::shutDown(request.local_port, request.remote_port);
        setApiReply(response, std::string());
        break;
    case FaultMode::Reset: {
        // Headers and a part of the body go out, then the connection is reset mid-body.
        const int localPort = request.local_port;
        const int remotePort = request.remote_port;
        // 4096 bytes are announced but only 1012 are written (12 characters of prefix plus 1000
        // 'x'). The 50 ms sleep lets those bytes leave before resetOnClose, and returning false
        // ends the provider, so the reset comes mid-body.
        response.set_content_provider(4096, apiContentType,
                                      [localPort, remotePort](std::size_t, std::size_t, httplib::DataSink &sink) {
                                          const std::string part = "{\"padding\":\"" + std::string(1000, 'x');
                                          sink.write(part.data(), part.size());
                                          std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                          connection::resetOnClose(localPort, remotePort);
                                          return false;
                                      });
        break;
    }
    case FaultMode::Http500:
        response.status = 500;
        // Sent with the HTML content type and without the API cache headers, as the page of the
        // container around a real node.
        response.set_content(jettyErrorPage(500, "Server Error", request.path), htmlContentType);
        break;
    case FaultMode::NonJson:
        setApiReply(response, "<html><body>Service temporarily unavailable</body></html>");
        break;
    case FaultMode::Empty:
        setApiReply(response, std::string());
        break;
    case FaultMode::Array:
        setApiReply(response, "[1,2,3]");
        break;
    case FaultMode::Marker:
        setApiReply(response, "{\"errorCode\":4}");
        break;
    case FaultMode::Huge: {
        // The 12-character prefix, the padding and the 2-character suffix add up to exactly
        // 10485760 bytes of valid JSON.
        std::string body = "{\"padding\":\"";
        body.append(hugeBodySize - body.size() - 2, 'x');
        body += "\"}";
        setApiReply(response, body);
        break;
    }
    case FaultMode::Types:
        // Every member a client reads from any reply, each of a type it does not expect.
        setApiReply(response, "{\"assetIds\":7,\"askOrderIds\":\"1\",\"bidOrderIds\":{},\"transactionIds\":true,"
                              "\"trades\":\"x\",\"asset\":[],\"account\":{},\"name\":1,\"description\":2,"
                              "\"quantity\":\"many\",\"price\":[1],\"order\":null,\"transaction\":{},"
                              "\"timestamp\":\"t\",\"time\":\"now\",\"sender\":[],\"recipient\":[],"
                              "\"amount\":\"x\",\"fee\":\"x\",\"type\":\"x\",\"subtype\":{},"
                              "\"attachment\":\"x\",\"askOrderId\":[],\"bidOrderId\":[],\"senderPublicKey\":9,\"askAccount\":[],\"bidAccount\":{},\"confirmations\":\"c\"}");
        break;
    case FaultMode::Refuse:
        setApiReply(response, "{\"errorDescription\":\"Not allowed\",\"errorCode\":7}");
        break;
    // These modes are answered in answerApi; they are listed only so that the switch names every
    // mode.
    case FaultMode::None:
    case FaultMode::Delay:
    case FaultMode::Trickle:
        break;
    }
}

void NodeServer::answerNotFound(const httplib::Request &request, httplib::Response &response)
{
    // Unknown paths are recorded too, so a test can see requests sent to the wrong place.
    const RequestParams params = paramsOf(request, request.body);
    record(request, request.body, params);
    response.status = 404;
    response.set_content(jettyErrorPage(404, "Not Found", request.path), htmlContentType);
}

void NodeServer::armFault(const httplib::Request &request, httplib::Response &response)
{
    const RequestParams params = paramsOf(request, request.body);
    // A missing mode is looked up as the empty name.
    const std::string *modeName = params.find("mode");
    const std::optional<FaultMode> mode = faultModeNamed(modeName ? *modeName : std::string());
    // count and ms default to 0 when absent. Any invalid value gives a 400 and leaves the switch
    // unchanged.
    const auto count = adminNumber(params, "count", 0, 1000000);
    const auto ms = adminNumber(params, "ms", 0, 600000);
    if (!mode || !count || !ms)
        return setAdminError(response, 400, "usage: /admin/fault?mode=M&count=N&ms=MS");
    m_faults.arm(*mode, *count, std::chrono::milliseconds(*ms));
    JsonObject reply;
    // Echoes the values as they were parsed, so "+5" comes back as 5.
    reply.string("mode", faultModeName(*mode)).number("count", *count).number("ms", *ms);
    setAdminReply(response, 200, reply.text());
}

void NodeServer::makeBulk(const httplib::Request &request, httplib::Response &response)
{
    const RequestParams params = paramsOf(request, request.body);
    constexpr int limit = 100000;
    // Each count ranges from 0 to 100000 and defaults to 0 when absent.
    const auto assets = adminNumber(params, "assets", 0, limit);
    const auto orders = adminNumber(params, "orders", 0, limit);
    const auto transactions = adminNumber(params, "transactions", 0, limit);
    const std::string *accountValue = params.find("account");
    const numbers::ParsedId account = accountValue ? numbers::parseUnsignedId(*accountValue) : numbers::ParsedId{};
    // When given, account must parse as an unsigned id and must not be zero; " 12 " passes after
    // trimming, while "-0" parses to 0 and is refused.
    if (!assets || !orders || !transactions
        || (accountValue && (account.status != numbers::IdStatus::Ok || account.value == 0)))
        return setAdminError(response, 400, "usage: /admin/bulk?assets=N&orders=N&transactions=N&account=ID");
    BulkRequest bulk{*assets, *orders, *transactions, std::nullopt, 0};
    // The account is set only when the request names one; otherwise it stays nullopt.
    if (accountValue)
        bulk.account = account.value;
    setAdminReply(response, 200, m_node.bulk(bulk));
}

void NodeServer::forgeBlocks(const httplib::Request &request, httplib::Response &response)
{
    const RequestParams params = paramsOf(request, request.body);
    // blocks defaults to 1 and may be 0; values above 10000 give a 400.
    const auto blocks = adminNumber(params, "blocks", 1, 10000);
    if (!blocks)
        return setAdminError(response, 400, "usage: /admin/forge?blocks=N");
    setAdminReply(response, 200, m_node.forge(*blocks));
}

} // namespace testnode
