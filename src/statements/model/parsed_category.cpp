/*
 * Gives each new category the default type "E"; every other field starts blank or zero.
 */
#include "statements/model/parsed_category.h"

namespace ledgrove {

TParsedCategory::TParsedCategory() : FCategoryType(QStringLiteral("E")) {}

}  // namespace ledgrove
