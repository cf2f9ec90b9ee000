#pragma once

// Base of everything a prepared page holds: pages, bands and views.
// Positions are 96-per-inch pixels relative to the parent; AbsLeft/AbsTop
// add up the parents, so once a page is placed at its margins they measure
// from the paper's top-left corner.

#include <QString>

namespace ledgrove {

class TReportComponent {
public:
    TReportComponent() = default;
    virtual ~TReportComponent() = default;
    TReportComponent(const TReportComponent&) = delete;
    TReportComponent& operator=(const TReportComponent&) = delete;

    // Engine class name; the PDF writer compares it for special cases.
    virtual QString ClassName() const = 0;

    double AbsLeft() const { return Parent ? Parent->AbsLeft() + Left : Left; }
    double AbsTop() const { return Parent ? Parent->AbsTop() + Top : Top; }

    QString Name;
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    bool Visible = true;                 // invisible objects are not exported
    TReportComponent* Parent = nullptr;  // not owned
};

}  // namespace ledgrove
