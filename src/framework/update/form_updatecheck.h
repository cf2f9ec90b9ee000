#pragma once

// The two options of the periodic update check, offered before a check.

#include <QDialog>
#include <cstdint>

#include "framework/translation/translatable.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace ledgrove {

struct TUpdateSettings {
    bool DoChecks = false;
    bool DoQuietly = false;
};

class TfmUpdateCheck : public QDialog, public ITranslatable {
public:
    explicit TfmUpdateCheck(QWidget* parent = nullptr);
    ~TfmUpdateCheck() override;

    // Shows the options with the record's values; true when the user chose
    // Check. Check and Close (also Escape) store both boxes back, the close
    // box leaves the record alone.
    static bool CheckForUpdate(TUpdateSettings& UpdateSettings, QWidget* parent = nullptr);

    void Translate(std::uint16_t iKey, const QString& value) override;
    QString GetTranslateSectionName() const override;
    void PostTranslate() override;

    QPushButton* btCheck = nullptr;
    QLabel* laMessage = nullptr;
    QPushButton* btClose = nullptr;
    QCheckBox* ckDoQuietly = nullptr;
    QCheckBox* ckDoChecks = nullptr;

    // The window's close box: neither Check nor Close.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace ledgrove
