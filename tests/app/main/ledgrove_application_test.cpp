/*
 * Checks LedgroveApplication::runGuarded. A handler that throws, whether the program's Error or a
 * standard exception, makes it return false and show one error box with the exception's text under
 * the product caption. A handler that returns true makes it return true with no box.
 */
#include "app/main/ledgrove_application.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "platform/error.h"
#include "platform/ui_services.h"

namespace ledgrove {
namespace {

TEST(LedgroveApplication, AnEscapedExceptionIsShownInAnErrorBoxWithTheProductCaption)
{
    const struct {
        const char* what;
        std::function<bool()> handler;
        const char* text;
    } cases[] = {
        {"program error", []() -> bool { throw Error(QStringLiteral("Bad statement")); },
         "Bad statement"},
        {"library error", []() -> bool { throw std::runtime_error("out of range"); },
         "out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ScopedRecordingUi ui;
        EXPECT_FALSE(LedgroveApplication::runGuarded(c.handler));
        ASSERT_EQ(ui->messages.size(), 1u);
        EXPECT_EQ(ui->messages[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(ui->messages[0].caption, QStringLiteral("Ledgrove"));
        EXPECT_EQ(ui->messages[0].style, platform::MbErrorOk);
    }
    // A fresh recorder, so the boxes from the loop's cases are not counted here.
    platform::ScopedRecordingUi ui;
    EXPECT_TRUE(LedgroveApplication::runGuarded([] { return true; }));
    EXPECT_TRUE(ui->messages.empty());
}

}  // namespace
}  // namespace ledgrove
