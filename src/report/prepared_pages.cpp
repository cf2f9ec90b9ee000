#include "report/prepared_pages.h"

namespace ledgrove {

TPreparedPage* TPreparedPages::AddPage(std::unique_ptr<TPreparedPage> page)
{
    Pages.push_back(std::move(page));
    return Pages.back().get();
}

TPreparedPage* TPreparedPages::Page(int index) const
{
    if (index < 0 || size_t(index) >= Pages.size()) return nullptr;
    return Pages[size_t(index)].get();
}

void TPreparedPages::AddAnchor(const QString& name, int page, double top)
{
    Anchors.push_back(TAnchor{name, page, top});
}

const TAnchor* TPreparedPages::FindAnchor(const QString& name) const
{
    for (const TAnchor& a : Anchors)
        if (a.Name == name) return &a;
    return nullptr;
}

void TPreparedPages::Clear()
{
    Pages.clear();
    Anchors.clear();
    Outline.Clear();
}

}  // namespace ledgrove
