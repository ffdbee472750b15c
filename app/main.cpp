/*
 * Starts the Qt application, names it and its desktop entry, and parses the command line before
 * anything else. A parse error goes to stderr with the usage and ends with status 2, and a help
 * request prints the usage and ends with 0. Otherwise the TLS libraries are set up, the program is
 * built on the Qt message and error handlers, and the options are applied to its data before the
 * window shows and the event loop runs.
 */
#include "widgets/qtseams.h"
#include "app/startup.h"
#include "app/startupoptions.h"
#include "node/common.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zentravo"));
    // The installed desktop entry and icon are both named "zentravo"; the window shows the same icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("zentravo"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/05-asset-list.svg")));
    const StartupOptions options = ParseStartupOptions(QApplication::arguments());
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "zentravo: %s\n%s", qPrintable(options.error), qPrintable(options.usage));
        return 2;
    }
    if (options.help) {
        std::fputs(qPrintable(options.usage), stdout);
        return 0;
    }
    // Reached only when the arguments parsed and no help was asked for.
    InitTlsLibraries();

    QtUserMessages messages;
    QtGeneralErrorHandler errors;
    TProgram program(messages, errors);
    ApplyStartupOptions(program.DataNxt(), options);
    program.Show();
    return QApplication::exec();
}
