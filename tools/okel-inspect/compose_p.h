#ifndef COMPOSE_P_H
#define COMPOSE_P_H

#include <QtCore/QStringList>

// "okel-inspect compose": runs an OkelDataCenter over a JSON configuration
// file. Gets the argument list from "compose" on; returns the exit code.
int runCompose(const QStringList &arguments);

#endif // COMPOSE_P_H
