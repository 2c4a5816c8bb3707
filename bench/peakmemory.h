#ifndef PEAKMEMORY_H
#define PEAKMEMORY_H

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <malloc.h>

// The benchmarks' peak memory figures, from Linux's /proc.

// The process's peak resident size (VmHWM) in KiB, or -1.
inline long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Hands free heap back and starts the peak afresh from what is left, so that
// only the measured work raises it.
inline long resetPeak()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return peakKiB();
}

#endif // PEAKMEMORY_H
