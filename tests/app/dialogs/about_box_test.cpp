#include "app/dialogs/about_box.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/main/main_icon.h"
#include "app/main/web_addresses.h"
#include "platform/clock.h"
#include "platform/ui_services.h"
#include "support/test_env.h"

namespace ledgrove {
namespace {

class AboutBoxTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so pinned installs the clock before this body sets
    // the date. Every test therefore sees 2026 as the current year.
    AboutBoxTest() { clock.current = platform::encodeDate(2026, 12, 12); }

    platform::FakeClock clock;
    platform::ScopedClock pinned{clock};
    platform::ScopedRecordingUi ui;
};

TEST_F(AboutBoxTest, YearLineRunsFromTheFirstYearToThisYear)
{
    // 2008 gives a range to 2026, and 2026 gives a single year. 2030, which is later than the
    // clock, gives just 2030 and never "2030-2026".
    const struct {
        int firstYear;
        const char* expected;
    } cases[] = {
        {2008, "Copyright \u00A9 2008-2026 Vorlith"},
        {2026, "Copyright \u00A9 2026 Vorlith"},
        {2030, "Copyright \u00A9 2030 Vorlith"},  // a clock set back gives no reversed span
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstYear);
        EXPECT_EQ(TfmAbout::GetCopyright(c.firstYear), QString::fromUtf8(c.expected));
    }
}

TEST_F(AboutBoxTest, ShowFormFillsTheTextsAndTheLinksOpenTheirAddresses)
{
    QString name, version, link, linkHint, maker, year, title, ok;
    // SetShowRunner returns the runner it replaces. The lambda copies the texts into locals that
    // are checked after ShowForm returns.
    const auto previous = TfmAbout::SetShowRunner([&](TfmAbout& box) {
        title = box.windowTitle();
        name = box.laProductName->text();
        version = box.laVersion->text();
        link = box.www->text();
        linkHint = box.www->toolTip();
        maker = box.laVorlithURL->text();
        year = box.laCopyright->text();
        ok = box.OKButton->text();
        EXPECT_TRUE(box.OKButton->isDefault());

        // The product link opens its hint with the version, not its caption.
        QTest::mouseClick(box.www, Qt::LeftButton);
        QTest::mouseClick(box.laVorlithURL, Qt::LeftButton);
        QTest::mouseClick(box.laCopyright, Qt::LeftButton);
        // Only a left click counts.
        QTest::mouseClick(box.www, Qt::RightButton);
    });
    TfmAbout::ShowForm(QStringLiteral("Ledgrove"), QStringLiteral("1.2.3-beta"),
                       QStringLiteral("https://example.test/ledgrove/"), 2008);
    // Restores the previous runner so that later tests get it back.
    TfmAbout::SetShowRunner(previous);

    EXPECT_EQ(title, QStringLiteral("About"));
    EXPECT_EQ(name, QStringLiteral("Ledgrove"));
    EXPECT_EQ(version, QStringLiteral("Version 1.2.3-beta"));
    EXPECT_EQ(link, QStringLiteral("https://example.test/ledgrove/"));
    EXPECT_EQ(linkHint, QStringLiteral("https://example.test/ledgrove/?version=1.2.3-beta"));
    EXPECT_EQ(maker, makerHomePageUrl());
    EXPECT_EQ(year, QString::fromUtf8("Copyright \u00A9 2008-2026 Vorlith"));
    EXPECT_EQ(ok, QStringLiteral("OK"));
    EXPECT_EQ(ui->openedUrls,
              (QStringList{QStringLiteral("https://example.test/ledgrove/?version=1.2.3-beta"),
                           makerHomePageUrl(), makerHomePageUrl()}));
}

// The program's icon at 48 pixels, in a box with a fixed border that still
// holds a long address.
TEST_F(AboutBoxTest, ShowsTheProgramIconInABoxOfFixedSize)
{
    // A short address and one long enough to widen the box. Width must grow so the www label is
    // not cut, while the minimum and maximum size stay equal.
    for (const QString& url : {QStringLiteral("https://example.test/ledgrove/"),
                               QStringLiteral("https://example.test/a/rather/long/address/"
                                              "to/the/home/page/of/the/product/")}) {
        SCOPED_TRACE(url.toStdString());
        TfmAbout box;
        box.fill(QStringLiteral("Ledgrove"), QStringLiteral("3.0.0.2"), url, 2008);
        box.show();
        // Lets the show and layout events run before the pixmap and widths are measured.
        QCoreApplication::processEvents();
        const QPixmap shown = box.Image1->pixmap();
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.size(), QSize(48, 48));
        EXPECT_EQ(shown.toImage(), MainIcon().pixmap(48, 48).toImage());
        EXPECT_EQ(box.minimumSize(), box.maximumSize());
        EXPECT_FALSE(box.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_GE(box.width(), 334);
        EXPECT_GE(box.www->width(), box.www->sizeHint().width()) << "the address is cut";
        // Only the short 30-character address gets a screenshot, saved under the screenshots
        // artifact folder.
        if (box.www->text().size() < 40) {
            const QString path =
                test::artifactDir(QStringLiteral("screenshots")) + QStringLiteral("/about_box.png");
            EXPECT_TRUE(box.grab().save(path)) << path.toStdString();
        }
    }
}

TEST_F(AboutBoxTest, LinksAreUnderlinedOnlyWhileTheMouseIsOverThem)
{
    TfmAbout box;
    for (QLabel* label : {box.www, box.laVorlithURL}) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_FALSE(label->font().underline());
        // Sends Enter and Leave directly to each label, so no real mouse pointer is needed to test
        // the underline.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(label, &enter);
        EXPECT_TRUE(label->font().underline());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(label, &leave);
        EXPECT_FALSE(label->font().underline());
    }
}

TEST_F(AboutBoxTest, TextsThatLookLikeMarkupStayPlain)
{
    TfmAbout box;
    box.fill(QStringLiteral("<b>Ledgrove</b>"), QStringLiteral("1"),
             QStringLiteral("https://example.test/<i>"), 2008);
    for (QLabel* label :
         {box.laProductName, box.laVersion, box.www, box.laVorlithURL, box.laCopyright}) {
        SCOPED_TRACE(label->objectName().toStdString());
        // With Qt::PlainText, the tags in the name and address show as written instead of being
        // rendered.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
}

}  // namespace
}  // namespace ledgrove
