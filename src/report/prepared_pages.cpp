/*
 * Serves pages either from the kept Pages vector or, after SetSource, from the source: Page keeps
 * made pages in held_, most recently asked for first, moving a hit to the front and dropping the
 * back beyond kHeldPages, while Count and PageSize ask the source without making pages.
 */
#include "report/prepared_pages.h"

namespace ledgrove {

TPreparedPage* TPreparedPages::AddPage(std::unique_ptr<TPreparedPage> page)
{
    Pages.push_back(std::move(page));
    return Pages.back().get();
}

int TPreparedPages::Count() const
{
    return source_ ? source_->Count() : int(Pages.size());
}

TPreparedPage* TPreparedPages::Page(int index) const
{
    if (index < 0 || index >= Count()) return nullptr;
    if (!source_) return Pages[size_t(index)].get();
    for (auto it = held_.begin(); it != held_.end(); ++it) {
        if (it->first != index) continue;
        if (it != held_.begin()) {
            auto entry = std::move(*it);
            held_.erase(it);
            held_.push_front(std::move(entry));
        }
        return held_.front().second.get();
    }
    std::unique_ptr<TPreparedPage> page = source_->MakePage(index);
    // A page the source fails to make is not held, and null is returned.
    if (!page) return nullptr;
    held_.emplace_front(index, std::move(page));
    // Asking for a thirteenth distinct page destroys the least recently asked-for one, so its
    // earlier pointer stops being valid.
    if (int(held_.size()) > kHeldPages) held_.pop_back();
    return held_.front().second.get();
}

QSizeF TPreparedPages::PageSize(int index) const
{
    if (index < 0 || index >= Count()) return QSizeF();
    if (source_) return source_->PageSize(index);
    const TPreparedPage& page = *Pages[size_t(index)];
    return QSizeF(page.Width, page.Height);
}

void TPreparedPages::SetSource(std::unique_ptr<TPageSource> source)
{
    // Anchors and Outline stay; only Clear drops them.
    Pages.clear();
    held_.clear();
    source_ = std::move(source);
}

void TPreparedPages::Release()
{
    held_.clear();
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
    held_.clear();
    source_.reset();
    Anchors.clear();
    Outline.Clear();
}

}  // namespace ledgrove
