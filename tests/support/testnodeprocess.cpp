/*
 * Drives the test node as a child process and talks to it over HTTP. start() turns the options
 * into command-line arguments, launches the node and reads the port from its standard output.
 * baseUrl() and every request depend on that port, so start() must succeed first. The node keeps
 * its record in this object's temporary folder, which recordedRequests() reads back. The
 * destructor calls stop(), so no node outlives its test.
 */
#include "testnodeprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

#include <curl/curl.h>

#include <memory>

namespace {

QString recordPath(const QTemporaryDir &dir)
{
    return dir.filePath(QStringLiteral("record.jsonl"));
}

// libcurl write callback that appends each chunk to the QByteArray given as write data. Returning
// size * count tells libcurl every byte was taken; any other value would abort the transfer.
size_t appendToByteArray(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
}

} // namespace

TestNodeProcess::TestNodeProcess() : TestNodeProcess(Options{}) {}

TestNodeProcess::TestNodeProcess(Options options) : m_options(std::move(options))
{
    m_process.setProgram(QStringLiteral(ZENTRAVO_TESTNODE_PATH));
    // Standard error goes straight to the test's own error output, so only standard output has to
    // be read for the port line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

TestNodeProcess::~TestNodeProcess()
{
    stop();
}

bool TestNodeProcess::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the node's record");
        return false;
    }
    // Port 0 lets the node choose a free port, which it then reports on standard output.
    QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"), m_options.seed};
    if (m_options.record)
        arguments << QStringLiteral("--record") << recordPath(m_dir);
    if (m_options.dateHeader)
        arguments << QStringLiteral("--date-header");
    if (!m_options.tlsCertificate.isEmpty())
        arguments << QStringLiteral("--tls-cert") << m_options.tlsCertificate << QStringLiteral("--tls-key")
                  << m_options.tlsKey;
    if (m_options.blockIntervalMs > 0)
        arguments << QStringLiteral("--block-interval") << QString::number(m_options.blockIntervalMs);
    arguments << m_options.extraArguments;
    m_process.setArguments(arguments);
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return false;
    }

    // The node's first line on standard output names its port.
    static const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray output;
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        // Returns false on timeout or when the process ends, so a node that dies early ends the
        // loop at once.
        if (!m_process.waitForReadyRead(int(deadline.remainingTime())))
            break;
        output += m_process.readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            m_port = quint16(match.captured(1).toUInt());
            return true;
        }
    }
    m_error = QStringLiteral("the node did not say where it listens: ") + QString::fromUtf8(output);
    // A node that started but never reported its port is stopped so it does not linger.
    stop();
    return false;
}

void TestNodeProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool TestNodeProcess::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

QString TestNodeProcess::baseUrl() const
{
    const QString scheme = m_options.tlsCertificate.isEmpty() ? QStringLiteral("http") : QStringLiteral("https");
    return scheme + QStringLiteral("://127.0.0.1:") + QString::number(m_port);
}

QList<QJsonObject> TestNodeProcess::recordedRequests() const
{
    QList<QJsonObject> requests;
    QFile file(recordPath(m_dir));
    // With no record file, for example when record is false or no request has arrived yet, the
    // list is empty.
    if (!file.open(QIODevice::ReadOnly))
        return requests;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!line.isEmpty())
            requests << QJsonDocument::fromJson(line).object();
    }
    return requests;
}

QList<QJsonObject> TestNodeProcess::recordedApiRequests(const QString &requestType) const
{
    QList<QJsonObject> matching;
    for (const QJsonObject &request : recordedRequests()) {
        if (request.value(QStringLiteral("params")).toObject().value(QStringLiteral("requestType")).toString()
            == requestType)
            matching << request;
    }
    return matching;
}

void TestNodeProcess::clearRecord()
{
    QFile file(recordPath(m_dir));
    if (file.exists())
        file.resize(0);
}

QByteArray TestNodeProcess::admin(const QString &pathAndQuery) const
{
    return get(pathAndQuery);
}

QByteArray TestNodeProcess::api(const QString &query) const
{
    return get(QStringLiteral("/nxt?") + query);
}

QByteArray TestNodeProcess::get(const QString &pathAndQuery) const
{
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    QByteArray body;
    const QByteArray url = (baseUrl() + pathAndQuery).toUtf8();
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.constData());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &appendToByteArray);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 30L);
    // The node's certificate is not checked, so a self-signed test certificate works over https.
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_perform(curl.get());
    return body;
}
