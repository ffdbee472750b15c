#pragma once

// Shared by the start-up benchmark's children: reports a window's first paint on stdout
// ("shown"), then the process's peak RSS ("rss KB") and ends the application.
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <cstdio>

inline constexpr char ShownLine[] = "shown\n";

// VmHWM of this process, in kB; 0 when /proc does not tell.
inline qint64 PeakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // /proc files report size 0, so read them whole rather than up to a known end.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

class FirstPaintReporter final : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_reported) {
            m_reported = true;
            std::fputs(ShownLine, stdout);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, [] {
                std::printf("rss %lld\n", static_cast<long long>(PeakRssKb()));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_reported = false;
};
