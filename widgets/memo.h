#pragma once

#include <QPlainTextEdit>

// A multi-line text box. Tab moves the focus on rather than typing a tab. Without WantReturns,
// Enter inserts no line and goes on to the window (Ctrl+Enter still breaks the line).
class TMemo final : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TMemo(QWidget *parent = nullptr);

    void SetWantReturns(bool wantReturns) { m_wantReturns = wantReturns; }
    void SetWordWrap(bool wordWrap);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_wantReturns = true;
};
