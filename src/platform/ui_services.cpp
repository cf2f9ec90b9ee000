/*
 * Provides the process-wide UiServices: a Qt-backed implementation created on first use,
 * replaceable through setUiServices, plus a recording implementation for tests that logs each call
 * and answers from queued replies. The Qt implementation opens message boxes and file dialogs only
 * when canShowWindows holds; otherwise a message goes to stderr and the box's default answer is
 * returned, and dialogs return nothing. A BoxRunner, when set, runs message boxes in place of
 * exec, so they can be answered without a user. ScopedRecordingUi installs a recording
 * implementation for its lifetime and puts the previous one back on destruction.
 */
#include "platform/ui_services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>
#include <cstdio>

#include "platform/bidi_isolate.h"

namespace ledgrove::platform {

namespace {

// Function-local statics are created on their first call, so this state does not depend on the
// order in which files' statics are initialised.
std::unique_ptr<UiServices>& current()
{
    static std::unique_ptr<UiServices> services;
    return services;
}

QtUiServices::BoxRunner& boxRunner()
{
    static QtUiServices::BoxRunner runner;
    return runner;
}

bool& windowsAllowedFlag()
{
    static bool allowed = true;
    return allowed;
}

// Windows may be shown only with a widget application on a real display.
bool canShowWindows()
{
    // qobject_cast gives null for a QCoreApplication, a QGuiApplication or no application at all,
    // so only a QApplication passes.
    if (!windowsAllowedFlag() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != u"offscreen" && platform != u"minimal";
}

bool hasYesNo(int style)
{
    // The low four bits of style select the buttons, the next four the icon.
    const int buttons = style & 0x0F;
    return buttons == MbYesNo || buttons == 3;  // Yes/No, Yes/No/Cancel
}

int defaultAnswer(int style)
{
    // A box with Yes and No answers No when no one can be asked; any other box answers OK.
    return hasYesNo(style) ? MrNo : MrOk;
}

void writeToStderr(const QString& caption, const QString& text)
{
    // One UTF-8 line, "caption: text" or the text alone; flushed so it appears at once.
    const QByteArray line =
        (caption.isEmpty() ? text : caption + QStringLiteral(": ") + text).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

void prepareDialog(QFileDialog& dialog, const FileDialogOptions& o)
{
    dialog.setWindowTitle(o.title);
    if (!o.initialFolder.isEmpty()) dialog.setDirectory(o.initialFolder);
    const QStringList filters = qtNameFilters(o.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex counts from 1; 0 or an index past the list leaves the dialog's own
        // selection.
        const int index = o.filterIndex - 1;
        if (index >= 0 && index < filters.size()) dialog.selectNameFilter(filters[index]);
    }
    if (!o.fileName.isEmpty()) dialog.selectFile(o.fileName);
    if (!o.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(o.defaultSuffix);
}

}  // namespace

QStringList qtNameFilters(const QString& filter)
{
    QStringList out;
    const QStringList parts = filter.split(u'|');
    // Parts alternate caption and patterns, and a trailing caption without patterns is skipped;
    // "Text files|*.txt;*.csv" gives "Text files (*.txt *.csv)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        const QString shown = u'(' + patterns + u')';
        // A caption that already ends with its patterns shows them once.
        QString caption = parts[i];
        // "CSV (*.csv)|*.csv" has its shown patterns chopped and trimmed to "CSV", giving "CSV
        // (*.csv)" rather than the patterns twice.
        if (QString(caption).replace(u';', u' ').endsWith(shown, Qt::CaseInsensitive))
            caption.chop(shown.size());
        caption = caption.trimmed();
        out << (caption.isEmpty() ? shown : caption + u' ' + shown);
    }
    return out;
}

UiServices& uiServices()
{
    auto& s = current();
    if (!s) s = std::make_unique<QtUiServices>();
    return *s;
}

std::unique_ptr<UiServices> setUiServices(std::unique_ptr<UiServices> services)
{
    // Creating the default first means the returned previous services are never null.
    uiServices();
    std::unique_ptr<UiServices> previous = std::move(current());
    current() = services ? std::move(services) : std::make_unique<QtUiServices>();
    return previous;
}

// ---- Qt --------------------------------------------------------------------

int QtUiServices::messageBox(const QString& text, const QString& caption, int style)
{
    // With a BoxRunner set the box is built and answered even where no window can be shown.
    if (!canShowWindows() && !boxRunner()) {
        writeToStderr(caption, text);
        return defaultAnswer(style);
    }
    QMessageBox box(QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(caption);
    // The box reads in the program's direction: left alone, a text that
    // begins with a path would be laid out left to right under a language
    // written right to left, its full stop where the reader starts.
    box.setText(inParagraphDirection(text, QGuiApplication::layoutDirection()));
    // The icon bits pick the icon; any value not listed shows none.
    switch (style & 0xF0) {
        case MbIconError:
            box.setIcon(QMessageBox::Critical);
            break;
        case MbIconQuestion:
            box.setIcon(QMessageBox::Question);
            break;
        case 48:
            box.setIcon(QMessageBox::Warning);
            break;
        case MbIconInformation:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    // Button bits 1 give OK/Cancel, 3 Yes/No/Cancel, MbYesNo Yes/No; anything else only OK.
    switch (style & 0x0F) {
        case 1:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case 3:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case MbYesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
            break;
    }
    // The runner's result is read like exec's, as a QMessageBox standard button value.
    switch (boxRunner() ? boxRunner()(box) : box.exec()) {
        case QMessageBox::Yes:
            return MrYes;
        case QMessageBox::No:
            return MrNo;
        case QMessageBox::Cancel:
            return MrCancel;
        case QMessageBox::Ok:
            return MrOk;
        default:
            // Closed through the title bar: the box's escape answer.
            return hasYesNo(style) ? MrNo : ((style & 0x0F) == 1 ? MrCancel : MrOk);
    }
}

QStringList QtUiServices::openFileDialog(const FileDialogOptions& options)
{
    if (!canShowWindows()) return {};
    QFileDialog dialog(QApplication::activeWindow());
    prepareDialog(dialog, options);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(options.multiSelect ? QFileDialog::ExistingFiles
                                           : QFileDialog::ExistingFile);
    // Cancelling returns the same empty list as having no windows.
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

QString QtUiServices::saveFileDialog(const FileDialogOptions& options)
{
    if (!canShowWindows()) return {};
    QFileDialog dialog(QApplication::activeWindow());
    prepareDialog(dialog, options);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt asks before overwriting unless told not to, so the option is the inverse of
    // overwritePrompt.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.overwritePrompt);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

bool QtUiServices::openUrl(const QString& url)
{
    // StrictMode rejects malformed text and an empty scheme rejects relative references, so a bare
    // word is never handed to the desktop.
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.scheme().isEmpty()) return false;
    return QDesktopServices::openUrl(u);
}

bool QtUiServices::openFile(const QString& path)
{
    if (path.isEmpty()) return false;
    // fromLocalFile turns the path into a file URL, so the desktop opens it with its associated
    // program.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtUiServices::startProgram(const QString& program, const QStringList& arguments)
{
    if (program.isEmpty()) return false;
    // The program runs without being waited for; false means it could not be started.
    return QProcess::startDetached(program, arguments);
}

void QtUiServices::beep()
{
    // Without a widget application nothing sounds.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

QtUiServices::BoxRunner QtUiServices::setBoxRunner(BoxRunner runner)
{
    // The previous runner is returned so a test can put it back; an empty runner brings back exec.
    BoxRunner previous = std::move(boxRunner());
    boxRunner() = std::move(runner);
    return previous;
}

void QtUiServices::setWindowsAllowed(bool allowed)
{
    windowsAllowedFlag() = allowed;
}

bool QtUiServices::windowsAllowed()
{
    return windowsAllowedFlag();
}

bool QtUiServices::canShowWindows()
{
    return ledgrove::platform::canShowWindows();
}

// ---- recording fake ----------------------------------------------------------

int RecordingUiServices::messageBox(const QString& text, const QString& caption, int style)
{
    // Each call is recorded before answering; queued answers are taken front first, and once they
    // run out the same default as a windowless Qt box is returned.
    messages.push_back({text, caption, style});
    if (messageAnswers.empty()) return defaultAnswer(style);
    const int answer = messageAnswers.front();
    messageAnswers.erase(messageAnswers.begin());
    return answer;
}

QStringList RecordingUiServices::openFileDialog(const FileDialogOptions& options)
{
    openDialogs.push_back(options);
    // No queued answer reads as a cancelled dialog.
    if (openAnswers.empty()) return {};
    QStringList answer = openAnswers.front();
    openAnswers.erase(openAnswers.begin());
    return answer;
}

QString RecordingUiServices::saveFileDialog(const FileDialogOptions& options)
{
    saveDialogs.push_back(options);
    if (saveAnswers.empty()) return {};
    QString answer = saveAnswers.front();
    saveAnswers.erase(saveAnswers.begin());
    return answer;
}

bool RecordingUiServices::openUrl(const QString& url)
{
    // Recorded and reported as success without opening anything.
    openedUrls << url;
    return true;
}

bool RecordingUiServices::openFile(const QString& path)
{
    openedFiles << path;
    return true;
}

bool RecordingUiServices::startProgram(const QString& program, const QStringList& arguments)
{
    startedPrograms.emplace_back(program, arguments);
    return true;
}

void RecordingUiServices::beep()
{
    ++beeps;
}

ScopedRecordingUi::ScopedRecordingUi()
{
    auto rec = std::make_unique<RecordingUiServices>();
    // The raw pointer is taken before ownership moves into the global; it stays valid only while
    // this object lives and no other services are installed, since replacing them destroys the
    // recording one.
    rec_ = rec.get();
    saved_ = setUiServices(std::move(rec));
}

ScopedRecordingUi::~ScopedRecordingUi()
{
    // Restores the services current at construction, destroying the recording one.
    setUiServices(std::move(saved_));
}

}  // namespace ledgrove::platform
