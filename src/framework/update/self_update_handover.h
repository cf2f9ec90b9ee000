#pragma once

// System services the hand-over uses, replaceable so that tests need neither
// root, real pauses nor a started program.

#include <QString>
#include <functional>

namespace ledgrove {

struct HandoverSystem {
    std::function<bool()> isElevated;  // runs as root
    std::function<void(int ms)> sleep;
    std::function<bool(const QString& program)> startProgram;  // detached, no arguments
};

HandoverSystem& handoverSystem();
void resetHandoverSystem();

}  // namespace ledgrove
