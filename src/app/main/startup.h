#pragma once

// The program's start-up: the self-update hand-over before anything else,
// then either the quiet conversion to CSV or the window run.

#include <QString>
#include <QStringList>
#include <optional>

namespace ledgrove {

// The hand-over for a "setup" command line, which always ends the process:
// 0 when the update was copied, 1 when it was refused or failed (with a
// message). Other command lines give nothing.
std::optional<int> runHandOver(const QStringList& arguments, const QString& runningExecutable);

// The whole program; returns the process exit status.
int runLedgrove(int& argc, char** argv);

}  // namespace ledgrove
