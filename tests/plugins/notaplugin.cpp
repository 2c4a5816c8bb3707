#include <QtCore/qglobal.h>

// A shared library without plug-in metadata or entry points.
extern "C" Q_DECL_EXPORT int okelTestNotAPlugin()
{
    return 42;
}
