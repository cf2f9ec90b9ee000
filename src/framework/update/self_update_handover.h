#pragma once

// System services the hand-over uses, replaceable so that tests need neither
// root, real pauses nor a started program.

#include <QString>
#include <functional>

namespace ledgrove {

struct HandoverSystem {
    std::function<bool()> isElevated;  // runs as root
    // Started by pkexec (it sets PKEXEC_UID and clears the rest of the environment).
    std::function<bool()> startedByPkexec;
    // The file the parent process runs: the program that asked for the update.
    std::function<QString()> parentExecutable;
    std::function<void(int ms)> sleep;
    std::function<bool(const QString& program)> startProgram;  // detached, no arguments
};

// The file name of the installed program, the only file a hand-over replaces.
inline constexpr char kInstalledProgramName[] = "ledgrove";

HandoverSystem& handoverSystem();
void resetHandoverSystem();

}  // namespace ledgrove
