#pragma once

// The prepared report: its pages, named anchors and outline. The pages are
// either all kept, or made again on demand by a page source, of which only
// the few most recently asked for are held.

#include <QSizeF>
#include <QString>
#include <deque>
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

// Makes the pages of a report that are not kept.
class TPageSource {
public:
    virtual ~TPageSource() = default;
    virtual int Count() const = 0;
    virtual QSizeF PageSize(int index) const = 0;  // the paper in pixels
    virtual std::unique_ptr<TPreparedPage> MakePage(int index) = 0;
};

class TPreparedPages {
public:
    // How many pages made on demand are held at most.
    static constexpr int kHeldPages = 12;

    TPreparedPage* AddPage(std::unique_ptr<TPreparedPage> page);
    int Count() const;
    // Null when out of range. A page made on demand stays valid until
    // kHeldPages other pages have been asked for, or Release().
    TPreparedPage* Page(int index) const;
    // The paper of a page in pixels, without making it.
    QSizeF PageSize(int index) const;

    // From now on the pages come from `source`; kept pages are dropped.
    void SetSource(std::unique_ptr<TPageSource> source);
    // Pages made on demand that are held now.
    int HeldPages() const { return int(held_.size()); }
    // Drops the pages made on demand that are held; the source stays.
    void Release();

    void AddAnchor(const QString& name, int page, double top);
    // The first anchor of that name, or null.
    const TAnchor* FindAnchor(const QString& name) const;

    void Clear();

    std::vector<std::unique_ptr<TPreparedPage>> Pages;
    std::vector<TAnchor> Anchors;
    TPreviewOutline Outline;

private:
    std::unique_ptr<TPageSource> source_;
    // Most recently asked for first.
    mutable std::deque<std::pair<int, std::unique_ptr<TPreparedPage>>> held_;
};

}  // namespace ledgrove
