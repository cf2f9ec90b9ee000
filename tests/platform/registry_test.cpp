/*
 * Checks the process-wide registry accessor. On Linux the system registry answers nothing, and
 * setRegistry installs a FakeRegistry and hands back the registry it replaced. Passing nullptr to
 * setRegistry brings the system registry back.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace ledgrove::platform {
namespace {

TEST(Registry, NothingIsPresentOnLinux)
{
    EXPECT_EQ(registry().installerLanguage(QStringLiteral("Ledgrove")), std::nullopt);
    EXPECT_EQ(registry().browserCommand(), std::nullopt);
}

TEST(Registry, FakeReplacesAndRestores)
{
    auto fake = std::make_unique<FakeRegistry>();
    fake->installer = QStringLiteral("1031");
    fake->browser = QStringLiteral("\"/usr/bin/browser\" --new %1");
    // The registry handed back here is reinstalled further down, after which lookups answer
    // nothing again.
    auto previous = setRegistry(std::move(fake));
    EXPECT_EQ(registry().installerLanguage(QStringLiteral("Ledgrove")), QStringLiteral("1031"));
    EXPECT_EQ(registry().browserCommand(), QStringLiteral("\"/usr/bin/browser\" --new %1"));
    setRegistry(std::move(previous));
    EXPECT_EQ(registry().browserCommand(), std::nullopt);
    // Installing nothing brings back the system's (empty) registry.
    setRegistry(std::make_unique<FakeRegistry>());
    setRegistry(nullptr);
    EXPECT_EQ(registry().browserCommand(), std::nullopt);
}

}  // namespace
}  // namespace ledgrove::platform
