#include "app/main/startup.h"

#include <memory>

#include "app/main/command_line.h"
#include "app/main/ledgrove_application.h"
#include "app/main/main_window.h"
#include "app/main/main_window_settings.h"
#include "app/presenter/parsed_file_presenter.h"
#include "framework/translation/self_translate_texts.h"
#include "framework/translation/translator.h"
#include "framework/update/self_updater.h"
#include "platform/folders.h"
#include "platform/ui_services.h"
#include "statements/model/parsed_account.h"
#include "statements/text/date_helper.h"

namespace ledgrove {

std::optional<int> runHandOver(const QStringList& arguments, const QString& runningExecutable)
{
    if (!isHandOverCommandLine(arguments)) return std::nullopt;
    const bool copied = TSelfUpdater::CopyMe(runningExecutable, arguments[1]);
    // Started through pkexec the process runs as root: it only copies, and
    // the updater that asked for it starts the program as the user.
    if (qEnvironmentVariableIsSet("PKEXEC_UID")) return copied ? 0 : 1;
    if (copied && TSelfUpdater::StartMe(arguments[1])) return 0;
    return std::nullopt;
}

namespace {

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

    const bool quiet = isCommandLineQuiet(args);
    if (quiet) {
        // A conversion never needs a display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        platform::QtUiServices::setWindowsAllowed(false);
    }

    int status = 0;
    {
        LedgroveApplication app(argc, argv);
        if (quiet) {
            // Creation converts; the window is never shown, closed or run.
            auto window = std::make_unique<TfmMain>(args);
            status = window->conversionExitCode();
            window.reset();
        } else {
            auto fmMain = std::make_unique<TfmMain>(args);
            fmMain->show();
            status = app.exec();
            fmMain.reset();
        }
        finalizeModules();
    }
    return status;
}

}  // namespace ledgrove
