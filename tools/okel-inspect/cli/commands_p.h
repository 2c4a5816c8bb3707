#ifndef COMMANDS_P_H
#define COMMANDS_P_H

#include <QtCore/QStringList>

// Each subcommand gets the argument list from its own name on
// ("inspect" when none was named) and returns the process's exit code.
int runInspect(const QStringList &arguments);
int runLint(const QStringList &arguments);
int runOpen(const QStringList &arguments);
int runCompose(const QStringList &arguments);
int runCheck(const QStringList &arguments);

// Runs the command (arguments without --bundle) as a host of the plug-in file
// would from inside the given application bundle.
int runInBundle(const QString &bundle, const QStringList &arguments, const QString &plugin);
// Set by runInBundle for the host it starts when the bundle has no Resources
// folder: the folder's name, which the host reports if its dealer reads one.
inline constexpr char missingResourcesVariable[] = "OKEL_INSPECT_MISSING_RESOURCES";
// Set by runInBundle: the bundle's Resources folder as the user named it,
// for the host to name in what it says.
inline constexpr char bundleResourcesVariable[] = "OKEL_INSPECT_BUNDLE_RESOURCES";

#endif // COMMANDS_P_H
