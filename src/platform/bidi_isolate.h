#pragma once

// Text set apart as a run of its own for the bidirectional algorithm: the
// text around it (a right-to-left sentence or window) does not reorder it,
// and it does not reorder what follows it.

#include <QString>
#include <Qt>

namespace ledgrove::platform {

// Reads in the direction of its own first strong character; with none (a
// number, markup) left to right.
QString firstStrongIsolate(const QString& text);
// Left to right whatever it holds: a path, whose parts read left to right.
QString leftToRightIsolate(const QString& text);

// The text as a paragraph written in `direction`, whatever its first
// strong character: a message that begins with a path or a name in another
// script still reads in the program's direction. Led by a right-to-left or
// a left-to-right mark; an empty text, and Qt::LayoutDirectionAuto, leave
// it as it is.
QString inParagraphDirection(const QString& text, Qt::LayoutDirection direction);

}  // namespace ledgrove::platform
