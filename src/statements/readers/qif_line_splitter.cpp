#include "statements/readers/qif_line_splitter.h"

#include "platform/text.h"

namespace ledgrove {

void SplitQIFLine(const QString& line, TagValue& tv)
{
    // Every line of a file passes here: the fields keep their storage from
    // one line to the next where nothing else holds on to them.
    platform::clearReusing(tv.Tag);
    platform::clearReusing(tv.SubTag);
    platform::clearReusing(tv.Value);
    platform::clearReusing(tv.FullValue);
    QStringView s = platform::trimView(line);
    if (s.isEmpty()) return;
    // Some exporters wrap whole lines in double quotes.
    if (s.size() > 1 && s.front() == QLatin1Char('"')) {
        s = s.mid(1);
        if (s.endsWith(QLatin1Char('"'))) s.chop(1);
    }
    const qsizetype codeLength = s.startsWith(QLatin1Char('K')) ? 2 : 1;
    platform::assignReusing(tv.Tag, s.left(codeLength));
    const QStringView full = s.size() > codeLength ? s.mid(codeLength) : QStringView();
    platform::assignReusing(tv.FullValue, full);
    tv.Value = tv.FullValue;
    // The code's one character compared as such: this runs once a line.
    const char16_t code = codeLength == 1 && !s.isEmpty() ? s.front().unicode() : u'\0';
    if (code == u'!' || code == u'M') {
        const qsizetype colon = full.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            tv.SubTag = platform::trimView(full.left(colon)).toString();
            tv.Value = platform::trimView(full.mid(colon + 1)).toString();
        }
    }
}

}  // namespace ledgrove
