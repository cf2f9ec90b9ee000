#pragma once

// The process-wide registry of securities read from statement files.

#include <QList>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace ledgrove {

class TSecurity {
public:
    QString ID;      // the registry's own number, as decimal text
    QString TypeID;  // identifier type, e.g. the OFX unique-identifier type
    QString Name;
    QString Ticker;
};

// Unsorted (key, security) pairs in the order added; owns its securities.
// Lookups find the first entry whose key matches ignoring letter case.
class TSecurityRegistry {
public:
    int count() const { return static_cast<int>(entries_.size()); }
    const QString& keyAt(int i) const { return entries_.at(i).first; }
    TSecurity* at(int i) const { return entries_.at(i).second.get(); }
    int indexOf(const QString& key) const;  // -1 when absent
    TSecurity* find(const QString& key) const;
    // Appends a blank security under `key` and returns it.
    TSecurity* add(const QString& key);

private:
    std::vector<std::pair<QString, std::unique_ptr<TSecurity>>> entries_;
};

// The registry, created empty on first call.
TSecurityRegistry& SecurityRegistry();
// Whether the registry has been created (lookups find nothing before).
bool SecurityRegistryExists();
// Frees the registry and its securities; the next use starts a new one.
void resetSecurityRegistry();

void RegisterOFXSecurity(const QString& uniqueId, const QString& idType,
                         const QString& securityName, const QString& ticker);
void RegisterQIFSecurity(const QString& name, const QString& ticker, const QString& type);

}  // namespace ledgrove
