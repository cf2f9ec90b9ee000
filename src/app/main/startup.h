#pragma once

// The program's start-up: the self-update hand-over before anything else,
// then either the quiet conversion to CSV or the window run.

#include <QString>
#include <QStringList>
#include <optional>

namespace ledgrove {

// The hand-over for a "setup" command line. Returns the exit status when the
// process is to end here: always when started through pkexec (0 copied,
// 1 not), else only when the copy and the restart both succeeded.
std::optional<int> runHandOver(const QStringList& arguments, const QString& runningExecutable);

// The whole program; returns the process exit status.
int runLedgrove(int& argc, char** argv);

}  // namespace ledgrove
