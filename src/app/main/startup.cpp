#include "app/main/startup.h"

#include <cstdio>
#include <memory>

#include "app/main/command_line.h"
#include "app/main/headless_conversion.h"
#include "app/main/ledgrove_application.h"
#include "app/main/main_window.h"
#include "app/main/main_window_settings.h"
#include "app/presenter/parsed_file_presenter.h"
#include "framework/translation/self_translate_texts.h"
#include "framework/translation/translator.h"
#include "framework/update/self_updater.h"
#include "framework/util/utils.h"
#include "platform/folders.h"
#include "platform/ui_services.h"
#include "statements/model/parsed_account.h"
#include "statements/text/date_helper.h"

namespace ledgrove {

std::optional<int> runHandOver(const QStringList& arguments, const QString& runningExecutable)
{
    if (!isHandOverCommandLine(arguments)) return std::nullopt;
    const QString& target = arguments[1];
    // Checked before anything is touched; a "setup" that doesn't come from
    // the program's own updater copies nothing and starts as any other
    // command line would.
    if (!TSelfUpdater::HandOverAllowed(runningExecutable, target)) return std::nullopt;
    // Run as root, it only copies: the updater that asked for it starts the
    // program again as the user, and no window runs as root.
    if (TSelfUpdater::CopyMe(runningExecutable, target)) return 0;
    ShowMessageBox(QStringLiteral("Cannot replace \"%1\" with the update.").arg(target),
                   platform::MbErrorOk);
    return 1;
}

namespace {

// Standard error carries the program's own messages; the toolkit's notes
// (its runtime folder, fonts without some OpenType support) only confuse a
// conversion's caller. Its real errors still show.
void keepToolkitErrorsOnly(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        const QByteArray line = qFormatLogMessage(type, context, text).toLocal8Bit() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
    }
}

// A display for the chosen (or default) platform, or a platform that needs none.
bool displayAvailable()
{
    // Another platform chosen on purpose (offscreen, for one) needs no display.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (platform.startsWith("xcb")) return x11;
    if (platform.startsWith("wayland")) return wayland;
    return !platform.isEmpty() || x11 || wayland;
}

QStringList argumentsOf(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i) args.append(QString::fromLocal8Bit(argv[i]));
    return args;
}

// Program end, in the reverse order of the modules' start-up.
void finalizeModules()
{
    FinalizeSelfUpdater();
    closeSettingsStores();
    resetSelfTranslateTexts();
    resetTranslator();
    FreeParsedFilePresenter();
    finalizeStatementModel();
    resetDateState();
    finishAppInformation();
}

}  // namespace

int runLedgrove(int& argc, char** argv)
{
    const QStringList args = argumentsOf(argc, argv);
    initializeAppInformation();

    // Before any Qt application object exists.
    if (const std::optional<int> status = runHandOver(args, platform::executablePath()))
        return *status;

    if (isCommandLineQuiet(args)) {
        platform::QtUiServices::setWindowsAllowed(false);
        qInstallMessageHandler(keepToolkitErrorsOnly);
        int status = 0;
        {
            // A conversion shows nothing, so it needs no display and none of
            // the toolkit's GUI start-up (platform, fonts): creation converts
            // and no event loop runs.
            LedgroveCoreApplication app(argc, argv);
            status = HeadlessConversion(args).exitCode();
            finalizeModules();
        }
        return status;
    }
    if (!displayAvailable()) {
        // The toolkit would abort without a word a user could act on.
        ShowMessageBox(QStringLiteral("No display is available for the window. To convert without "
                                      "one, name the statement files and then the CSV file to "
                                      "write, e.g. ledgrove bank.qfx out.csv"),
                       platform::MbErrorOk);
        finishAppInformation();
        return 1;
    }

    int status = 0;
    {
        LedgroveApplication app(argc, argv);
        auto fmMain = std::make_unique<TfmMain>(args);
        fmMain->show();
        status = app.exec();
        fmMain.reset();
        finalizeModules();
    }
    return status;
}

}  // namespace ledgrove
