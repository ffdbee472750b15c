#pragma once

#include "testnodeprocess.h"

#include <QObject>

#include <memory>

// Exact reply texts of a node holding the demo seed: every error of the catalogue and the
// read-only replies whose shape clients depend on.
class ApiRepliesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void errorCatalogue_data();
    void errorCatalogue();
    void demoReplies_data();
    void demoReplies();
    void getAndPostAlike_data();
    void getAndPostAlike();
    void firstValueWins();
    void malformedInputIsAnswered_data();
    void malformedInputIsAnswered();

private:
    std::unique_ptr<TestNodeProcess> m_node;
};
