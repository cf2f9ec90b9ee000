/*
 * Computes a view's default painted bounds from its absolute position and size.
 */
#include "report/report_view.h"

namespace ledgrove {

QRectF TView::GetRealBounds() const
{
    return QRectF(AbsLeft(), AbsTop(), Width, Height);
}

}  // namespace ledgrove
