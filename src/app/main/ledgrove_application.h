#pragma once

// The application object: no exception crosses the event loop; what escapes
// a handler is shown in a message box with its text.

#include <QApplication>

namespace ledgrove {

class LedgroveApplication : public QApplication {
public:
    LedgroveApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace ledgrove
