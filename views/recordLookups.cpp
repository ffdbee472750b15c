// The main window's record lookups: the core's lookups bound to the shared client, js and Memo1.
#include "views/Unit_1.h"

#include "app/dataNext.h"
#include "node/nxtlookups.h"
#include "node/redaction.h"
#include "node/usermessages.h"
#include "widgets/memo.h"

void TForm1::QueryNxtObject(int kind, const QString &id, const std::function<void(const JsonReply &)> &handleReply)
{
    TDataNxt &data = DataNxt();
    ::QueryNxtObject(*data.IdHTTP1, data.myHttp, kind, id, js, handleReply);
}

void TForm1::QueryNxtTransaction(int kind, const QString &id,
                                 const std::function<void(const JsonReply &)> &handleReply)
{
    TDataNxt &data = DataNxt();
    const auto showUrl = [this](const QString &url) { Memo1->setPlainText(ShownText(RedactSecrets(url))); };
    ::QueryNxtTransaction(*data.IdHTTP1, data.myHttp, kind, id, js, showUrl, handleReply);
}
