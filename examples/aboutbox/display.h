#ifndef DISPLAY_H
#define DISPLAY_H

#include <QtCore/QCoreApplication>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStringList>

// Why QApplication would find no display, or empty. Where X11 or Wayland is
// the windowing system, it aborts without one; a platform chosen with
// QT_QPA_PLATFORM or -platform (offscreen, for instance) needs none.
inline QString missingDisplay(const QProcessEnvironment &environment, const QStringList &arguments)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    for (const char *name : { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY" }) {
        if (!environment.value(QLatin1String(name)).isEmpty())
            return QString();
    }
    // Qt reads its own options with one dash or two.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform"))
            return QString();
    }
    return QCoreApplication::translate("AboutBox", "no display: neither DISPLAY nor WAYLAND_DISPLAY "
                                                   "is set (QT_QPA_PLATFORM=offscreen needs none)");
#else
    Q_UNUSED(environment);
    Q_UNUSED(arguments);
    return QString();
#endif
}

#endif // DISPLAY_H
