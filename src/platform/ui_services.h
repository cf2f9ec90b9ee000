#pragma once

// Everything that would show a system dialog or start another program goes
// through this interface, so tests can record it and a command-line run can
// answer without a display.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QMessageBox;

namespace ledgrove::platform {

// Message box styles and answers (the numbers callers compare with).
enum MessageBoxStyle : int {
    MbOk = 0,
    MbYesNo = 4,
    MbIconError = 16,
    MbIconQuestion = 32,
    MbIconInformation = 64,
    MbErrorOk = 16,
    MbQuestionYesNo = 36,
    MbInformationOk = 64,
};
enum ModalResult : int {
    MrNone = 0,
    MrOk = 1,
    MrCancel = 2,
    MrAbort = 3,
    MrYes = 6,
    MrNo = 7,
};

struct FileDialogOptions {
    QString title;
    QString initialFolder;
    QString fileName;
    QString filter;         // "Caption|*.ext;*.ext2|All files|*.*" pairs
    int filterIndex = 1;    // 1-based
    QString defaultSuffix;  // without the dot
    bool multiSelect = false;
    bool overwritePrompt = true;
};

class UiServices {
public:
    virtual ~UiServices() = default;
    // Plain text only. Returns MrOk, MrYes or MrNo.
    virtual int messageBox(const QString& text, const QString& caption, int style) = 0;
    // Chosen files; empty when cancelled.
    virtual QStringList openFileDialog(const FileDialogOptions& options) = 0;
    // Chosen file; empty when cancelled.
    virtual QString saveFileDialog(const FileDialogOptions& options) = 0;
    // In the default program; never through a shell command string.
    virtual bool openUrl(const QString& url) = 0;
    virtual bool openFile(const QString& path) = 0;
    // Starts a program with an argument list, detached.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
    virtual void beep() = 0;
};

// The file dialog's name filters of a filter text: "Caption|*.a;*.b|All|*.*"
// gives "Caption (*.a *.b)" and "All (*.*)"; a caption that already names
// its patterns shows them once.
QStringList qtNameFilters(const QString& filter);

UiServices& uiServices();
// Replaces the process-wide services; returns the previous ones. A null
// pointer installs the Qt services again (the reset for tests).
std::unique_ptr<UiServices> setUiServices(std::unique_ptr<UiServices> services);

// Qt dialogs while windows may be shown; standard error and default answers
// (OK, No, cancelled dialogs) when not (command line, no display).
class QtUiServices : public UiServices {
public:
    int messageBox(const QString& text, const QString& caption, int style) override;
    QStringList openFileDialog(const FileDialogOptions& options) override;
    QString saveFileDialog(const FileDialogOptions& options) override;
    bool openUrl(const QString& url) override;
    bool openFile(const QString& path) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    void beep() override;

    // Shows each message box in place of the modal run, also where no
    // window may be shown (tests); it returns the button pressed, as the
    // box's run does. Returns the previous runner; none restores the run.
    using BoxRunner = std::function<int(QMessageBox&)>;
    static BoxRunner setBoxRunner(BoxRunner runner);

    static void setWindowsAllowed(bool allowed);
    static bool windowsAllowed();
    // Allowed, and a widget application on a real display: a modal window
    // shown otherwise (offscreen, command line) would wait for ever.
    static bool canShowWindows();
};

// Records every call and answers from queues (tests).
class RecordingUiServices : public UiServices {
public:
    struct Message {
        QString text;
        QString caption;
        int style = 0;
    };
    std::vector<Message> messages;
    std::vector<FileDialogOptions> openDialogs;
    std::vector<FileDialogOptions> saveDialogs;
    QStringList openedUrls;
    QStringList openedFiles;
    std::vector<std::pair<QString, QStringList>> startedPrograms;
    int beeps = 0;

    // Answers, used front first; when empty: MrOk/MrNo, no files, "".
    std::vector<int> messageAnswers;
    std::vector<QStringList> openAnswers;
    std::vector<QString> saveAnswers;

    int messageBox(const QString& text, const QString& caption, int style) override;
    QStringList openFileDialog(const FileDialogOptions& options) override;
    QString saveFileDialog(const FileDialogOptions& options) override;
    bool openUrl(const QString& url) override;
    bool openFile(const QString& path) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    void beep() override;
};

// Installs a RecordingUiServices for the scope and restores the previous.
class ScopedRecordingUi {
public:
    ScopedRecordingUi();
    ~ScopedRecordingUi();
    RecordingUiServices& operator*() { return *rec_; }
    RecordingUiServices* operator->() { return rec_; }

private:
    RecordingUiServices* rec_;
    std::unique_ptr<UiServices> saved_;
};

}  // namespace ledgrove::platform
