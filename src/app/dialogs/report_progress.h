#pragma once

// Progress of a report's long work (preparing, writing a PDF, painting the
// preview) in a small window in the loading window's style, with "Cancel".
// The callback is handed to the report (TReport::OnProgress): quick work
// shows nothing; work that runs longer than a moment shows the window,
// which is modal to the application, keeps the program painted and
// answers "Cancel" at the next call.

#include <QDialog>
#include <cstdint>

class QLabel;
class QPushButton;

namespace ledgrove {

enum class TReportWork;

class TfmReportProgress : public QDialog {
    Q_OBJECT

public:
    explicit TfmReportProgress(QWidget* parent = nullptr);

    QLabel* laProgress = nullptr;
    QPushButton* btCancel = nullptr;
    bool StopWork = false;

    // Escape and the close box cancel, like the button.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
};

// One piece of long work; the window lives from the first call that comes
// late enough until this object ends.
class ReportProgress {
public:
    ReportProgress();
    ~ReportProgress();
    ReportProgress(const ReportProgress&) = delete;
    ReportProgress& operator=(const ReportProgress&) = delete;

    // The progress callback; false means stop.
    bool operator()(TReportWork work, int done, int total);

    // The window, once shown (tests).
    TfmReportProgress* window() const { return window_; }

    // How long work runs before the window shows, and how often it is
    // updated and events run, in milliseconds.
    static constexpr std::uint32_t kShowAfterMs = 200;
    static constexpr std::uint32_t kUpdateMs = 50;

private:
    std::uint32_t started_ = 0;
    std::uint32_t lastUpdate_ = 0;
    bool running_ = false;
    bool finished_ = false;
    TfmReportProgress* window_ = nullptr;
};

// The label of the window for a state of the work.
QString ReportProgressText(TReportWork work, int done, int total);

}  // namespace ledgrove
