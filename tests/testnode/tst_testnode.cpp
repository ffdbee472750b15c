// The simulated node's tests: its pieces in-process, then the running node over loopback.
#include "tst_apireplies.h"
#include "tst_exchangeflow.h"
#include "tst_httpbehaviour.h"
#include "tst_nodestate.h"
#include "tst_nodeunits.h"

#include <QCoreApplication>
#include <QTest>

#include <curl/curl.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // libcurl's global setup is done once, before the first suite starts, and undone only after
    // the last one ends.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int failed = 0;
    // Every suite gets the same arguments. failed counts suites with any failure, not failed test
    // functions, so two failing suites make the exit code 2.
    const auto run = [&](QObject &test) { failed += QTest::qExec(&test, argc, argv) != 0 ? 1 : 0; };
    NodeUnitsTest units;
    ApiRepliesTest replies;
    ExchangeFlowTest flow;
    HttpBehaviourTest http;
    NodeStateTest state;
    run(units);
    run(replies);
    run(flow);
    run(http);
    run(state);
    curl_global_cleanup();
    return failed;
}
