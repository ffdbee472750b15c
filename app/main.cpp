#include "app/qtseams.h"
#include "app/startup.h"
#include "node/common.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zentravo"));
    InitTlsLibraries();

    QtUserMessages messages;
    QtGeneralErrorHandler errors;
    TProgram program(messages, errors);
    program.Show();
    return QApplication::exec();
}
