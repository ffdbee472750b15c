#pragma once

#include "testnodeprocess.h"

#include <QObject>

#include <memory>

// What a client sees on the wire: headers, the 404 page, the Date header switch, the clock offset,
// every fault mode, the record file of what the node received, and all of it over https.
class HttpBehaviourTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void apiHeaders();
    void otherPathsAreNotFound();
    void dateHeaderOnRequest();
    void clockOffset_data();
    void clockOffset();
    void faultModes_data();
    void faultModes();
    void faultCountAndClearing();
    void delayedReplyStillActs();
    void trickledReplyComesByteByByte();
    void recordKeepsRawAndDecoded();
    void recordReplacesInvalidUtf8();
    void adminRequestsAreNotRecorded();
    void servesHttpsWithItsCertificate();

private:
    std::unique_ptr<TestNodeProcess> m_node;
};
