/*
 * Checks that switching the process-wide program language also switches the toolkit's own button
 * texts and layout direction. yesNo reads the captions of a message box's standard buttons, which
 * show whichever toolkit translation is installed at that moment. Each case switches the language
 * and compares those captions and the direction. The second test shows that a separately built
 * translator leaves the toolkit alone, and that resetTranslator or resetToolkitLanguage bring back
 * English and left-to-right.
 */
#include "framework/translation/toolkit_language.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include "framework/translation/translator.h"

namespace ledgrove {
namespace {

QStringList yesNo()
{
    // A fresh box on each call, so its button texts come from the translation installed now.
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    return {box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text()};
}

TEST(ToolkitLanguage, ButtonsAndDirectionFollowEachSwitch)
{
    const struct {
        const char* code;
        const char* yes;
        const char* no;
        Qt::LayoutDirection direction;
    } cases[] = {
        {"ru", "&Да", "&Нет", Qt::LeftToRight},
        // No toolkit translation: its English, not the previous language's;
        // the direction comes from the language itself.
        {"ur", "&Yes", "&No", Qt::RightToLeft},
        {"ar", "&نعم", "&لا", Qt::RightToLeft},
        {"pt", "&Sim", "&Não", Qt::LeftToRight},
        {"en-ca", "&Yes", "&No", Qt::LeftToRight},
        {"de", "&Ja", "&Nein", Qt::LeftToRight},
        {"default", "&Yes", "&No", Qt::LeftToRight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        followProgramLanguage(QString::fromLatin1(c.code));
        EXPECT_EQ(yesNo(), (QStringList{QString::fromUtf8(c.yes), QString::fromUtf8(c.no)}));
        EXPECT_EQ(QGuiApplication::layoutDirection(), c.direction);
    }
    // Switching to a right-to-left language first shows that the reset undoes both the texts and
    // the direction.
    followProgramLanguage(QStringLiteral("ar"));
    resetToolkitLanguage();
    EXPECT_EQ(yesNo(), (QStringList{"&Yes", "&No"}));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

TEST(ToolkitLanguage, OnlyTheProcessWideTranslatorSwitchesIt)
{
    // A translator of its own, not the one from GetTranslator, so setting "de" on it must leave
    // the toolkit in English.
    TMorvaneTranslator own(QStringLiteral("Ledgrove"));
    own.SetLanguage(QStringLiteral("de"));
    EXPECT_EQ(yesNo().first(), QStringLiteral("&Yes"));
    GetTranslator().SetLanguage(QStringLiteral("de"));
    EXPECT_EQ(yesNo().first(), QStringLiteral("&Ja"));
    resetTranslator();
    EXPECT_EQ(yesNo().first(), QStringLiteral("&Yes"));
}

}  // namespace
}  // namespace ledgrove
