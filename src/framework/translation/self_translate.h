#pragma once

// The translation editor: the user picks a target language (new, based on an
// existing one, or an existing one to correct), edits its texts beside the
// base language's, saves the language file into the user's translation folder
// and may offer it to the maker's web service.

#include <QDialog>
#include <QString>
#include <memory>
#include <vector>

#include "framework/translation/translatable.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace ledgrove {

class TKeyValueGrid;

// The language code a combo-box entry stands for.
class TLanguageItem {
public:
    explicit TLanguageItem(const QString& aLanguage) : Language(aLanguage) {}
    QString Language;
};

class TfmSelfTranslate : public QDialog, public ITranslatable {
    Q_OBJECT

public:
    // Fills both language lists, loads the grid and registers with the
    // translator, which sets the texts.
    explicit TfmSelfTranslate(QWidget* parent = nullptr);
    ~TfmSelfTranslate() override;

    // Runs the editor modally; the code of the saved translation when one was
    // saved, else aLanguage.
    static QString ShowSelfTranslate(const QString& aLanguage, const QString& AppInternalName,
                                     const QString& AppVersion, const QString& aUrlHome);
    // Submits one language file to aUrlHome + "lib/translate.php" and shows
    // the answer; true when the exchange succeeded.
    static bool SendLanguageFile(const QString& aLanguage, const QString& aFileName,
                                 const QString& AppInternalName, const QString& AppVersion,
                                 const QString& aUrlHome);

    void Translate(std::uint16_t iKey, const QString& value) override;
    QString GetTranslateSectionName() const override;
    void PostTranslate() override;

    QString GetSelectedLanguage(const QComboBox* cb) const;
    QString GetExistingLanguage() const;
    QString GetActiveLanguage() const;
    void ShowBasedOnControls(bool Value);
    void FillExistingLanguages();
    void FillAllLanguages();
    void LoadTranslationGrid(const QString& base, const QString& target);
    void FreeLanguageItems();

    // The buttons' handlers.
    void btLoadClick();
    void btSaveClick();

    // The result a handler set (1 OK); the window closes with it once the
    // handler is done.
    int ModalResult() const { return FModalResult; }

    QRadioButton* rbCreateNewTranslation = nullptr;
    QRadioButton* rbEditExistingTranslation = nullptr;
    QComboBox* cbLanguageLocale = nullptr;
    QLabel* laBasedOn = nullptr;
    QComboBox* cbExistingLanguageLocale = nullptr;
    QPushButton* btLoad = nullptr;
    QLabel* laStep3 = nullptr;
    TKeyValueGrid* listTranslation = nullptr;
    QPushButton* btSave = nullptr;

    bool FDirty = false;
    QString UrlHome;
    QString AppName;
    QString AppVer;

private:
    void buildLayout();
    void fillLanguages(QComboBox* cb, std::vector<std::unique_ptr<TLanguageItem>>& items,
                       bool availableOnly, const QString& selectCode);
    void comboChanged();
    // Writes the grid to fileName; false when the grid is empty, throws
    // ledgrove::Error when the file can't be written.
    bool writeGrid(const QString& fileName);

    std::vector<std::unique_ptr<TLanguageItem>> existingItems_;
    std::vector<std::unique_ptr<TLanguageItem>> allItems_;
    int FModalResult = 0;
};

}  // namespace ledgrove
