#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs zentravo-testnode on a free loopback port for one test (or one test case).
// The node records every request it receives in a file of its own temporary folder,
// one JSON object a line: method, path, query (raw, as on the wire), body (raw),
// headers (object) and params (object of the decoded parameter values).
class TestNodeProcess final
{
public:
    struct Options
    {
        QString seed = QStringLiteral("empty"); // demo | empty | path of a seed file
        bool dateHeader = false;                // add a Date header to every reply
        int blockIntervalMs = 0;                // 0: each transaction confirmed in a block of its own at once
        bool record = true;                     // false: no record file, for timings that should not pay for it
        // Both set: the node serves https with this certificate and key (PEM files).
        QString tlsCertificate;
        QString tlsKey;
        QStringList extraArguments;
    };

    TestNodeProcess();
    explicit TestNodeProcess(Options options);
    ~TestNodeProcess();
    TestNodeProcess(const TestNodeProcess &) = delete;
    TestNodeProcess &operator=(const TestNodeProcess &) = delete;

    // Starts the node and waits until it says where it listens; false (with errorString()) otherwise.
    bool start();
    void stop();
    bool isRunning() const;
    QString errorString() const { return m_error; }

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:PORT" ("https://" with a TLS certificate), the form of the node setting.
    QString baseUrl() const;

    // Requests the node has received so far, oldest first; /admin requests are not recorded.
    QList<QJsonObject> recordedRequests() const;
    QList<QJsonObject> recordedApiRequests(const QString &requestType) const;
    void clearRecord();

    // GET of an admin path such as "/admin/fault?mode=close&count=1"; returns the reply body.
    // Over https the harness does not check the node's certificate.
    QByteArray admin(const QString &pathAndQuery) const;
    // GET of "/nxt?" + query, for tests that prepare state through the node's own API.
    QByteArray api(const QString &query) const;

private:
    QByteArray get(const QString &pathAndQuery) const;

    Options m_options;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};
