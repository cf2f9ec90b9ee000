#pragma once

// The translation editor's module texts: process-wide, replaced by the
// editor's translation (section "TfmSelfTranslate"), cleared at program end.

#include <QString>

namespace ledgrove {

struct SelfTranslateTexts {
    QString SaveFailedText;        // 32011
    QString SaveDialogTitleText;   // not translated
    QString ReceivedResponseText;  // 32012
    QString SendFailedText;        // 32013
    QString SendOfferText;         // 32014
    QString NoTargetText;          // not translated
};

SelfTranslateTexts& selfTranslateTexts();
// Back to the built-in English texts (program end, tests).
void resetSelfTranslateTexts();

// Where users may mail a language file that could not be sent; derived from
// the maker's web host of the build ("www." dropped).
QString supportEmailAddress();

}  // namespace ledgrove
