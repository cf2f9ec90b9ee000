#pragma once

// The small window that shows how many transactions have been read and
// offers "Cancel". Its class function Loading is the body of every progress
// callback the presenter hands to the readers: it keeps the program
// responsive, decides when the window shows and when a cancel takes effect.

#include <QDialog>
#include <cstdint>

#include "framework/translation/translatable.h"

class QLabel;
class QPushButton;

namespace ledgrove {

// The layout of the small progress windows: a label over a "Cancel" button
// at the right, 365 by 88, with a title and a close box only.
void BuildProgressWindow(QDialog& window, QLabel*& label, QPushButton*& cancel);

class TfmImportLoading : public QDialog, public ITranslatable {
    Q_OBJECT

public:
    explicit TfmImportLoading(QWidget* parent = nullptr);
    ~TfmImportLoading() override;

    // Progress callback: mode 0 a read starts, 1 progress (`progress`
    // transactions so far), 2 the read ended. False means cancel.
    static bool Loading(std::int32_t loadmode, std::int32_t progress);

    // The window of the running read, or null (none before the first
    // checkpoint and between reads).
    static TfmImportLoading* current();
    // Asks the running read to stop at its next checkpoint, shown or not
    // (closing the main window during a read).
    static void RequestCancel();
    // The translatable prefix of the progress label.
    static QString labelPrefix();
    // Forgets the running read's state and frees its window (tests).
    static void reset();

    void Translate(std::uint16_t iKey, const QString& value) override;
    QString GetTranslateSectionName() const override;
    void PostTranslate() override;

    QLabel* laProgress = nullptr;
    QPushButton* btCancel = nullptr;

    std::int32_t current_progress = -1;
    std::uint32_t last_update = 0;
    bool StopLoading = false;

    // Escape hides the window like the close box, so it cancels as well.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The part of Loading for a step with work to do: kept out of line, so
    // the steps without any cost little.
    static bool LoadingDue(std::int32_t loadmode, std::int32_t progress, std::uint32_t now,
                           bool pumpDue);
    void btCancelClick();
    void centreOnMainWindow();

    // Whether the label was ever updated; the first update is due at once.
    bool labelUpdated_ = false;
};

}  // namespace ledgrove
