#pragma once

#include <QObject>

// The node's state as a whole: the seeds, the command line, the bulk maker, timed blocks, many clients at once,
// and stopping on a signal.
class NodeStateTest : public QObject
{
    Q_OBJECT

private slots:
    void demoSeedIsStable();
    void emptySeedHasOneFundedAccount();
    void badSeedStopsTheStart_data();
    void badSeedStopsTheStart();
    void commandLine_data();
    void commandLine();
    void takenPortStopsTheStart();
    void bulkMakesLargeState();
    void timedBlocksConfirmLater();
    void concurrentClientsAreServed();
    void stopsCleanlyOnSignal_data();
    void stopsCleanlyOnSignal();
};
