/*
 * Keeps one process-wide Registry, created on first use as an empty one that reports nothing
 * present; setRegistry puts another in place and hands back the one it displaced.
 */
#include "platform/registry.h"

namespace ledgrove::platform {

namespace {

// Linux has no registry: nothing is ever present.
class NoRegistry : public Registry {
public:
    std::optional<QString> installerLanguage(const QString&) const override { return std::nullopt; }
    std::optional<QString> browserCommand() const override { return std::nullopt; }
};

std::unique_ptr<Registry>& current()
{
    static std::unique_ptr<Registry> r;
    return r;
}

}  // namespace

const Registry& registry()
{
    auto& r = current();
    if (!r) r = std::make_unique<NoRegistry>();
    return *r;
}

std::unique_ptr<Registry> setRegistry(std::unique_ptr<Registry> r)
{
    // Creating the default first means the returned previous one is never null.
    registry();
    std::unique_ptr<Registry> previous = std::move(current());
    current() = r ? std::move(r) : std::make_unique<NoRegistry>();
    return previous;
}

}  // namespace ledgrove::platform
