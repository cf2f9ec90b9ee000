#pragma once

// Linux has no registry; the values the program would read are "not present",
// but the code paths that use them stay, behind this interface.

#include <QString>
#include <memory>
#include <optional>

namespace ledgrove::platform {

class Registry {
public:
    virtual ~Registry() = default;
    // "Installer Language" of the product (a locale number as text).
    virtual std::optional<QString> installerLanguage(const QString& productKey) const = 0;
    // The registered browser open command ("\"prog\" args ...").
    virtual std::optional<QString> browserCommand() const = 0;
};

const Registry& registry();
// Returns the previous one; a null pointer installs the empty system one again.
std::unique_ptr<Registry> setRegistry(std::unique_ptr<Registry> r);

// Answers from fields (tests).
class FakeRegistry : public Registry {
public:
    std::optional<QString> installerLanguage(const QString&) const override { return installer; }
    std::optional<QString> browserCommand() const override { return browser; }
    std::optional<QString> installer;
    std::optional<QString> browser;
};

}  // namespace ledgrove::platform
