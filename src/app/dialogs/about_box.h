#pragma once

// The about box: product name, version, the links to the product's and the
// maker's home pages, the maker's year line and the application icon. It is
// not translated.

#include <QDialog>
#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;

namespace ledgrove {

class TfmAbout : public QDialog {
    Q_OBJECT

public:
    explicit TfmAbout(QWidget* parent = nullptr);

    // Builds the box, shows it modally and frees it.
    static void ShowForm(const QString& ProductName, const QString& ProductVersion,
                         const QString& ProductURL, std::int32_t FirstYear);
    // "Copyright © <FirstYear>-<this year> Vorlith"; one year when they match.
    static QString GetCopyright(std::int32_t FirstYear);

    // Runs the filled box (default: modal while windows may be shown, else
    // nothing). Tests install their own; null restores the default. Returns
    // the previous runner.
    using ShowRunner = std::function<void(TfmAbout&)>;
    static ShowRunner SetShowRunner(ShowRunner runner);

    // Fills the texts as ShowForm does, without showing the box.
    void fill(const QString& ProductName, const QString& ProductVersion, const QString& ProductURL,
              std::int32_t FirstYear);

    // Opens the label's hint when it has one, else its caption.
    void wwwClick(QLabel* label);
    void wwwMouseEnter(QLabel* label);
    void wwwMouseLeave(QLabel* label);
    void laCopyrightClick();

    QLabel* Image1 = nullptr;
    QLabel* laProductName = nullptr;
    QLabel* laVersion = nullptr;
    QLabel* www = nullptr;
    QLabel* laVorlithURL = nullptr;
    QLabel* laCopyright = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace ledgrove
