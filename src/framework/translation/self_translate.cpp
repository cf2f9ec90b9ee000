/*
 * Runs a dialog for writing or correcting a translation. It builds its widgets, fills two language
 * combos and loads a key/value grid from the translator's language files. Combo entries carry the
 * raw addresses of TLanguageItem objects owned by existingItems_ and allItems_. For that reason
 * the combos are always cleared before those vectors, and the destructor does the same. Saving
 * writes the grid as a UTF-8 file with a byte-order mark and CR LF line ends into the translator's
 * write folder, then falls back to a save dialog. After saving, it may offer to send the file. The
 * window registers with the translator, which sets its texts through Translate.
 */
#include "framework/translation/self_translate.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "framework/translation/self_translate_grid.h"
#include "framework/translation/self_translate_texts.h"
#include "framework/translation/translator.h"
#include "framework/util/utils.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/folders.h"
#include "platform/locale_service.h"
#include "platform/ui_services.h"

namespace ledgrove {

namespace p = ledgrove::platform;

// buildLayout must come first because the fill and load calls use the widgets. The lists are
// filled before btLoadClick so the grid loads the preselected languages.
TfmSelfTranslate::TfmSelfTranslate(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSelfTranslate"));
    buildLayout();
    FillExistingLanguages();
    FillAllLanguages();
    btLoadClick();
    GetTranslator().Translate(this);
}

// The combos are cleared before the items they point at are freed. Then the window is removed from
// the translator that Translate(this) registered it with.
TfmSelfTranslate::~TfmSelfTranslate()
{
    FreeLanguageItems();
    GetTranslator().RemoveForm(this);
}

void TfmSelfTranslate::buildLayout()
{
    // These English texts are defaults that Translate replaces with the translator's texts.
    setWindowTitle(QStringLiteral("Translate yourself! (Thank you in advance!)"));
    resize(591, 421);

    rbCreateNewTranslation = new QRadioButton(QStringLiteral("Create New Translation"), this);
    rbCreateNewTranslation->setObjectName(QStringLiteral("rbCreateNewTranslation"));
    rbCreateNewTranslation->setChecked(true);
    rbEditExistingTranslation = new QRadioButton(QStringLiteral("Edit Existing Translation"), this);
    rbEditExistingTranslation->setObjectName(QStringLiteral("rbEditExistingTranslation"));
    cbLanguageLocale = new QComboBox(this);
    cbLanguageLocale->setObjectName(QStringLiteral("cbLanguageLocale"));
    laBasedOn = new QLabel(QStringLiteral("Based on:"), this);
    laBasedOn->setObjectName(QStringLiteral("laBasedOn"));
    laBasedOn->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cbExistingLanguageLocale = new QComboBox(this);
    cbExistingLanguageLocale->setObjectName(QStringLiteral("cbExistingLanguageLocale"));
    btLoad = new QPushButton(QStringLiteral("Load"), this);
    btLoad->setObjectName(QStringLiteral("btLoad"));
    laStep3 = new QLabel(QStringLiteral("Translation:"), this);
    laStep3->setObjectName(QStringLiteral("laStep3"));
    listTranslation = new TKeyValueGrid(this);
    listTranslation->setObjectName(QStringLiteral("listTranslation"));
    listTranslation->setColumnTitles(QStringLiteral("Original"), QStringLiteral("Translation"));
    listTranslation->setColumnWidth(0, 243);
    btSave = new QPushButton(QStringLiteral("Save"), this);
    btSave->setObjectName(QStringLiteral("btSave"));
    // With auto-default off, pressing Enter in the dialog does not press Save or Load.
    btSave->setAutoDefault(false);
    btLoad->setAutoDefault(false);

    // Column 1 holds the "Based on:" label. Columns 0 and 2 share the extra width, and row 3, the
    // grid, takes the extra height.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(24, 8, 24, 12);
    layout->addWidget(rbCreateNewTranslation, 0, 0);
    layout->addWidget(rbEditExistingTranslation, 0, 2);
    layout->addWidget(cbLanguageLocale, 1, 0);
    layout->addWidget(laBasedOn, 1, 1);
    layout->addWidget(cbExistingLanguageLocale, 1, 2);
    layout->addWidget(btLoad, 1, 3);
    layout->addWidget(laStep3, 2, 0, 1, 4);
    layout->addWidget(listTranslation, 3, 0, 1, 4);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btSave);
    layout->addLayout(bottom, 4, 0, 1, 4);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(3, 1);

    setTabOrder(rbCreateNewTranslation, rbEditExistingTranslation);
    setTabOrder(rbEditExistingTranslation, cbLanguageLocale);
    setTabOrder(cbLanguageLocale, cbExistingLanguageLocale);
    setTabOrder(cbExistingLanguageLocale, btLoad);
    setTabOrder(btLoad, listTranslation);
    setTabOrder(listTranslation, btSave);

    // User actions only: filling the lists in code must not reload the grid.
    connect(rbCreateNewTranslation, &QRadioButton::clicked, this,
            [this] { ShowBasedOnControls(true); });
    connect(rbEditExistingTranslation, &QRadioButton::clicked, this,
            [this] { ShowBasedOnControls(false); });
    // activated fires only on a user's choice. currentIndexChanged would also fire when
    // fillLanguages sets the index.
    connect(cbLanguageLocale, &QComboBox::activated, this, [this] { comboChanged(); });
    connect(cbExistingLanguageLocale, &QComboBox::activated, this, [this] { comboChanged(); });
    connect(btLoad, &QPushButton::clicked, this, [this] { btLoadClick(); });
    connect(btSave, &QPushButton::clicked, this, [this] { btSaveClick(); });
    // Once the user has edited, comboChanged stops reloading the grid over those edits.
    connect(listTranslation, &TKeyValueGrid::cellEdited, this, [this] { FDirty = true; });
}

// ---------------------------------------------------------------- translation

QString TfmSelfTranslate::GetTranslateSectionName() const
{
    return QStringLiteral("TfmSelfTranslate");
}

// Each key sets one widget text or one shared message text in selfTranslateTexts, which later
// message boxes read. Keys that are not listed, such as 32004 and 32006, are ignored. A
// column-title key replaces its own column's title and keeps the other column's current title.
void TfmSelfTranslate::Translate(std::uint16_t iKey, const QString& value)
{
    SelfTranslateTexts& t = selfTranslateTexts();
    switch (iKey) {
        case 32001:
            setWindowTitle(value);
            break;
        case 32002:
            rbCreateNewTranslation->setText(value);
            break;
        case 32003:
            rbEditExistingTranslation->setText(value);
            break;
        case 32005:
            laStep3->setText(value);
            break;
        case 32007:
            btLoad->setText(value);
            break;
        case 32008:
            listTranslation->setColumnTitles(value, listTranslation->columnTitle(1));
            break;
        case 32009:
            listTranslation->setColumnTitles(listTranslation->columnTitle(0), value);
            break;
        case 32010:
            btSave->setText(value);
            break;
        case 32011:
            t.SaveFailedText = value;
            break;
        case 32012:
            t.ReceivedResponseText = value;
            break;
        case 32013:
            t.SendFailedText = value;
            break;
        case 32014:
            t.SendOfferText = value;
            break;
        default:
            break;
    }
}

void TfmSelfTranslate::PostTranslate() {}

// ---------------------------------------------------------------- languages

QString TfmSelfTranslate::GetSelectedLanguage(const QComboBox* cb) const
{
    // The entry's data is the address of a TLanguageItem stored as quintptr. When nothing is
    // selected (index -1), the code is empty.
    if (!cb || cb->currentIndex() < 0) return QString();
    const auto* item = reinterpret_cast<const TLanguageItem*>(cb->currentData().value<quintptr>());
    return item ? item->Language : QString();
}

QString TfmSelfTranslate::GetExistingLanguage() const
{
    return GetSelectedLanguage(cbExistingLanguageLocale);
}

// In create mode the target comes from the all-languages combo; otherwise it comes from the
// existing-languages combo.
QString TfmSelfTranslate::GetActiveLanguage() const
{
    return GetSelectedLanguage(rbCreateNewTranslation->isChecked() ? cbLanguageLocale
                                                                   : cbExistingLanguageLocale);
}

void TfmSelfTranslate::ShowBasedOnControls(bool Value)
{
    laBasedOn->setVisible(Value);
    cbLanguageLocale->setVisible(Value);
}

// The combo is cleared before the items so no entry points at a freed item. Each supported locale
// can add two entries, one without its country and one with it. A caption already present,
// compared ignoring case, is dropped, and the first occurrence stays. stable_sort keeps that order
// among equal captions. The first entry whose code equals selectCode is selected; if none matches,
// the index is -1 and nothing is selected.
void TfmSelfTranslate::fillLanguages(QComboBox* cb,
                                     std::vector<std::unique_ptr<TLanguageItem>>& items,
                                     bool availableOnly, const QString& selectCode)
{
    cb->clear();
    items.clear();

    const TMorvaneTranslator& translator = GetTranslator();
    struct Entry {
        QString caption;
        QString code;
    };
    std::vector<Entry> entries;
    for (const QString& locale : p::localeService().supportedLocales()) {
        for (const bool withCountry : {false, true}) {
            const TMyLocaleInfo info = translator.GetMyLocaleInfo(locale, withCountry);
            // An empty code would stand for the current language, not this locale's.
            if (info.CountryLanguage.isEmpty()) continue;
            // The existing-languages list shows only languages the translator has a file for.
            if (availableOnly && !translator.IsTranslationAvailable(info.CountryLanguage)) continue;
            const bool known = std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
                return e.caption.compare(info.Caption, Qt::CaseInsensitive) == 0;
            });
            if (!known) entries.push_back({info.Caption, info.CountryLanguage});
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.caption.compare(b.caption, Qt::CaseInsensitive) < 0;
    });

    int selected = -1;
    for (const Entry& e : entries) {
        items.push_back(std::make_unique<TLanguageItem>(e.code));
        // The address stays valid even when the vector grows, because a reallocation moves the
        // unique_ptrs, not the items.
        cb->addItem(e.caption, QVariant::fromValue(reinterpret_cast<quintptr>(items.back().get())));
        if (selected < 0 && e.code == selectCode) selected = cb->count() - 1;
    }
    cb->setCurrentIndex(selected);
}

void TfmSelfTranslate::FillExistingLanguages()
{
    // The existing list preselects the current language; the all-languages list preselects the
    // default language.
    fillLanguages(cbExistingLanguageLocale, existingItems_, true, GetTranslator().Language());
}

void TfmSelfTranslate::FillAllLanguages()
{
    fillLanguages(cbLanguageLocale, allItems_, false, GetTranslator().GetDefaultLanguage());
}

void TfmSelfTranslate::FreeLanguageItems()
{
    if (cbExistingLanguageLocale) cbExistingLanguageLocale->clear();
    if (cbLanguageLocale) cbLanguageLocale->clear();
    existingItems_.clear();
    allItems_.clear();
}

// ---------------------------------------------------------------- grid

void TfmSelfTranslate::comboChanged()
{
    if (!FDirty) btLoadClick();
}

void TfmSelfTranslate::btLoadClick()
{
    LoadTranslationGrid(GetExistingLanguage(), GetActiveLanguage());
}

void TfmSelfTranslate::LoadTranslationGrid(const QString& base, const QString& target)
{
    // The dirty flag is restored at the end, so loading never changes whether edits count as
    // pending.
    const bool dirty = FDirty;
    const TMorvaneTranslator& translator = GetTranslator();
    // Nothing selected gives an empty code, which the translator reads as its
    // current language.
    auto available = [&](const QString& code) { return translator.IsTranslationAvailable(code); };

    QStringList baseLines;
    const bool baseAvailable = available(base);
    if (baseAvailable) translator.GetLanguageFile(base, baseLines);

    bool filled = false;
    // The target's own file comes first. If it is unavailable or yields no rows, the base lines
    // are used. For example, a new "fr" translation without a file starts from the base language's
    // texts. If neither is available, the grid keeps its previous contents.
    if (available(target)) {
        QStringList targetLines;
        translator.GetLanguageFile(target, targetLines);
        listTranslation->setStrings(targetLines);
        filled = listTranslation->rowCount() > 0;
    }
    if (!filled && baseAvailable) listTranslation->setStrings(baseLines);

    // Finds the first base line whose text before "=" equals the key, ignoring case, and returns
    // everything after the "=".
    auto baseValue = [&baseLines](const QString& key) {
        for (const QString& line : baseLines) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq >= 0 && line.left(eq).compare(key, Qt::CaseInsensitive) == 0)
                return line.mid(eq + 1);
        }
        return QString();
    };
    // A separator row gets the base language's text as its description, or the grid's own value
    // when the base has none.
    for (int row = 0; row < listTranslation->rowCount(); ++row) {
        if (!listTranslation->hasSeparator(row)) continue;
        const QString key = listTranslation->key(row);
        QString description = baseValue(key);
        if (description.isEmpty()) description = listTranslation->valueForKey(key);
        listTranslation->setKeyDescription(row, description);
    }
    FDirty = dirty;
}

// ---------------------------------------------------------------- saving

bool TfmSelfTranslate::writeGrid(const QString& fileName)
{
    // An empty grid writes nothing and returns false. Otherwise the BOM and CR LF line ends match
    // what decodeLanguageFileLines reads back.
    const QStringList lines = listTranslation->strings();
    if (lines.isEmpty()) return false;
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : lines) bytes += line.toUtf8() + "\r\n";
    p::writeFileAtomically(fileName, bytes);
    return true;
}

void TfmSelfTranslate::btSaveClick()
{
    const QString language = GetActiveLanguage();
    const SelfTranslateTexts& t = selfTranslateTexts();
    // Without a target language there is no file name to save under.
    if (language.isEmpty()) {
        ShowMessageBox(t.NoTargetText, p::MbInformationOk);
        return;
    }

    // The file name is the write folder followed by the language code and ".lng".
    const QString folder = GetTranslator().GetPathToWrite();
    QString fileName = folder + language + QStringLiteral(".lng");
    bool saved = false;
    // saved becomes true only after a write that succeeded. An Error shows the failure message and
    // leaves saved false. An empty grid leaves saved false without any message.
    auto attempt = [&] {
        try {
            if (writeGrid(fileName)) {
                FModalResult = p::MrOk;
                saved = true;
            }
        } catch (const Error&) {
            ShowMessageBox(t.SaveFailedText, p::MbErrorOk);
        }
    };
    // Without a translation folder the bare name would land wherever the
    // program was started: a failed first attempt.
    if (folder.isEmpty())
        ShowMessageBox(t.SaveFailedText, p::MbErrorOk);
    else
        attempt();
    // The save dialog keeps coming back until a write succeeds or the user cancels, which returns
    // an empty name.
    while (!saved) {
        p::FileDialogOptions options;
        options.title = t.SaveDialogTitleText;
        options.fileName = fileName;
        options.initialFolder = p::extractFilePath(fileName);
        options.overwritePrompt = true;
        const QString chosen = p::uiServices().saveFileDialog(options);
        if (chosen.isEmpty()) break;
        fileName = chosen;
        attempt();
    }

    // Short-circuiting means the offer to send appears only after a save, and the sending happens
    // only after a "Yes".
    if (saved && p::fileExists(fileName) &&
        ShowMessageBox(t.SendOfferText, p::MbQuestionYesNo) == p::MrYes &&
        SendLanguageFile(language, fileName, AppName, AppVer, UrlHome))
        FModalResult = p::MrOk;

    // The window closes once the handler is done, as a modal result does.
    if (FModalResult == p::MrOk) done(p::MrOk);
}

// ---------------------------------------------------------------- running

QString TfmSelfTranslate::ShowSelfTranslate(const QString& aLanguage,
                                            const QString& AppInternalName,
                                            const QString& AppVersion, const QString& aUrlHome)
{
    // When the current language is the default language, the dialog opens in edit mode with the
    // "Based on" controls hidden.
    QString result = aLanguage;
    TfmSelfTranslate window(QApplication::activeWindow());
    window.UrlHome = aUrlHome;
    window.AppName = AppInternalName;
    window.AppVer = AppVersion;
    const TMorvaneTranslator& translator = GetTranslator();
    if (translator.Language() == translator.GetDefaultLanguage()) {
        window.rbEditExistingTranslation->setChecked(true);
        window.ShowBasedOnControls(false);
    }
    // exec returns the code that done() was given, so after a save the result is the active
    // language; otherwise it stays aLanguage.
    if (window.exec() == p::MrOk) result = window.GetActiveLanguage();
    return result;
}

}  // namespace ledgrove
