#ifndef OKEL_GLOBAL_H
#define OKEL_GLOBAL_H

#include <QtCore/qglobal.h>

/**
 * \file
 * The export macro of okel's classes.
 *
 * \def OKEL_EXPORT
 * Marks a class that the library exports with all its operations. Built with
 * `OKEL_LIBRARY` (a private definition of the library targets) it exports the
 * class; seen from a host, the same declaration imports it.
 */

// The build hides every other symbol, so Linux keeps the export discipline
// that Windows enforces.
#if defined(OKEL_LIBRARY)
#  define OKEL_EXPORT Q_DECL_EXPORT
#else
#  define OKEL_EXPORT Q_DECL_IMPORT
#endif

#endif // OKEL_GLOBAL_H
