#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Failures are errors: a handler raises one, the general error handler shows its text.
// Each class names itself, since some texts are "class name, blank, message".
class Exception : public std::exception
{
public:
    explicit Exception(QString message);
    const QString &message() const noexcept { return m_message; }
    virtual QString className() const { return QStringLiteral("Exception"); }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A text that is not a whole number where one is needed.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("EConvertError"); }
};

// An HTTP request that brought no reply body: its text is libcurl's.
class EHttpError : public Exception
{
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("EHttpError"); }
};

// An https peer whose certificate or host name did not pass the check: nothing was sent to it.
// Its text begins with the reason in a user's words ("certificate not trusted", ...).
class ETlsError : public EHttpError
{
public:
    using EHttpError::EHttpError;
    QString className() const override { return QStringLiteral("ETlsError"); }
};

// A reply whose JSON is not what the reader expects (not an object, a member missing or of another type).
class EJsonError : public Exception
{
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("EJsonError"); }
};

// A file that cannot be created, written or read.
class EFileError : public Exception
{
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("EFileError"); }
};

// A whole number that leaves the range of the integer it is kept in.
class ERangeError : public Exception
{
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("ERangeError"); }
};
