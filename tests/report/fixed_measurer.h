#pragma once

// A text measurer with the same advance for every UTF-16 unit, so layout
// tests can state positions exactly: 750/1000 em a character and lines one
// em high (10 pixels a character at 10 points, 8 at 8 points).

#include "report/draw_text.h"

namespace ledgrove::test {

class FixedMeasurer : public TextMeasurer {
public:
    double Advance(const TReportFont&, const QString& text) override
    {
        return 750.0 * double(text.size());
    }
    double Height(const TReportFont&) override { return 1000; }
};

}  // namespace ledgrove::test
