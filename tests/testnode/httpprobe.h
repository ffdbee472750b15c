#pragma once

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

// One HTTP exchange over loopback as a client sees it: the transfer outcome, the status,
// the headers and the body, kept apart so that tests can look at each.
struct HttpReply
{
    CURLcode code = CURLE_OK;
    long status = 0;
    QByteArray headers; // the raw header block of the final response
    QByteArray body;

    // The value of a header (name compared without case), or a null array.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const { return !header(name).isNull(); }
};

// Over https the node's certificate is checked against the PEM file trustedFile.
HttpReply httpGet(const QString &url, const QString &trustedFile = QString());
HttpReply httpPost(const QString &url, const QByteArray &body,
                   const QByteArray &contentType = QByteArrayLiteral("application/x-www-form-urlencoded"));
