#pragma once

#include <QString>

namespace ledgrove::test {

// Folder under the build tree where tests leave files worth inspecting
// (PDFs, screenshots). Created on demand; `sub` may name a subfolder.
QString artifactDir(const QString& sub = QString());

// Folder of the small committed fixtures.
QString testDataDir();

// Private scratch folder for this test process (HOME and XDG_* point into it).
QString scratchDir();

}  // namespace ledgrove::test
