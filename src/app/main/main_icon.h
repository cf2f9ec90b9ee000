#pragma once

// The program's icon, built in at the sizes the desktop asks for.

#include <QIcon>

namespace ledgrove {

QIcon MainIcon();

}  // namespace ledgrove
