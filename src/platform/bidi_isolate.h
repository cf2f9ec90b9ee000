#pragma once

// Text set apart as a run of its own for the bidirectional algorithm: the
// text around it (a right-to-left sentence or window) does not reorder it,
// and it does not reorder what follows it.

#include <QString>

namespace ledgrove::platform {

// Reads in the direction of its own first strong character; with none (a
// number, markup) left to right.
QString firstStrongIsolate(const QString& text);
// Left to right whatever it holds: a path, whose parts read left to right.
QString leftToRightIsolate(const QString& text);

}  // namespace ledgrove::platform
