#include "app/main/command_line.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "app/main/wildcard_match.h"

namespace ledgrove {

namespace {

// The text from the last "." of the name part on, as the file-name routines
// extract an extension.
QString extensionOf(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? path.mid(dot) : QString();
}

// Why a pattern names no file it could read.
QString noFileReason(const QString& pattern)
{
    if (hasWildcards(pattern.mid(pattern.lastIndexOf(QLatin1Char('/')) + 1)))
        return QStringLiteral("No file matches this name");
    if (QFileInfo(pattern).isDir()) return qt_error_string(EISDIR);
    QFile f(pattern);
    return f.open(QIODevice::ReadOnly) ? qt_error_string(ENOENT) : f.errorString();
}

QString cannotOpen(const QString& cannotOpenText, const QString& name, const QString& reason)
{
    return QStringLiteral("%1 \"%2\": %3")
        .arg(cannotOpenText, QFileInfo(name).absoluteFilePath(), reason);
}

}  // namespace

bool isHandOverCommandLine(const QStringList& args)
{
    return args.size() == 2 && args[0] == QLatin1String("setup");
}

bool isCommandLineQuiet(const QStringList& args)
{
    if (args.size() < 2) return false;
    // ASCII letters only: full Unicode upper-casing would also take ".cſv"
    // (with a long s) for ".CSV".
    QString ext = extensionOf(args.last());
    for (QChar& c : ext)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
    return ext == QLatin1String(".CSV");
}

CommandLine parseCommandLine(const QStringList& args)
{
    CommandLine cl;
    cl.inputs = args;
    if (isCommandLineQuiet(args)) {
        cl.convert = true;
        cl.outputFile = cl.inputs.takeLast();
    }
    return cl;
}

ConversionInputs checkConversionInputs(const CommandLine& cl, const QString& cannotOpenText)
{
    ConversionInputs in;
    for (const QString& pattern : cl.inputs) {
        const QStringList files = expandFilePattern(pattern);
        if (files.isEmpty()) {
            in.failure = cannotOpen(cannotOpenText, pattern, noFileReason(pattern));
            return in;
        }
        in.files += files;
    }
    // Compared by their real paths, so a link or another spelling of an
    // input is caught before the CSV replaces the statement.
    const QString output = QFileInfo(cl.outputFile).canonicalFilePath();
    for (const QString& file : in.files) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            in.failure = cannotOpen(cannotOpenText, file, f.errorString());
            return in;
        }
        if (!output.isEmpty() && QFileInfo(file).canonicalFilePath() == output) {
            in.failure =
                QStringLiteral("The output file \"%1\" is also an input; nothing was written.")
                    .arg(QFileInfo(cl.outputFile).absoluteFilePath());
            return in;
        }
    }
    return in;
}

}  // namespace ledgrove
