#pragma once

// The program's start-up: the self-update hand-over before anything else,
// then either the quiet conversion to CSV or the window run.

#include <QString>
#include <QStringList>
#include <optional>

namespace ledgrove {

// The hand-over for a "setup" command line from the program's own updater,
// which ends the process: 0 when the update was copied, 1 when the copy
// failed (with a message). A "setup" the hand-over refuses, and any other
// command line, give nothing: the normal start follows.
std::optional<int> runHandOver(const QStringList& arguments, const QString& runningExecutable);

// The whole program; returns the process exit status.
int runLedgrove(int& argc, char** argv);

}  // namespace ledgrove
