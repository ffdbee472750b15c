// The yardstick of the start-up benchmark: the least a Qt Widgets program does to show a window,
// one empty main window, timed the same way as the program. With --text the window shows one
// line of text, so Qt's font start-up (reading the font configuration and the font list), which
// any window with text pays, is in the figure too.
#include "firstpaint.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <cstring>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0)
        window.setCentralWidget(new QLabel(QStringLiteral("Zentravo"), &window));
    FirstPaintReporter reporter;
    window.installEventFilter(&reporter);
    window.show();
    return QApplication::exec();
}
