/*
 * Every event the toolkit delivers, in the windowed and the windowless application alike, passes
 * through runGuarded. runGuarded turns an escaping Error or standard exception into an error box
 * with the product caption and a false answer, so nothing leaves the event loop. The conversion's
 * constructor and the main window's creation also call it directly.
 */
#include "app/main/ledgrove_application.h"

#include "framework/appinfo/product_config.h"
#include "platform/error.h"
#include "platform/ui_services.h"

namespace ledgrove {

LedgroveApplication::LedgroveApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool LedgroveApplication::notify(QObject* receiver, QEvent* event)
{
    return runGuarded([&] { return QApplication::notify(receiver, event); });
}

LedgroveCoreApplication::LedgroveCoreApplication(int& argc, char** argv)
    : QCoreApplication(argc, argv)
{
}

bool LedgroveCoreApplication::notify(QObject* receiver, QEvent* event)
{
    return LedgroveApplication::runGuarded(
        [&] { return QCoreApplication::notify(receiver, event); });
}

bool LedgroveApplication::runGuarded(const std::function<bool()>& handler)
{
    try {
        return handler();
    } catch (const Error& e) {
        platform::uiServices().messageBox(e.message(), ProductKey(), platform::MbErrorOk);
    } catch (const std::exception& e) {
        platform::uiServices().messageBox(QString::fromLocal8Bit(e.what()), ProductKey(),
                                          platform::MbErrorOk);
    }
    // Reached only after a caught exception, so a guarded notify then reports the event as not
    // handled.
    return false;
}

}  // namespace ledgrove
