#pragma once

#include "app/datetime.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class HttpClient;
class LogWriter;

// One node profile: a node base URL and a secret phrase.
struct TPeerProfile
{
    QString node;
    QString secretPhrase;
};

// The data module: the run's settings, the HTTP client all forms share, the log file.
// Exactly one exists for the whole run; nothing of it is stored between runs.
class TDataNxt final
{
public:
    // The log file is created in logDirectory (empty: the working directory).
    explicit TDataNxt(QString logDirectory = QString());
    ~TDataNxt();
    TDataNxt(const TDataNxt &) = delete;
    TDataNxt &operator=(const TDataNxt &) = delete;

    // One line to the log file "<nLog>.log", created at the first line of the run.
    // Raises EFileError when the file cannot be created or written, or another running copy of
    // the program holds it. A file that could not be opened is tried again at the next call (under
    // the nLog of then); a failed write leaves the open file in place, without the line.
    void InsLog(const QString &msg);
    // Opens the log file now, unless it is open: a run claims it before its first order, so that a
    // run that cannot log places nothing. Raises as InsLog does.
    void ClaimLog();

    // The text helpers of the memo transform ("Help"), see app/textShuffle.h.
    QString Shuffle(const QString &s1, const QString &s2, qint32 nSep) const;
    QString StringAddNum(const QString &s1, qint32 nAdd, qint32 nLoop) const;

    // Network time (see app/timeservices.h): the Date header of aUrl's reply (an https aUrl
    // checked against TrustedCertificatePem like every other request), and that header as
    // GMT wall-clock time (EConvertError for a piece it cannot read).
    QString GetNetTime(const QString &aUrl) const;
    TDateTime GMT2BjDateTime(const QString &GMT) const;

    QString myHttp;       // request prefix: NxtNode followed by "/nxt?"
    QString NxtNode;      // node base URL, no trailing slash
    QString Account;      // the user's account number, as typed
    QString SecretPhrase; // that account's secret phrase, as typed
    // Node profiles, rows 1 to 10 (index 0 unused); rows 9 and 10 stay empty.
    std::array<TPeerProfile, 11> PeerAccount;
    qint32 nMax = 1000;
    qint32 nMin = 1;
    qint32 nLog = 0;
    std::unique_ptr<LogWriter> LogStream; // the open log file, or none
    // The web server whose Date header is network time, over http or https.
    QString TimeSourceURL;
    // A PEM file whose certificates alone an https peer of any request may present (or one they
    // sign); empty: the system's store. Its certificates as read by the commit that named it.
    QString TrustedCertificate;
    QByteArray TrustedCertificatePem;
    std::function<TDateTime()> LocalClock; // the machine's local date-time, for captions; tests put their own

    std::unique_ptr<HttpClient> IdHTTP1; // the HTTP client every form shares
    QStringList ImageList1;              // resource paths of the tool bar's 32x32 pictures, by index

private:
    void DataModuleCreate();
    void DataModuleDestroy();

    QString m_logDirectory;
};
