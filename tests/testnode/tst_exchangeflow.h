#pragma once

#include "testnodeprocess.h"

#include <QObject>
#include <QTemporaryDir>

#include <memory>

// One whole asset-exchange flow between two funded accounts of a seed file: issue, transfer,
// asks and bids that trade at the older order's price, cancels, and the accounts' transactions.
class ExchangeFlowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wholeFlow();

private:
    QByteArray api(const QString &query) const;
    QString submit(const QString &query) const; // the new transaction's id
    qint64 number(const QString &query, const QString &member) const;

    QTemporaryDir m_dir;
    std::unique_ptr<TestNodeProcess> m_node;
};
