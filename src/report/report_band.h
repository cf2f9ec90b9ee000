#pragma once

// A band of a prepared page: a container of views, not a view itself.

#include <memory>
#include <vector>

#include "report/report_view.h"

namespace ledgrove {

class TBand final : public TReportComponent {
public:
    QString ClassName() const override { return QStringLiteral("TBand"); }

    // Takes the view and makes this band its parent; returns it.
    template <typename V>
    V* Add(std::unique_ptr<V> view)
    {
        V* raw = view.get();
        raw->Parent = this;
        Objects.push_back(std::move(view));
        return raw;
    }

    std::vector<std::unique_ptr<TView>> Objects;
};

}  // namespace ledgrove
