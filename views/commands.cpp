// Commands of the main window that belong to no view: Exit, the POST test and reading a text file.
#include "views/Unit_1.h"

#include <QCoreApplication>

// Ends the program without asking; the start-up object then frees every form and the data module.
void TForm1::ToolButton4Click()
{
    QCoreApplication::quit();
}

void TForm1::cmdOpenfileClick() {}

void TForm1::Button1Click() {}
