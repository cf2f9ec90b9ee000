/*
 * Keeps one process-wide UpdaterSystem, built on first use with pkexec as the way to gain
 * administrator rights and a QCoreApplication exit as the way to end. Tests overwrite its fields
 * through updaterSystem, and resetUpdaterSystem puts the defaults back into the same static.
 */
#include "framework/update/update_system.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>

namespace ledgrove {

namespace {

bool runWithPkexec(const QString& program, const QStringList& arguments)
{
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    // No pkexec on the PATH counts as a failed elevation, like a declined prompt.
    if (pkexec.isEmpty()) return false;
    QProcess process;
    process.setProgram(pkexec);
    // The program is pkexec's first argument, followed by its own arguments.
    process.setArguments(QStringList{program} + arguments);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted()) return false;
    // The prompt may take long: windows keep painting, clicks wait.
    if (process.state() != QProcess::NotRunning) {
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        // The state is checked again after connecting, so a process that already ended does not
        // leave the loop waiting for a signal it will never get.
        if (process.state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Reached when errorOccurred ended the loop while the process still runs.
    if (process.state() != QProcess::NotRunning) process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

UpdaterSystem defaultSystem()
{
    UpdaterSystem s;
    s.runElevated = runWithPkexec;
    s.terminate = [] {
        // Without an application object there is no loop to leave, so nothing happens.
        if (QCoreApplication::instance()) QCoreApplication::exit(0);
    };
    return s;
}

UpdaterSystem& instance()
{
    static UpdaterSystem s = defaultSystem();
    return s;
}

}  // namespace

UpdaterSystem& updaterSystem()
{
    return instance();
}

void resetUpdaterSystem()
{
    instance() = defaultSystem();
}

}  // namespace ledgrove
