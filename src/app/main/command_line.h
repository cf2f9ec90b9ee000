#pragma once

// How the program was asked to run, from its arguments (program name left out).

#include <QList>
#include <QString>
#include <QStringList>

namespace ledgrove {

// Exactly "setup" (this case only) and the path of the program to replace.
bool isHandOverCommandLine(const QStringList& args);

// Two or more arguments, the last with the extension ".csv" in any case.
bool isCommandLineQuiet(const QStringList& args);

struct CommandLine {
    QStringList inputs;  // paths or patterns, in order
    QString outputFile;  // the CSV file of a conversion
    bool convert = false;
};

CommandLine parseCommandLine(const QStringList& args);

// What a conversion reads, decided before anything is read or written.
// Folders, named pipes, sockets and devices are skipped without being
// opened; so is the output among a pattern's matches, and a pattern without
// a match adds nothing. A plain name that is missing or can't be opened,
// a match that can't be opened, and a plain name of the output (also
// through a link) stop the conversion: `failure` says why,
// `cannotOpenText` leading a message about an input.
struct ConversionInput {
    QString file;
    // A pattern's match whose extension is no statement type ("README",
    // "x.c"): passed over when it holds no statement, as "notes.txt" is.
    bool passOverWithoutStatement = false;
    // The file an output link leads to, matched under its own name: read
    // like such a match, and the conversion stops when it holds a
    // statement, which writing the output would replace.
    bool isOutput = false;
};
struct ConversionInputs {
    QList<ConversionInput> files;
    QString failure;
};
ConversionInputs checkConversionInputs(const CommandLine& cl, const QString& cannotOpenText);

// That the output is also an input, in the current language.
QString outputIsInputMessage(const QString& output);

}  // namespace ledgrove
