#include "app/main/command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <optional>

#include "app/main/wildcard_match.h"
#include "app/presenter/parsed_file_presenter.h"
#include "platform/file_failure.h"
#include "statements/readers/reader_dispatcher.h"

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

// The file a name leads to, links followed; none when it can't be found.
std::optional<struct stat> statOf(const QString& path, int* error = nullptr)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) return st;
    if (error) *error = errno;
    return std::nullopt;
}

// The entry a name is, a link itself rather than what it leads to.
std::optional<struct stat> entryOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0) return st;
    return std::nullopt;
}

bool sameFile(const struct stat& a, const std::optional<struct stat>& b)
{
    return b && a.st_dev == b->st_dev && a.st_ino == b->st_ino;
}

// Why a file can't be opened for reading, empty when it can. Without
// waiting: should the name have become a pipe since it was looked at, this
// check does not hang on it.
QString openFailure(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return qt_error_string(errno);
    ::close(fd);
    return QString();
}

}  // namespace

QString outputIsInputMessage(const QString& output)
{
    const QString path = platform::quotedPathForMessage(output);
    QString text = presenterTexts().outputIsInput;
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    // A translation without the place for the path still names the file.
    if (at < 0) return path + QStringLiteral(": ") + text;
    return text.replace(at, 2, path);
}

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
    // Compared as files, so a link or another spelling of the output is
    // caught as well.
    const std::optional<struct stat> output = statOf(cl.outputFile);
    const std::optional<struct stat> outputEntry = entryOf(cl.outputFile);
    const bool outputIsLink = outputEntry && S_ISLNK(outputEntry->st_mode);
    for (const QString& pattern : cl.inputs) {
        if (hasWildcards(pattern.mid(pattern.lastIndexOf(QLatin1Char('/')) + 1))) {
            // Only regular files match; the output is written, never read.
            for (const QString& file : expandFilePattern(pattern)) {
                const std::optional<struct stat> st = statOf(file);
                if (!st || !S_ISREG(st->st_mode)) continue;
                if (sameFile(*st, output)) {
                    // The output link itself is passed over; the file it
                    // leads to, matched under its own name, is read to tell
                    // whether it is a statement the output would replace.
                    const std::optional<struct stat> entry = entryOf(file);
                    if (outputIsLink && entry && !sameFile(*entry, outputEntry))
                        in.files.append({file, true, true});
                    continue;
                }
                in.files.append({file, !isStatementFileType(file)});
            }
            continue;
        }
        int error = 0;
        const std::optional<struct stat> st = statOf(pattern, &error);
        if (!st) {
            in.failure =
                platform::fileFailureMessage(cannotOpenText, pattern, qt_error_string(error));
            return in;
        }
        if (!S_ISREG(st->st_mode)) continue;
        if (sameFile(*st, output)) {
            in.failure = outputIsInputMessage(cl.outputFile);
            return in;
        }
        in.files.append({pattern, false});
    }
    for (const ConversionInput& input : in.files) {
        const QString failure = openFailure(input.file);
        if (!failure.isEmpty()) {
            in.failure = platform::fileFailureMessage(cannotOpenText, input.file, failure);
            return in;
        }
    }
    return in;
}

}  // namespace ledgrove
