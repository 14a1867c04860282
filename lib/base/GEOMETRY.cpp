#include "lib/base/GEOMETRY.h"

UI_POINT UI_PointAt(const UI_RECT& rect, int verticalPercent, int horizontalPercent) {
    return UI_POINT{rect.left + horizontalPercent * rect.Width() / 100,
                    rect.top + verticalPercent * rect.Height() / 100};
}
