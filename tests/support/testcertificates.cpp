/*
 * Creates P-256 keys and version 3 X.509 certificates in memory, each signed by its own key or an
 * issuer's, and gives them out as PEM text or files. A TestCertificate owns key and certificate
 * through Parts, whose unique_ptrs free them with OpenSSL's own functions; any failure in Make
 * yields one without Parts, whose accessors then return null or empty.
 */
#include "testcertificates.h"

#include <QFile>

#include <openssl/pem.h>
#include <openssl/x509v3.h>

namespace {

template <typename T, void (*Free)(T *)>
struct OpenSslDeleter
{
    void operator()(T *object) const noexcept { Free(object); }
};
using Key = std::unique_ptr<EVP_PKEY, OpenSslDeleter<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, OpenSslDeleter<X509, X509_free>>;
using MemoryBio = std::unique_ptr<BIO, OpenSslDeleter<BIO, BIO_free_all>>;

bool addExtension(X509 *certificate, X509 *issuer, int nid, const QString &value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Issuer and subject are set so that a value such as "hash" for the subject key identifier can
    // be derived; no config database is used.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.toLatin1().constData());
    if (!extension)
        return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    // X509_add_ext adds a copy, so this one is freed whether or not it was added.
    X509_EXTENSION_free(extension);
    return added;
}

QByteArray textOf(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The memory BIO's data is not NUL-terminated, so exactly size bytes are copied, and the copy
    // outlives the BIO.
    return QByteArray(data, qsizetype(size));
}

bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

} // namespace

struct TestCertificate::Parts
{
    Key key;
    Certificate certificate;
};

TestCertificate::TestCertificate() = default;
TestCertificate::~TestCertificate() = default;
// The defaulted members are defined here, where Parts is complete.
TestCertificate::TestCertificate(TestCertificate &&) noexcept = default;
TestCertificate &TestCertificate::operator=(TestCertificate &&) noexcept = default;

TestCertificate TestCertificate::Make(const Contents &contents, const TestCertificate *issuer)
{
    auto parts = std::make_unique<Parts>();
    parts->key.reset(EVP_EC_gen("P-256"));
    parts->certificate.reset(X509_new());
    X509 *certificate = parts->certificate.get();
    if (!parts->key || !certificate || (issuer && issuer->isNull()))
        return {};
    // One counter for every certificate of the process, so serials run 1, 2, 3 and no two
    // coincide.
    static long serial = 0;
    // Version numbers are zero-based: 2 marks a version 3 certificate.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), ++serial);
    // Both times are offsets from now in seconds; -3600 would mean an hour ago.
    X509_gmtime_adj(X509_getm_notBefore(certificate), long(contents.validFromSeconds));
    X509_gmtime_adj(X509_getm_notAfter(certificate), long(contents.validToSeconds));
    X509_set_pubkey(certificate, parts->key.get());
    X509_NAME *name = X509_get_subject_name(certificate);
    const QByteArray commonName = contents.commonName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(commonName.constData()),
                               -1, -1, 0);
    // Without an issuer the certificate signs itself, so its issuer name is its own subject name.
    X509 *signer = issuer ? issuer->certificate() : certificate;
    X509_set_issuer_name(certificate, X509_get_subject_name(signer));
    bool extended = true;
    if (contents.authority) {
        extended = addExtension(certificate, signer, NID_basic_constraints, QStringLiteral("critical,CA:TRUE"))
                   && addExtension(certificate, signer, NID_key_usage, QStringLiteral("critical,keyCertSign,cRLSign"))
                   && addExtension(certificate, signer, NID_subject_key_identifier, QStringLiteral("hash"));
    } else {
        extended = addExtension(certificate, signer, NID_basic_constraints, QStringLiteral("CA:FALSE"));
    }
    if (!contents.altNames.isEmpty())
        extended = extended && addExtension(certificate, signer, NID_subject_alt_name, contents.altNames.join(u','));
    EVP_PKEY *signingKey = issuer ? issuer->key() : parts->key.get();
    // X509_sign returns the signature's length, so 0 means failure.
    if (!extended || X509_sign(certificate, signingKey, EVP_sha256()) == 0)
        return {};
    TestCertificate made;
    made.m_parts = std::move(parts);
    return made;
}

TestCertificate TestCertificate::Authority(const QString &name)
{
    Contents contents;
    contents.commonName = name;
    contents.altNames.clear();
    contents.authority = true;
    return Make(contents);
}

bool TestCertificate::isNull() const
{
    return !m_parts;
}

QByteArray TestCertificate::certificatePem() const
{
    MemoryBio bio(BIO_new(BIO_s_mem()));
    if (isNull() || !bio || PEM_write_bio_X509(bio.get(), certificate()) != 1)
        return {};
    return textOf(bio.get());
}

QByteArray TestCertificate::keyPem() const
{
    MemoryBio bio(BIO_new(BIO_s_mem()));
    // The key is written without a cipher, so the PEM needs no pass phrase.
    if (isNull() || !bio || PEM_write_bio_PrivateKey(bio.get(), key(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    return textOf(bio.get());
}

X509 *TestCertificate::certificate() const
{
    return m_parts ? m_parts->certificate.get() : nullptr;
}

EVP_PKEY *TestCertificate::key() const
{
    return m_parts ? m_parts->key.get() : nullptr;
}

bool TestCertificate::writeFiles(const QString &certificatePath, const QString &keyPath) const
{
    // The certificate is written first, so a failure with the key can leave its file behind.
    return !isNull() && writeFile(certificatePath, certificatePem()) && writeFile(keyPath, keyPem());
}
