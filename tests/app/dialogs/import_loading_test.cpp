#include "app/dialogs/import_loading.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "framework/translation/translator.h"
#include "platform/clock.h"
#include "platform/ui_services.h"

namespace ledgrove {
namespace {

class ImportLoadingTest : public ::testing::Test {
protected:
    void SetUp() override { TfmImportLoading::reset(); }
    void TearDown() override
    {
        TfmImportLoading::reset();
        platform::QtUiServices::setWindowsAllowed(true);
    }

    bool at(std::uint32_t ticks, int mode, int progress = 0)
    {
        clock.ticks = ticks;
        return TfmImportLoading::Loading(mode, progress);
    }
    static QString label() { return TfmImportLoading::current()->laProgress->text(); }

    platform::FakeClock clock;
    platform::ScopedClock scoped{clock};
};

TEST_F(ImportLoadingTest, QuickReadShowsNoWindow)
{
    EXPECT_TRUE(at(10000, 0));
    for (std::uint32_t t = 10000; t <= 10500; t += 50) EXPECT_TRUE(at(t, 1, int(t)));
    EXPECT_EQ(TfmImportLoading::current(), nullptr);
    EXPECT_TRUE(at(10500, 2));
}

TEST_F(ImportLoadingTest, WindowAppearsAfterHalfASecondAndLabelChangesOncePerSecond)
{
    at(5000, 0);
    EXPECT_TRUE(at(5501, 1, 7));
    ASSERT_NE(TfmImportLoading::current(), nullptr);
    // Read now: creating the window translates it into the current language.
    const QString prefix = TfmImportLoading::labelPrefix();
    EXPECT_TRUE(TfmImportLoading::current()->isVisible());
    EXPECT_EQ(label(), prefix + QStringLiteral("7")) << "first update at once";

    struct Step {
        std::uint32_t ticks;
        int progress;
        const char* expected;  // label count after the call
    };
    const Step steps[] = {
        {5900, 9, "7"},    // within 500 ms of the last checkpoint: no work
        {6100, 10, "7"},   // checkpoint, but the label changed 599 ms ago
        {6501, 11, "7"},   // exactly 1000 ms: not more than a second
        {6700, 12, "12"},  // 1199 ms since the label changed
        {7100, 13, "12"}, {7750, 14, "14"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ticks);
        EXPECT_TRUE(at(s.ticks, 1, s.progress));
        EXPECT_EQ(label(), prefix + QLatin1String(s.expected));
    }
    EXPECT_TRUE(at(7800, 2));
    EXPECT_EQ(TfmImportLoading::current(), nullptr);
}

TEST_F(ImportLoadingTest, TickCountWrapAroundKeepsTheTiming)
{
    const std::uint32_t start = 0xFFFFFF00u;  // 256 ms before the wrap
    at(start, 0);
    EXPECT_TRUE(at(0x00000010u, 1, 1));  // 272 ms later
    EXPECT_EQ(TfmImportLoading::current(), nullptr);
    EXPECT_TRUE(at(0x00000100u, 1, 2));  // 512 ms later
    ASSERT_NE(TfmImportLoading::current(), nullptr);
    EXPECT_EQ(label(), TfmImportLoading::labelPrefix() + QStringLiteral("2"));
}

TEST_F(ImportLoadingTest, CancelTakesEffectAtTheNextCheckpoint)
{
    at(1000, 0);
    ASSERT_TRUE(at(1600, 1, 1));
    ASSERT_NE(TfmImportLoading::current(), nullptr);
    TfmImportLoading::current()->btCancel->click();
    EXPECT_TRUE(at(1800, 1, 2)) << "no checkpoint yet";
    EXPECT_FALSE(at(2200, 1, 3));
    EXPECT_TRUE(at(2300, 2));
    EXPECT_EQ(TfmImportLoading::current(), nullptr);

    // The next read starts uncancelled.
    at(3000, 0);
    EXPECT_TRUE(at(3600, 1, 1));
}

TEST_F(ImportLoadingTest, ClosingTheWindowOrTheMainWindowCancels)
{
    at(0, 0);
    ASSERT_TRUE(at(600, 1, 1));
    TfmImportLoading::current()->close();
    EXPECT_FALSE(at(1200, 1, 2));
    at(1300, 2);

    // Escape hides the window as the close box does, so it cancels too:
    // a hidden window would leave no way to stop the read.
    at(1500, 0);
    ASSERT_TRUE(at(2100, 1, 1));
    QTest::keyClick(TfmImportLoading::current(), Qt::Key_Escape);
    EXPECT_FALSE(TfmImportLoading::current()->isVisible());
    EXPECT_FALSE(at(2700, 1, 2));
    at(2800, 2);

    // Before any window exists.
    at(4000, 0);
    TfmImportLoading::RequestCancel();
    EXPECT_TRUE(at(4100, 1, 1));
    EXPECT_FALSE(at(4600, 1, 1));
    at(4700, 2);
}

TEST_F(ImportLoadingTest, NoWindowWhereWindowsAreNotAllowedYetACancelStillStops)
{
    // As in a command-line conversion.
    platform::QtUiServices::setWindowsAllowed(false);
    at(0, 0);
    EXPECT_TRUE(at(600, 1, 1));
    EXPECT_TRUE(at(1200, 1, 2));
    EXPECT_EQ(TfmImportLoading::current(), nullptr);
    TfmImportLoading::RequestCancel();
    EXPECT_FALSE(at(1800, 1, 3));
    at(1900, 2);
}

TEST_F(ImportLoadingTest, TranslationSetsCaptionsAndTheLabelPrefix)
{
    at(0, 0);
    ASSERT_TRUE(at(600, 1, 5));
    TfmImportLoading* w = TfmImportLoading::current();
    EXPECT_EQ(w->GetTranslateSectionName(), QStringLiteral("TfmImportLoading"));
    w->Translate(14001, QStringLiteral("Lade..."));
    w->Translate(14002, QStringLiteral("Abbrechen"));
    w->Translate(14003, QStringLiteral("Geladen:"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Lade..."));
    EXPECT_EQ(w->btCancel->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(TfmImportLoading::labelPrefix(), QStringLiteral("Geladen:"));
    EXPECT_TRUE(at(1700, 1, 9));
    EXPECT_EQ(label(), QStringLiteral("Geladen:9"));
    at(1800, 2);
}

}  // namespace
}  // namespace ledgrove
