#include "app/main/command_line.h"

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

}  // namespace

bool isHandOverCommandLine(const QStringList& args)
{
    return args.size() == 2 && args[0] == QLatin1String("setup");
}

bool isCommandLineQuiet(const QStringList& args)
{
    if (args.size() < 2) return false;
    // ASCII upper-casing only, as the extension test always did.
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

}  // namespace ledgrove
