#include "app/dataNext.h"

#include "app/logwriter.h"
#include "app/settingCommit.h"
#include "app/textShuffle.h"
#include "app/timeservices.h"
#include "node/httpclient.h"

#include <QDir>

using namespace Qt::StringLiterals;

TDataNxt::TDataNxt(QString logDirectory) : m_logDirectory(std::move(logDirectory))
{
    DataModuleCreate();
}

TDataNxt::~TDataNxt()
{
    DataModuleDestroy();
}

void TDataNxt::DataModuleCreate()
{
    NxtNode = u"http://127.0.0.1:6876"_s;
    myHttp = RequestPrefix(NxtNode);
    Account.clear();
    SecretPhrase.clear();
    nMax = 1000;
    nMin = 1;
    nLog = 0;
    TimeSourceURL = u"http://www.example.com/"_s;
    TrustedCertificate.clear();
    TrustedCertificatePem.clear();
    LocalClock = &LocalNow;

    // Rows 1 to 6 stand for public test-net nodes; the reserved .invalid domain keeps them
    // from ever reaching a real host. Rows 9 and 10 stay empty.
    for (int row = 1; row <= 6; ++row)
        PeerAccount[size_t(row)] = {u"http://testnet%1.nxt.invalid:6876"_s.arg(row), QString()};
    PeerAccount[7] = {u"http://127.0.0.1:6876"_s, QString()};
    PeerAccount[8] = {u"http://127.0.0.1:6876"_s, QString()};

    IdHTTP1 = std::make_unique<HttpClient>();
    // A node that stops answering must not hold the window for ever: the same limit the issue
    // command and the node client object give their requests.
    IdHTTP1->ReadTimeout = std::chrono::milliseconds(30000);

    ImageList1 = {
        u":/images/00-issue-asset.svg"_s, u":/images/01-settings.svg"_s,   u":/images/02-help.svg"_s,
        u":/images/03-transfer.svg"_s,    u":/images/04-place-order.svg"_s, u":/images/05-asset-list.svg"_s,
        u":/images/06-order-book.svg"_s,  u":/images/07-trades.svg"_s,      u":/images/08-transactions.svg"_s,
        u":/images/09-cancel-order.svg"_s, u":/images/10-open-file.svg"_s, u":/images/11-exit.svg"_s,
    };
}

void TDataNxt::DataModuleDestroy()
{
    LogStream.reset();
}

void TDataNxt::ClaimLog()
{
    if (LogStream)
        return;
    const QString name = QString::number(nLog) + u".log"_s;
    const QString path = m_logDirectory.isEmpty() ? name : QDir(m_logDirectory).filePath(name);
    LogStream = std::make_unique<LogWriter>(path); // stays none when this raises
}

void TDataNxt::InsLog(const QString &msg)
{
    ClaimLog();
    LogStream->WriteLine(msg);
}

QString TDataNxt::Shuffle(const QString &s1, const QString &s2, qint32 nSep) const
{
    return ::Shuffle(s1, s2, nSep);
}

QString TDataNxt::StringAddNum(const QString &s1, qint32 nAdd, qint32 nLoop) const
{
    return ::StringAddNum(s1, nAdd, nLoop);
}

QString TDataNxt::GetNetTime(const QString &aUrl) const
{
    return ::GetNetTime(aUrl, {}, TrustedCertificatePem);
}

TDateTime TDataNxt::GMT2BjDateTime(const QString &GMT) const
{
    return GmtHeaderToDateTime(GMT);
}
