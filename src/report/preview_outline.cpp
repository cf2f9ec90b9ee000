/*
 * Keeps the outline as a tree under a hidden root item, plus a stack of pointers from the root
 * down to the level being read or built. Count, GetItem and AddItem all act on the level at the
 * top of the stack; LevelDown pushes a child of that level, and LevelUp and LevelRoot pop back
 * towards the root. Parents own their children through unique pointers, so the stack only borrows
 * items, and Clear frees them all and resets the stack to the root.
 */
#include "report/preview_outline.h"

#include "platform/error.h"

namespace ledgrove {

TPreviewOutline::TPreviewOutline()
{
    // The stack always holds at least the root: LevelUp keeps one entry, and LevelRoot and Clear
    // leave exactly one. So path_.back() is valid in every method.
    path_.push_back(&root_);
}

TPreviewOutline::~TPreviewOutline()
{
    Clear();
}

int TPreviewOutline::Count() const
{
    return int(path_.back()->Children.size());
}

void TPreviewOutline::GetItem(int index, QString& title, int& page, double& top) const
{
    const auto& children = path_.back()->Children;
    if (index < 0 || size_t(index) >= children.size())
        throw Error(QStringLiteral("Outline item %1 does not exist").arg(index));
    const Item& item = *children[size_t(index)];
    title = item.Title;
    page = item.Page;
    top = item.Top;
}

void TPreviewOutline::LevelDown(int index)
{
    auto& children = path_.back()->Children;
    if (index < 0 || size_t(index) >= children.size())
        throw Error(QStringLiteral("Outline item %1 does not exist").arg(index));
    // The pointer stays valid when this level later grows, because the vector holds unique
    // pointers and the item itself never moves.
    path_.push_back(children[size_t(index)].get());
}

void TPreviewOutline::LevelUp()
{
    if (path_.size() > 1) path_.pop_back();
}

void TPreviewOutline::LevelRoot()
{
    path_.resize(1);
}

int TPreviewOutline::AddItem(const QString& title, int page, double top)
{
    auto item = std::make_unique<Item>();
    item->Title = title;
    item->Page = page;
    item->Top = top;
    auto& children = path_.back()->Children;
    children.push_back(std::move(item));
    return int(children.size()) - 1;
}

void TPreviewOutline::Clear()
{
    // Flatten before freeing so a deep tree never recurses in destructors.
    std::vector<std::unique_ptr<Item>> pending;
    for (auto& c : root_.Children) pending.push_back(std::move(c));
    root_.Children.clear();
    while (!pending.empty()) {
        std::unique_ptr<Item> item = std::move(pending.back());
        pending.pop_back();
        for (auto& c : item->Children) pending.push_back(std::move(c));
        item->Children.clear();
    }
    path_.assign(1, &root_);
}

}  // namespace ledgrove
