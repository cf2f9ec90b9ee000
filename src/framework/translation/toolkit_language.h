#pragma once

// The toolkit's own texts (file dialogs, message-box buttons) and the layout
// direction follow the program's language, not the system's locale.

#include <QString>

namespace ledgrove {

// Loads the toolkit's installed translation for the language code ("ru",
// "en-ca"; "default" is the untranslated English) in place of the one loaded
// before, and lays the windows out in the language's direction. Without an
// application object it does nothing.
void followProgramLanguage(const QString& code);
// Drops the toolkit's translation and the direction set (program end, tests).
void resetToolkitLanguage();

}  // namespace ledgrove
