#pragma once

// The command-line conversion to CSV without a window. It runs the part of
// the main window's start-up that decides what a conversion writes (settings
// stores, language, translation, column captions, stored options) over lists
// of its own, reads the statements and writes the CSV file. No widget is
// made: building the window would load every font of the system only to
// lay out texts nobody sees.

#include <QStringList>

#include "app/presenter/statement_list_model.h"
#include "framework/translation/translatable.h"

namespace ledgrove {

// Start-up steps the main window and a conversion share, so both read the
// same settings and texts in the same way.
namespace mainstart {

// The application's product key: settings, translations and captions.
QString productKey();
// Opens the settings stores, then applies the stored language.
void openStoresAndLanguage();
// Puts the user's translation folder on the translator's search path and
// hands `form` its texts.
void translate(ITranslatable& form);
// Texts of the main window's section kept outside the window (column
// captions, the presenter's and helpers' texts); false for any other id.
bool translateSharedText(std::uint16_t id, const QString& value);
// The QIF date order the stored "inputdateformat" selects.
int storedQifDateOrder();
// At the end of `form`, whose lists start with `transactions`: unregisters
// it from the translator, empties the lists (freeing every record) and
// takes them from the presenter.
void finish(ITranslatable& form, const StatementList* transactions);

}  // namespace mainstart

class HeadlessConversion : public ITranslatable {
public:
    // `arguments` are a conversion's command line (program name left out);
    // creation converts.
    explicit HeadlessConversion(const QStringList& arguments);
    ~HeadlessConversion() override;
    HeadlessConversion(const HeadlessConversion&) = delete;
    HeadlessConversion& operator=(const HeadlessConversion&) = delete;

    int exitCode() const { return exitCode_; }

    // The main window's section, as far as a conversion needs it.
    void Translate(std::uint16_t iKey, const QString& value) override;
    QString GetTranslateSectionName() const override;
    void PostTranslate() override;

private:
    void run(const QStringList& arguments);

    StatementListModel transactions_{ListKind::Transactions};
    StatementListModel categories_{ListKind::Categories};
    StatementListModel memorized_{ListKind::Memorized};
    int exitCode_ = 0;
};

}  // namespace ledgrove
