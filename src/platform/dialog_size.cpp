#include "platform/dialog_size.h"

#include <QLayout>
#include <QWidget>
#include <algorithm>

namespace ledgrove::platform {

void fixDialogSize(QWidget& dialog, QSize designed)
{
    QSize size = designed;
    if (QLayout* layout = dialog.layout()) {
        layout->activate();
        size = size.expandedTo(layout->totalSizeHint()).expandedTo(layout->totalMinimumSize());
        // A wrapped label needs more height the narrower it is.
        if (layout->hasHeightForWidth())
            size.setHeight(std::max(size.height(), layout->totalHeightForWidth(size.width())));
    }
    dialog.setFixedSize(size);
    const Qt::WindowFlags flags =
        (dialog.windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowMaximizeButtonHint;
    // Changing the flags hides a shown window: only when they differ.
    if (flags != dialog.windowFlags()) dialog.setWindowFlags(flags);
}

}  // namespace ledgrove::platform
