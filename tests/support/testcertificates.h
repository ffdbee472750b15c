#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// OpenSSL's types, as its headers declare them.
struct evp_pkey_st;
struct x509_st;

// A throw-away certificate with its key, made in memory at test time: self-signed, or signed by
// another TestCertificate. Valid from an hour ago for a day unless told otherwise.
class TestCertificate final
{
public:
    struct Contents // what the certificate says of itself
    {
        QString commonName = QStringLiteral("127.0.0.1");
        QStringList altNames{QStringLiteral("IP:127.0.0.1")}; // subjectAltName entries ("DNS:x", "IP:y")
        qint64 validFromSeconds = -3600;                       // from now
        qint64 validToSeconds = 86400;
        bool authority = false; // a CA that may sign others
    };

    // Null (isNull()) when OpenSSL could not make it.
    static TestCertificate Make(const Contents &contents, const TestCertificate *issuer = nullptr);
    // A certificate authority of the given name, for signing node certificates.
    static TestCertificate Authority(const QString &name);

    TestCertificate();
    ~TestCertificate();
    TestCertificate(TestCertificate &&) noexcept;
    TestCertificate &operator=(TestCertificate &&) noexcept;

    bool isNull() const;
    QByteArray certificatePem() const;
    QByteArray keyPem() const;
    x509_st *certificate() const;
    evp_pkey_st *key() const;

    // Writes the certificate (PEM) and its key (PEM) for a server such as the simulated node.
    bool writeFiles(const QString &certificatePath, const QString &keyPath) const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};
