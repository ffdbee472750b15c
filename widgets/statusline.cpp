#include "widgets/statusline.h"

#include "widgets/qtseams.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

TStatusLine::TStatusLine(WorkProgress &progress, QWidget *parent) : QStatusBar(parent), m_progress(progress)
{
    setObjectName(u"StatusBar1"_s);
    setAccessibleName(u"Status"_s);
    setSizeGripEnabled(false);
    m_text = new QLabel(this);
    m_text->setObjectName(u"lblStatus"_s);
    // A run's outcome can carry the node's words: plain text, and never wider than the window
    // (cut at its edge; the tooltip and the accessible name keep the whole of it).
    m_text->setTextFormat(Qt::PlainText);
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addWidget(m_text, 1);
    m_stop = NewStopButton(this, [this] { m_progress.RequestStop(); });
    // Low enough for the line to fit under the main window's pages at the window's own height.
    m_stop->setFixedHeight(19);
    addPermanentWidget(m_stop);
    m_progress.AddDisplay(*this);
}

TStatusLine::~TStatusLine()
{
    m_progress.RemoveDisplay(*this);
    ShowBusy(false);
}

void TStatusLine::ShowBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void TStatusLine::ShowStatus(const QString &text)
{
    m_text->setText(text);
    m_text->setToolTip(text);
}
