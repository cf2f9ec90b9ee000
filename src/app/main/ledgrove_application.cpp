#include "app/main/ledgrove_application.h"

#include "platform/error.h"
#include "platform/ui_services.h"

namespace ledgrove {

LedgroveApplication::LedgroveApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool LedgroveApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const Error& e) {
        platform::uiServices().messageBox(e.message(), QString(), platform::MbErrorOk);
    } catch (const std::exception& e) {
        platform::uiServices().messageBox(QString::fromLocal8Bit(e.what()), QString(),
                                          platform::MbErrorOk);
    }
    return false;
}

}  // namespace ledgrove
