// "Help": the text shuffle of the marked lines of a memo.
#include "views/Unit_1.h"

#include "app/textShuffle.h"
#include "widgets/memo.h"

#include <QTextBlock>
#include <QTextDocument>

QString TForm1::GetMarkedLine(int n) const
{
    const QTextDocument *document = Memo1->document();
    return MarkedLine(
        document->blockCount(), [document](qsizetype i) { return document->findBlockByNumber(int(i)).text(); }, n);
}

// Memo1 ends with exactly the one line the transform makes.
void TForm1::ToolButton12Click()
{
    Memo1->setPlainText(HelpText(GetMarkedLine(1), GetMarkedLine(2), GetMarkedLine(3), GetMarkedLine(4)));
}
