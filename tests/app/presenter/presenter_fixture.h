/*
 * Provides a gtest fixture that sets up the process-wide parsed-file presenter for one test and
 * releases it again afterwards. SetUp resets the shared caption, presenter-text and import-loading
 * state. It then gives the presenter the three list models and two callbacks that record source
 * lines and status text, and pins the date, currency and shares patterns. TearDown clears the list
 * view and frees the presenter before resetting the shared registries. Static helpers write CR LF
 * scratch files, including small bank QIF files, and read one column of a statement list.
 */
#pragma once

// A presenter wired to three list models (no window), pinned formats and a
// recording UI, with every process-wide object reset around each test.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>

#include "app/dialogs/import_loading.h"
#include "app/presenter/column_captions.h"
#include "app/presenter/parsed_file_presenter.h"
#include "app/presenter/statement_list_model.h"
#include "platform/format_settings.h"
#include "platform/ui_services.h"
#include "statements/model/parsed_account.h"
#include "statements/model/security_registry.h"
#include "support/test_env.h"

namespace ledgrove::test {

class PresenterFixture : public ::testing::Test {
protected:
    // formats_ is declared before the recording UI and the three models, so the US English
    // settings are in place before any of them is built.
    PresenterFixture() : formats_(platform::FormatSettings::usEnglish()) {}

    void SetUp() override
    {
        // These states are process-wide, so they are reset before Init; otherwise a caption
        // translated by one test would change the headers the next test sees.
        resetColumnCaptions();
        resetPresenterTexts();
        TfmImportLoading::reset();
        // The two callbacks copy what the presenter reports into sourceLines and statusText, where
        // tests read it back.
        presenter().Init(
            &transactions, &categories, &memorized,
            [this](const QStringList& lines) { sourceLines = lines; },
            [this](const QString& s) { statusText = s; });
        // Pinning the three patterns makes expected cell texts independent of the format settings,
        // e.g. 12.5 shows as "12.50" and 3 shares as "3.0000".
        presenter().SetDateFormat(QStringLiteral("yyyy-mm-dd"));
        presenter().SetCurrencyFormat(QStringLiteral("0.00;-0.00"));
        presenter().SetSharesFormat(QStringLiteral("0.0000;-0.0000"));
    }

    void TearDown() override
    {
        // gtest runs TearDown before the fixture's members are destroyed, so the presenter is
        // cleared and freed while the three models it was handed still exist.
        presenter().ClearListView(nullptr, 0);
        FreeParsedFilePresenter();
        TfmImportLoading::reset();
        resetParsedAccounts();
        resetSecurityRegistry();
        resetColumnCaptions();
    }

    static TParsedFilePresenter& presenter() { return GetParsedFilePresenter(); }

    // Writes `text` (lines joined by CR LF) to a scratch file and returns its path.
    static QString writeFile(const QString& name, const QStringList& lines)
    {
        const QString dir = scratchDir() + QStringLiteral("/presenter");
        QDir().mkpath(dir);
        const QString path = dir + QLatin1Char('/') + name;
        QFile f(path);
        // A failed open is only an EXPECT, so the test continues and the path is still returned.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A CR LF also follows the last line, so {"a", "b"} is written as a CR LF b CR LF.
        f.write(lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
        return path;
    }

    // A bank QIF file with one transaction per payee, amounts -1, -2, ...
    static QString bankQif(const QString& name, const QStringList& payees)
    {
        QStringList lines{QStringLiteral("!Type:Bank")};
        for (int i = 0; i < payees.size(); ++i) {
            // The second date field is i + 1 padded to two digits, so payees {"A", "B"} give
            // D01/01/2021, T-1.00, PA, ^ and then D01/02/2021, T-2.00, PB, ^.
            lines << QStringLiteral("D01/%1/2021").arg(i + 1, 2, 10, QLatin1Char('0'))
                  << QStringLiteral("T-%1.00").arg(i + 1) << QStringLiteral("P") + payees.at(i)
                  << QStringLiteral("^");
        }
        return writeFile(name, lines);
    }

    static QStringList column(const StatementList& list, int col)
    {
        QStringList r;
        // QStringList::value returns an empty string for a column past the end of a row, so short
        // rows add "" instead of failing.
        for (int i = 0; i < list.count(); ++i) r << list.cells(i).value(col);
        return r;
    }

    platform::ScopedFormatSettings formats_;
    platform::ScopedRecordingUi ui_;
    StatementListModel transactions{ListKind::Transactions};
    StatementListModel categories{ListKind::Categories};
    StatementListModel memorized{ListKind::Memorized};
    QStringList sourceLines;
    QString statusText;
};

}  // namespace ledgrove::test
