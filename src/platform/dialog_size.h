#pragma once

// Dialogs with a fixed border: neither resizable nor maximisable.

#include <QSize>

class QWidget;

namespace ledgrove::platform {

// Fixes the dialog at its designed size, grown where its content needs more
// room (wrapped labels at their full height), and drops the maximise
// button. Call again after texts change.
void fixDialogSize(QWidget& dialog, QSize designed);

}  // namespace ledgrove::platform
