#pragma once

// What the updater needs from the system around it, replaceable so that tests
// need neither an administrator prompt nor a program that really ends.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "framework/zip/setup_unzip.h"

namespace ledgrove {

struct UpdaterSystem {
    // Runs `program` with `arguments` as administrator (pkexec, an argument
    // list, never a shell string) and waits for it; true when it ended with
    // status 0. A declined prompt is false.
    std::function<bool(const QString& program, const QStringList& arguments)> runElevated;
    // Asks the application to end once control is back in its event loop.
    std::function<void()> terminate;
    // The largest update archive accepted; a larger one is refused unread.
    std::int64_t maxArchiveBytes = kMaxSetupExecutableBytes;
    // Tests only: plain http to 127.0.0.1 is let through. Never set by the
    // program itself.
    bool allowLoopbackHttp = false;
};

UpdaterSystem& updaterSystem();
void resetUpdaterSystem();

}  // namespace ledgrove
