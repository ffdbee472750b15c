#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class TDataNxt;

// The program's own command-line options, beside the Qt options the application object takes.
struct StartupOptions
{
    std::optional<QString> node; // --node URL: the node setting at start-up
    bool help = false;           // --help: print usage and stop
    QString error;               // not empty: the command line was not understood
    QString usage;               // the usage text, for --help and with an error
};

// Reads arguments (the program's name first, Qt's own options already taken out).
StartupOptions ParseStartupOptions(const QStringList &arguments);

// Sets what the options name as a confirmed settings dialog would: --node gives NxtNode (blanks
// around it removed) and the request prefix built from it. Without options nothing changes.
void ApplyStartupOptions(TDataNxt &data, const StartupOptions &options);
