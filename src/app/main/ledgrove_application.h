#pragma once

// The application object: no exception crosses the event loop; what escapes
// a handler is shown in a message box with its text.

#include <QApplication>
#include <functional>

namespace ledgrove {

class LedgroveApplication : public QApplication {
public:
    LedgroveApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Runs `handler`; an exception it throws is shown in an error box with
    // the product's caption, and the answer is then false.
    static bool runGuarded(const std::function<bool()>& handler);
};

// The same guard for a command-line conversion, which needs neither windows
// nor a display: it starts without the toolkit's GUI side at all.
class LedgroveCoreApplication : public QCoreApplication {
public:
    LedgroveCoreApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace ledgrove
