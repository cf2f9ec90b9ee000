#include "app/main/main_icon.h"

// The pictures live in a static library: nothing would pull them into the
// program unless they are registered explicitly (outside any namespace).
static void initIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace ledgrove {

QIcon MainIcon()
{
    static const bool registered = [] {
        initIconResources();
        return true;
    }();
    (void)registered;
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/MAINICON/%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace ledgrove
