#pragma once

// What the reader tests share: a receiver that records everything a reader
// hands over and every progress call, and a fixture that pins the formats
// and clears the process-wide model after each test.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "platform/format_settings.h"
#include "statements/model/parsed_account.h"
#include "statements/model/security_registry.h"
#include "statements/readers/reader_callbacks.h"
#include "statements/text/date_helper.h"

namespace ledgrove::test {

struct ReaderSpy {
    std::vector<std::unique_ptr<TParsedTransaction>> items;
    std::vector<std::unique_ptr<TParsedCategory>> categories;
    std::vector<std::unique_ptr<TParsedTransaction>> memorized;
    // (mode, count) of every progress call; hand-overs log (9, row).
    std::vector<std::pair<int, int>> progress;
    // Answer false to the n-th mode-1 call only (1-based); 0 never.
    int cancelAtStep = 0;
    int steps = 0;

    TLoadCallback load()
    {
        return [this](std::int32_t mode, std::int32_t count) {
            progress.emplace_back(mode, count);
            if (mode != 1) return true;
            ++steps;
            return steps != cancelAtStep;
        };
    }
    TImportItemCallback view()
    {
        return [this](std::unique_ptr<TParsedTransaction> t) {
            progress.emplace_back(9, t->Row());
            items.push_back(std::move(t));
        };
    }
    TImportCategoryItemCallback categoryView()
    {
        return [this](std::unique_ptr<TParsedCategory> c) {
            progress.emplace_back(9, c->Row());
            categories.push_back(std::move(c));
        };
    }
    TImportMemorizedItemCallback memorizedView()
    {
        return [this](std::unique_ptr<TParsedTransaction> t) {
            progress.emplace_back(9, t->Row());
            memorized.push_back(std::move(t));
        };
    }
    int modeCount(int mode) const
    {
        int n = 0;
        for (const auto& p : progress) n += p.first == mode ? 1 : 0;
        return n;
    }
    // Mode 0 first, mode 2 once and last: nothing before or after them.
    void expectWellFormedProgress() const
    {
        ASSERT_GE(progress.size(), 2u);
        EXPECT_EQ(progress.front(), std::make_pair(0, 0));
        EXPECT_EQ(progress.back(), std::make_pair(2, 0));
        EXPECT_EQ(modeCount(0), 1);
        EXPECT_EQ(modeCount(2), 1);
    }
};

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override { resetDateState(); }
    void TearDown() override
    {
        spy = ReaderSpy();
        resetParsedAccounts();
        resetSecurityRegistry();
    }

    platform::ScopedFormatSettings formats{platform::FormatSettings::usEnglish()};
    ReaderSpy spy;
};

inline QStringList linesOf(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

}  // namespace ledgrove::test
