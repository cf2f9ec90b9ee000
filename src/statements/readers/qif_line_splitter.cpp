#include "statements/readers/qif_line_splitter.h"

#include "platform/text.h"

namespace ledgrove {

void SplitQIFLine(const QString& line, TagValue& tv)
{
    tv.Tag.clear();
    tv.SubTag.clear();
    tv.Value.clear();
    tv.FullValue.clear();
    QString s = platform::trim(line);
    if (s.isEmpty()) return;
    // Some exporters wrap whole lines in double quotes.
    if (s.size() > 1 && s.front() == QLatin1Char('"')) {
        s.remove(0, 1);
        if (s.endsWith(QLatin1Char('"'))) s.chop(1);
    }
    if (s.startsWith(QLatin1Char('K'))) {
        tv.Tag = s.left(2);
        tv.FullValue = s.mid(2);
    } else {
        tv.Tag = s.left(1);
        tv.FullValue = s.mid(1);
    }
    tv.Value = tv.FullValue;
    if (tv.Tag == QLatin1String("!") || tv.Tag == QLatin1String("M")) {
        const qsizetype colon = tv.Value.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            tv.SubTag = platform::trim(tv.FullValue.left(colon));
            tv.Value = platform::trim(tv.FullValue.mid(colon + 1));
        }
    }
}

}  // namespace ledgrove
