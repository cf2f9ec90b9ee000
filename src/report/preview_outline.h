#pragma once

// The report's outline (bookmarks): a tree of titled items that point at a
// page and a vertical position, walked level by level like the engine's.

#include <QString>
#include <memory>
#include <vector>

namespace ledgrove {

class TPreviewOutline {
public:
    struct Item {
        QString Title;
        int Page = 0;    // 0-based prepared page
        double Top = 0;  // pixels from the page's top
        std::vector<std::unique_ptr<Item>> Children;
    };

    TPreviewOutline();
    ~TPreviewOutline();
    TPreviewOutline(const TPreviewOutline&) = delete;
    TPreviewOutline& operator=(const TPreviewOutline&) = delete;

    // Navigation of the current level.
    int Count() const;
    void GetItem(int index, QString& title, int& page, double& top) const;
    void LevelDown(int index);  // into item `index` of the current level
    void LevelUp();             // no effect at the root
    void LevelRoot();

    // Building: adds an item at the current level and returns its index.
    int AddItem(const QString& title, int page, double top);
    void Clear();
    bool IsEmpty() const { return root_.Children.empty(); }

private:
    Item root_;
    std::vector<Item*> path_;  // current level is path_.back()
};

}  // namespace ledgrove
