/*
 * Installs fakes for the platform locale and registry services before each test and restores the
 * previous ones afterwards, with a fresh translator on each side. The fixture keeps raw pointers
 * to the fakes so a test can change the user locale or the installer answer, while the platform
 * owns the objects. RecordingForm turns each translator callback into one log line, so a test can
 * compare what the forms received, and in what order, as a single string list.
 */
#pragma once

// Test doubles for the translator: a locale service answering from a table,
// a form that records what it is fed, and a fixture that installs both fakes
// and a fresh translator.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "framework/translation/translator.h"
#include "platform/locale_service.h"
#include "platform/registry.h"

namespace ledgrove::test {

class FakeLocaleService : public platform::LocaleService {
public:
    QStringList supportedLocales() const override { return locales; }
    QString userDefaultLocale() const override { return userDefault; }
    QString isoLanguageName(const QString& locale) const override
    {
        // Language and country are the parts before and after the first underscore: "de_AT" gives
        // "de" and "AT", while "de" gives an empty country.
        return locale.section(QLatin1Char('_'), 0, 0).toLower();
    }
    QString isoCountryName(const QString& locale) const override
    {
        return locale.section(QLatin1Char('_'), 1, 1).toUpper();
    }
    QString nativeLanguageName(const QString& locale) const override
    {
        // A locale missing from the map yields an empty name, which lets tests show what the
        // translator falls back to.
        return nativeLanguages.value(locale);
    }
    QString nativeCountryName(const QString& locale) const override
    {
        return nativeCountries.value(locale);
    }

    QStringList locales;
    QString userDefault = QStringLiteral("en_US");
    QMap<QString, QString> nativeLanguages;
    QMap<QString, QString> nativeCountries;
};

// Appends every call to a shared log as "Section:id=text" or "Section:post".
class RecordingForm : public ITranslatable {
public:
    // The log is only pointed to, not owned, so it has to outlive the form.
    RecordingForm(QString section, QStringList* log) : section_(std::move(section)), log_(log) {}
    void Translate(std::uint16_t iKey, const QString& value) override
    {
        log_->append(QStringLiteral("%1:%2=%3").arg(section_).arg(iKey).arg(value));
    }
    QString GetTranslateSectionName() const override { return section_; }
    void PostTranslate() override
    {
        log_->append(section_ + QStringLiteral(":post"));
        // Runs after the ":post" line is logged, so any entries the hook causes follow that line.
        if (onPost) onPost();
    }
    std::function<void()> onPost;

private:
    QString section_;
    QStringList* log_;
};

class TranslatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto locale = std::make_unique<FakeLocaleService>();
        locales = locale.get();
        // The setter hands back the old service, which is kept for TearDown; after the move, only
        // the raw pointer in locales reaches the fake.
        oldLocale = platform::setLocaleService(std::move(locale));
        auto reg = std::make_unique<platform::FakeRegistry>();
        registry = reg.get();
        oldRegistry = platform::setRegistry(std::move(reg));
        // Resetting after the fakes are in place makes the new translator use them rather than the
        // real services.
        resetTranslator();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        // The translator is dropped before the fakes are swapped out, so none of it runs against a
        // restored service.
        resetTranslator();
        platform::setRegistry(std::move(oldRegistry));
        platform::setLocaleService(std::move(oldLocale));
    }

    // A folder under the scratch folder, with the trailing "/" of a search folder.
    QString folder(const QString& name) const
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        // mkpath also succeeds when the folder already exists, so the same name can be asked for
        // twice.
        QDir().mkpath(path);
        return path + QLatin1Char('/');
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QTemporaryDir dir;
    FakeLocaleService* locales = nullptr;
    platform::FakeRegistry* registry = nullptr;
    std::unique_ptr<platform::LocaleService> oldLocale;
    std::unique_ptr<platform::Registry> oldRegistry;
};

}  // namespace ledgrove::test
