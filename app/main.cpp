#include "app/qtseams.h"
#include "app/startup.h"
#include "node/common.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zentravo"));
    // The installed desktop entry and icon are both named "zentravo"; the window shows the same icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("zentravo"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/05-asset-list.svg")));
    InitTlsLibraries();

    QtUserMessages messages;
    QtGeneralErrorHandler errors;
    TProgram program(messages, errors);
    program.Show();
    return QApplication::exec();
}
