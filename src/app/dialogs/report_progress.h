#pragma once

// Progress of a report's long work (preparing, writing a PDF, painting the
// preview) in a small window in the loading window's style, with "Cancel".
// The callback is handed to the report (TReport::OnProgress): quick work
// shows nothing; work that runs longer than a moment shows the window,
// which is modal to the application, keeps the program painted and
// answers "Cancel" at the next call.

#include <QDialog>
#include <cstdint>
#include <functional>

#include "framework/translation/translatable.h"

class QLabel;
class QPushButton;

namespace ledgrove {

enum class TReportWork;

class TfmReportProgress : public QDialog, public ITranslatable {
    Q_OBJECT

public:
    explicit TfmReportProgress(QWidget* parent = nullptr);
    ~TfmReportProgress() override;

    QLabel* laProgress = nullptr;
    QPushButton* btCancel = nullptr;
    bool StopWork = false;

    void Translate(std::uint16_t iKey, const QString& value) override;
    QString GetTranslateSectionName() const override;
    void PostTranslate() override;

    // The label for a state of the work.
    QString ProgressText(TReportWork work, int done, int total) const;

    // Escape and the close box cancel, like the button.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString rowsText_ = QStringLiteral("Rows prepared:");
    QString pagesText_ = QStringLiteral("Pages done:");
    QString ofText_ = QStringLiteral("of");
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

// A progress callback with a ReportProgress of its own, for one piece of
// work; its window goes with the last copy of the callback.
std::function<bool(TReportWork work, int done, int total)> NewReportProgress();

}  // namespace ledgrove
