#include "app/main/headless_conversion.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstddef>

#include "app/main/command_line.h"
#include "app/main/csv_output.h"
#include "app/main/ledgrove_application.h"
#include "app/main/main_window_settings.h"
#include "app/presenter/column_captions.h"
#include "app/presenter/parsed_file_presenter.h"
#include "framework/translation/translator.h"
#include "framework/update/self_updater.h"
#include "platform/heap_reserve.h"
#include "platform/ui_services.h"

namespace ledgrove {

namespace mainstart {

QString productKey()
{
    return QStringLiteral("Ledgrove");
}

void openStoresAndLanguage()
{
    openSettingsStores(productKey());
    // The translator is created (and its first language chosen) here.
    const QString current = GetTranslator().Language();
    const QString stored = readSettingString(QStringLiteral("language"), current);
    if (stored != current) GetTranslator().SetLanguage(stored);
}

void translate(ITranslatable& form)
{
    AddTranslatorPath(userTranslationFolder(productKey()));
    GetTranslator().Translate(&form);
}

bool translateSharedText(std::uint16_t id, const QString& value)
{
    if (translateColumnCaption(id, value) || translatePresenterText(id, value)) return true;
    switch (id) {
        case 10045:
            SetUpToDateText(value);
            return true;
        case 10047:
            SetUpdatesNotAvailableText(value);
            return true;
        case 10092:
            setDataFolderCaptionText(value);
            return true;
        default:
            return false;
    }
}

int storedQifDateOrder()
{
    return qifDateOrderFromSetting(readSettingInteger(QStringLiteral("inputdateformat"), -1));
}

void finish(ITranslatable& form, const StatementList* transactions)
{
    GetTranslator().RemoveForm(&form);
    TParsedFilePresenter& presenter = GetParsedFilePresenter();
    presenter.ClearListView(nullptr, 0);
    // The lists die with their owner; the presenter must not keep them.
    if (presenter.ListView() == transactions) presenter.Init(nullptr, nullptr, nullptr, {}, {});
}

}  // namespace mainstart

HeadlessConversion::HeadlessConversion(const QStringList& arguments)
{
    // Like any handler's exception: the text is shown, nothing is written.
    if (!LedgroveApplication::runGuarded([&] {
            run(arguments);
            return true;
        }))
        exitCode_ = 1;
}

HeadlessConversion::~HeadlessConversion()
{
    GetParsedFilePresenter().SetConverting(false);
    mainstart::finish(*this, &transactions_);
}

void HeadlessConversion::run(const QStringList& arguments)
{
    SetTranslatorAppName(mainstart::productKey());
    // No source view and no status bar: nobody would see them.
    TParsedFilePresenter& presenter = GetParsedFilePresenter();
    presenter.Init(&transactions_, &categories_, &memorized_, {}, {});
    presenter.SetConverting(true);
    presenter.ClearListView(nullptr, 0);

    mainstart::openStoresAndLanguage();
    // The stored options a conversion follows; it stores nothing back.
    const int qifDateOrder = mainstart::storedQifDateOrder();
    const bool clean = readSettingBool(QStringLiteral("cleanforquotes"), false);
    CsvOptions options;
    options.fixReferences = readSettingBool(QStringLiteral("fixreferences"), false);
    mainstart::translate(*this);
    presenter.PopulateColumnHeader();

    // A conversion that cannot read everything it was given writes nothing,
    // so an earlier output stays as it was.
    const CommandLine cl = parseCommandLine(arguments);
    const ConversionInputs in = checkConversionInputs(cl, presenterTexts().cannotOpenFile);
    if (!in.failure.isEmpty()) {
        platform::uiServices().messageBox(in.failure, mainstart::productKey(), platform::MbErrorOk);
        exitCode_ = 1;
        return;
    }
    // The records of large statements are many small blocks of memory:
    // about one and a half times what the files hold is readied in one step.
    qint64 inputBytes = 0;
    for (const ConversionInput& input : in.files) inputBytes += QFileInfo(input.file).size();
    platform::reserveHeap(std::size_t(inputBytes + inputBytes / 2));
    bool readFailed = false;
    for (const ConversionInput& input : in.files) {
        // The presenter reports a file it can't read itself (at the open or
        // part way through); the exit status has to know as well.
        presenter.ShowFile(input.file, QString(), qifDateOrder,
                           input.passOverWithoutStatement
                               ? TParsedFilePresenter::NoStatement::PassedOver
                               : TParsedFilePresenter::NoStatement::Fails);
        if (presenter.LastReadFailed()) {
            readFailed = true;
        } else if (input.isOutput && !presenter.LastReadPassedOver()) {
            platform::uiServices().messageBox(outputIsInputMessage(cl.outputFile),
                                              mainstart::productKey(), platform::MbErrorOk);
            readFailed = true;
        }
        QCoreApplication::processEvents();
    }
    if (readFailed) {
        exitCode_ = 1;
        return;
    }
    SetCSVCleanMode(clean);
    exitCode_ = SaveCSVFile(cl.outputFile, options) ? 0 : 1;
}

void HeadlessConversion::Translate(std::uint16_t iKey, const QString& value)
{
    mainstart::translateSharedText(iKey, value);
}

QString HeadlessConversion::GetTranslateSectionName() const
{
    return QStringLiteral("TfmMain");
}

void HeadlessConversion::PostTranslate()
{
    GetParsedFilePresenter().PopulateColumnHeader();
}

}  // namespace ledgrove
