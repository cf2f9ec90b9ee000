#pragma once

// The prepared report: its pages, named anchors and outline.

#include <QString>
#include <memory>
#include <vector>

#include "report/prepared_page.h"
#include "report/preview_outline.h"

namespace ledgrove {

struct TAnchor {
    QString Name;
    int Page = 0;    // 0-based prepared page
    double Top = 0;  // pixels from the page's top
};

class TPreparedPages {
public:
    TPreparedPage* AddPage(std::unique_ptr<TPreparedPage> page);
    int Count() const { return int(Pages.size()); }
    TPreparedPage* Page(int index) const;  // null when out of range

    void AddAnchor(const QString& name, int page, double top);
    // The first anchor of that name, or null.
    const TAnchor* FindAnchor(const QString& name) const;

    void Clear();

    std::vector<std::unique_ptr<TPreparedPage>> Pages;
    std::vector<TAnchor> Anchors;
    TPreviewOutline Outline;
};

}  // namespace ledgrove
