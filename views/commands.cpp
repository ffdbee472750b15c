// Commands of the main window that belong to no view: Exit, the POST test and reading a text file.
#include "views/Unit_1.h"

#include "app/dataNext.h"
#include "app/textFileLines.h"
#include "node/error.h"
#include "node/posttest.h"
#include "widgets/memo.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

// Ends the program without asking; the start-up object then frees every form and the data
// module, which closes the log file.
void TForm1::ToolButton4Click()
{
    QCoreApplication::quit();
}

// Appends the lines of a chosen text file to Memo1. A file that cannot be opened changes nothing;
// one that fails while being read keeps the whole lines read before; both then raise.
void TForm1::cmdOpenfileClick()
{
    const QString filter = u"Text Files (*.txt)"_s;
    // OpenDialog1: the platform's defaults, so a name that does not exist can be typed.
    const std::optional<QString> path =
        m_chooseFile ? m_chooseFile(filter) : RunOpenDialog(this, u"OpenDialog1"_s, filter, false);
    if (!path)
        return;
    const TextFileLines read = ReadTextFileLines(*path);
    if (!read.lines.isEmpty())
        Memo1->appendPlainText(read.lines.join(u'\n'));
    if (!read.failure.isEmpty())
        throw EFileError(read.failure);
}

void TForm1::Button1Click()
{
    const QString url = m_postTestUrl.isEmpty() ? LocalNodePostUrl() : m_postTestUrl;
    RunPostTest(*DataNxt().IdHTTP1, url, m_messages, [this](const QString &line) { Memo1->appendPlainText(line); });
}
