#pragma once

#include <QString>

#include <functional>

// The seam for modal messages: the program shows every message box through it,
// so tests can capture what a user would see.
class UserMessages
{
public:
    virtual ~UserMessages() = default;
    virtual void ShowMessage(const QString &text) = 0;
};

// The seam for the application's general error handler: a failure that leaves an event
// handler is shown here (a message box with the failure's text) and the program goes on.
class GeneralErrorHandler
{
public:
    virtual ~GeneralErrorHandler() = default;
    virtual void ShowException(const QString &text) = 0;
};

// A text as a box or a wrapping memo shows it: whole up to 65 536 characters, else that much and
// a note of the rest. Laying out a hostile node's megabytes of one line held the window for minutes.
QString ShownText(const QString &text);

// A text as one line of a log or a journal: CR and LF written as \r and \n, other control
// characters and the Unicode line and paragraph separators as \uXXXX, so no text can start a line
// of its own; then cut after limit characters with "… (N more characters)".
QString OneLineText(const QString &text, qsizetype limit);

// Runs one event handler: any failure that leaves it goes to the general error handler,
// with secret phrases redacted, and never crosses the event loop.
void RunHandler(GeneralErrorHandler &errors, const std::function<void()> &handler);
