#pragma once

// What a save box proposes for a file made from the statement on show:
// Convert's box and the preview's print to a file and export propose the
// same.

#include <QString>

namespace ledgrove {

struct ProposedOutput {
    QString fileName;  // a full path, or a name to place in `folder`
    QString folder;    // empty: the file name's own
    // The file name in its folder; empty when nothing is proposed.
    QString path() const;
};

// The statement's name with `ext` (no dot): in the statement's own folder
// until something was saved (`lastSaved` is empty), then in the folder saved
// to last. No statement, no name rather than a bare extension.
ProposedOutput ProposeOutputFile(const QString& statement, const QString& lastSaved,
                                 const QString& ext);

}  // namespace ledgrove
