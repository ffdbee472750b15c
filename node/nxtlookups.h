#pragma once

#include "node/jsonreply.h"

#include <QString>

#include <functional>

class HttpClient;

// Lookups of one record by id. Each sets js to none, and - unless id is blank, when nothing
// is sent - closes a leftover connection, GETs the record and sets js to the object of a
// good reply. handleReply (the caller's reply handling) then always runs with js, none after
// any failure; only after it does a failure of the GET or of the reply check go on.

// kind 1 getAsset, 2 getAskOrder, 3 getBidOrder.
void QueryNxtObject(HttpClient &http, const QString &myHttp, int kind, const QString &id, JsonReply &js,
                    const std::function<void(const JsonReply &)> &handleReply);

// kind 1 getTransaction. urlBuilt receives the URL right after it is built, before it is sent.
void QueryNxtTransaction(HttpClient &http, const QString &myHttp, int kind, const QString &id, JsonReply &js,
                         const std::function<void(const QString &url)> &urlBuilt,
                         const std::function<void(const JsonReply &)> &handleReply);
