#pragma once

// A window whose user-interface texts come from the language files.

#include <QString>
#include <cstdint>
#include <memory>

namespace ledgrove {

class ITranslatable {
public:
    virtual ~ITranslatable() = default;

    // Sets the text the form keeps under `iKey`; unknown ids are ignored.
    virtual void Translate(std::uint16_t iKey, const QString& value) = 0;
    // The form's section in a language file: its class name ("TfmMain").
    virtual QString GetTranslateSectionName() const = 0;
    // Once after the last Translate of a pass, also when the pass had no line.
    virtual void PostTranslate() = 0;

    // Expires when the form is destroyed, so that the translator never calls
    // a form that vanished without unregistering.
    std::weak_ptr<const void> lifetimeToken() const { return token_; }

protected:
    ITranslatable() = default;
    // A copy is a different form: it gets its own token.
    ITranslatable(const ITranslatable&) {}
    ITranslatable& operator=(const ITranslatable&) { return *this; }

private:
    std::shared_ptr<const void> token_ = std::make_shared<char>(0);
};

}  // namespace ledgrove
