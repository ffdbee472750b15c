/*
 * Loads a PEM bundle from disk and rebuilds it from its certificates alone. The file is
 * size-checked and read whole. Each certificate is parsed from a memory BIO and written again to a
 * second memory BIO. The OpenSSL error queue then shows whether parsing stopped at a clean end or
 * at a damaged block, and the second BIO's bytes are returned.
 */
#include "node/trustedcertificates.h"

#include "node/error.h"

#include <QFile>

#include <openssl/err.h>
#include <openssl/pem.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Far above any bundle of certificates; a file larger than this was chosen by mistake.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

struct BioDeleter
{
    void operator()(BIO *bio) const noexcept { BIO_free_all(bio); }
};
struct X509Deleter
{
    void operator()(X509 *certificate) const noexcept { X509_free(certificate); }
};
using Bio = std::unique_ptr<BIO, BioDeleter>;

} // namespace

QByteArray LoadTrustedCertificates(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(u"The trusted certificate \"%1\" cannot be read: %2"_s.arg(path, file.errorString()));
    // The size is checked before readAll, so a file chosen by mistake is never read into memory.
    if (file.size() > kMaxFileBytes)
        throw EFileError(u"The trusted certificate \"%1\" is too large for a certificate file"_s.arg(path));
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFileError(u"The trusted certificate \"%1\" cannot be read: %2"_s.arg(path, file.errorString()));

    // The mem buf BIO reads text's bytes in place, so text must outlive in. The int cast fits
    // because of the 4 MiB cap.
    Bio in(BIO_new_mem_buf(text.constData(), int(text.size())));
    Bio out(BIO_new(BIO_s_mem()));
    if (!in || !out)
        throw EFileError(u"Out of memory while reading the trusted certificate \"%1\""_s.arg(path));
    int certificates = 0;
    // Clearing first means an earlier, unrelated OpenSSL error cannot be taken as the reason the
    // loop stopped.
    ERR_clear_error();
    // Each certificate is freed at the end of its iteration, once it has been written to out.
    while (const std::unique_ptr<X509, X509Deleter> certificate{PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr)}) {
        if (PEM_write_bio_X509(out.get(), certificate.get()) != 1)
            throw EFileError(u"Out of memory while reading the trusted certificate \"%1\""_s.arg(path));
        ++certificates;
    }
    // The loop ends at the end of the text (no further start line) or at a block it cannot read.
    const unsigned long stop = ERR_peek_last_error();
    ERR_clear_error();
    // Only PEM's "no start line" counts as a clean end; any other last error, such as a bad base64
    // block, is reported as damage.
    const bool atEnd = ERR_GET_LIB(stop) == ERR_LIB_PEM && ERR_GET_REASON(stop) == PEM_R_NO_START_LINE;
    if (!atEnd)
        throw EFileError(u"The trusted certificate \"%1\" holds a damaged certificate"_s.arg(path));
    // A file holding only a private key or other PEM blocks gets here with zero certificates.
    if (certificates == 0)
        throw EFileError(u"The trusted certificate \"%1\" holds no certificate in PEM form "
                         u"(\"-----BEGIN CERTIFICATE-----\")"_s.arg(path));

    char *data = nullptr;
    // data points into out's buffer; the QByteArray constructor copies it, so the result outlives
    // out.
    const long size = BIO_get_mem_data(out.get(), &data);
    return QByteArray(data, qsizetype(size));
}
