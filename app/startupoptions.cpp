/*
 * Reads the program's own command-line options and applies the node option to the settings.
 * ParseStartupOptions always fills the usage text, and sets error instead of values when parsing
 * fails or a positional argument is left. ApplyStartupOptions then sets the node and rebuilds its
 * request prefix, so later requests go to that node.
 */
#include "app/startupoptions.h"

#include "app/dataNext.h"
#include "app/settingCommit.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

StartupOptions ParseStartupOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Zentravo: a desktop test client for the Asset Exchange of an NXT node."_s);
    const QCommandLineOption nodeOption(
        u"node"_s, u"The node's base URL for this run, as under Setting (default http://127.0.0.1:6876)."_s,
        u"URL"_s);
    parser.addOption(nodeOption);
    // A help option of its own: Qt's would add --help-all, whose Qt options are not ours to print.
    const QCommandLineOption helpOption({u"h"_s, u"help"_s}, u"Print these options and stop."_s);
    parser.addOption(helpOption);

    StartupOptions options;
    // Taken before parsing so the usage is at hand on every error return too.
    options.usage = parser.helpText();
    if (!parser.parse(arguments)) {
        options.error = parser.errorText();
        return options;
    }
    if (!parser.positionalArguments().isEmpty()) {
        options.error = u"Unexpected argument '%1'."_s.arg(parser.positionalArguments().constFirst());
        return options;
    }
    options.help = parser.isSet(helpOption);
    // Without --node the optional stays empty and ApplyStartupOptions changes nothing.
    if (parser.isSet(nodeOption))
        options.node = parser.value(nodeOption);
    return options;
}

void ApplyStartupOptions(TDataNxt &data, const StartupOptions &options)
{
    if (!options.node)
        return;
    data.NxtNode = options.node->trimmed();
    data.myHttp = RequestPrefix(data.NxtNode);
}
