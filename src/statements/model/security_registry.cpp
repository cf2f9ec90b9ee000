#include "statements/model/security_registry.h"

#include "platform/text.h"
#include "statements/model/parsed_account.h"
#include "statements/model/parsed_transaction.h"

namespace ledgrove {

namespace {

std::unique_ptr<TSecurityRegistry>& registrySlot()
{
    static std::unique_ptr<TSecurityRegistry> registry;
    return registry;
}

QString nameKey(const QString& name)
{
    return platform::trim(platform::upperText(name));
}

}  // namespace

int TSecurityRegistry::indexOf(const QString& key) const
{
    for (int i = 0; i < count(); ++i)
        if (platform::sameText(entries_[static_cast<size_t>(i)].first, key)) return i;
    return -1;
}

TSecurity* TSecurityRegistry::find(const QString& key) const
{
    const int i = indexOf(key);
    return i < 0 ? nullptr : at(i);
}

TSecurity* TSecurityRegistry::add(const QString& key)
{
    entries_.emplace_back(key, std::make_unique<TSecurity>());
    return entries_.back().second.get();
}

TSecurityRegistry& SecurityRegistry()
{
    auto& slot = registrySlot();
    if (!slot) slot = std::make_unique<TSecurityRegistry>();
    return *slot;
}

bool SecurityRegistryExists()
{
    return registrySlot() != nullptr;
}

void resetSecurityRegistry()
{
    registrySlot().reset();
}

void RegisterOFXSecurity(const QString& uniqueId, const QString& idType,
                         const QString& securityName, const QString& ticker)
{
    const QString type = idType.isEmpty() ? QStringLiteral("INTERNAL") : idType;
    const QString key = platform::upperText(type) + QLatin1Char(':') + uniqueId;
    TSecurityRegistry& reg = SecurityRegistry();
    TSecurity* sec = reg.find(key);
    if (!sec) {
        sec = reg.add(key);
        // OFX entries count from 0, QIF entries from 1: kept as files written
        // by earlier versions carry these numbers.
        sec->ID = QString::number(reg.count() - 1);
        sec->TypeID = type;
    }
    sec->Name = securityName;
    sec->Ticker = ticker;
}

void RegisterQIFSecurity(const QString& name, const QString& ticker, const QString& type)
{
    const QString key = nameKey(name);
    TSecurityRegistry& reg = SecurityRegistry();
    TSecurity* sec = reg.find(key);
    if (!sec) {
        sec = reg.add(key);
        sec->ID = QString::number(reg.count());
    }
    sec->Name = name;
    if (!ticker.isEmpty()) sec->Ticker = ticker;
    sec->TypeID = type;
}

// The populate operations write the fields directly: filling in known
// details is no sign that the record itself carried data.
void TParsedTransaction::PopulateSecurityById()
{
    // A security id lives in the rare block, so the block is there below.
    if (!SecurityRegistryExists() || SecurityID().isEmpty()) return;
    Rare& r = *rare_;
    if (const TSecurity* sec =
            SecurityRegistry().find(r.SecurityType + QLatin1Char(':') + r.SecurityID)) {
        r.SecurityName = sec->Name;
        r.Ticker = sec->Ticker;
    }
}

void TParsedTransaction::PopulateSecurityByName()
{
    // Without a name there is nothing to look up; an identifier the
    // statement gave (an OFX security id) stays.
    if (!SecurityRegistryExists() || SecurityName().isEmpty()) return;
    if (const TSecurity* sec = SecurityRegistry().find(nameKey(SecurityName()))) {
        Rare& r = *rare_;
        r.SecurityID = sec->ID;
        r.SecurityType = sec->TypeID;
        r.Ticker = sec->Ticker;
    }
}

void TParsedTransaction::RegisterSecurityByName()
{
    const QString key = nameKey(SecurityName());
    if (key.isEmpty()) return;
    TSecurityRegistry& reg = SecurityRegistry();
    TSecurity* sec = reg.find(key);
    if (!sec) {
        sec = reg.add(key);
        sec->ID = QString::number(reg.count());
        sec->TypeID = QStringLiteral("INTERNAL");
        sec->Name = SecurityName();
        sec->Ticker = Ticker();
    } else {
        SetTicker(sec->Ticker);
    }
    SetSecurityID(sec->ID);
    SetSecurityType(sec->TypeID);
}

}  // namespace ledgrove
