#pragma once

#include <QString>

namespace ledgrove {

// One split QIF line.
struct TagValue {
    QString Tag;
    QString SubTag;
    QString Value;
    QString FullValue;
};

}  // namespace ledgrove
