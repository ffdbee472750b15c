/*
 * Declares the Qt Test slots for the unit checks that run without a server; each slot ending in
 * _data fills the table that the slot of the same name without that suffix reads through QFETCH.
 */
#pragma once

#include <QObject>

class NodeUnitsTest : public QObject
{
    Q_OBJECT

private slots:
    void accountIdFromPhrase_data();
    void accountIdFromPhrase();
    void genesisKeyGivesGenesisAccount();
    void jsonStringEscapes_data();
    void jsonStringEscapes();
    void memberOrder_data();
    void memberOrder();
    void formDecode_data();
    void formDecode();
    void parseUnsignedId_data();
    void parseUnsignedId();
    void parseJavaInt_data();
    void parseJavaInt();
};
