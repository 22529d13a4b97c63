/*
 * Finds the overlap and the union of rectangles, and applies, chains and inverts 2D affine
 * transforms. Rectangles are worked out as edges and then turned back into origin and size. A
 * transform maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty), and both chaining and inversion
 * depend on that layout.
 */
#include "eng/math.h"

#include <algorithm>
#include <cmath>

namespace eng {

float Vec2::length() const {
    return std::sqrt(x * x + y * y);
}

Rect Rect::intersection(const Rect& o) const {
    if (!intersectsRect(o))
        return {};
    float left = std::max(minX(), o.minX());
    float bottom = std::max(minY(), o.minY());
    float right = std::min(maxX(), o.maxX());
    float top = std::min(maxY(), o.maxY());
    return {left, bottom, right - left, top - bottom};
}

Rect Rect::unionWith(const Rect& o) const {
    // A rectangle without area still counts with its position: {0, 0, 0, 0} joined with {5, 5, 1,
    // 1} gives {0, 0, 6, 6}.
    float left = std::min(minX(), o.minX());
    float bottom = std::min(minY(), o.minY());
    float right = std::max(maxX(), o.maxX());
    float top = std::max(maxY(), o.maxY());
    return {left, bottom, right - left, top - bottom};
}

Rect AffineTransform::apply(const Rect& r) const {
    // A rotation can make any corner the outermost one, so all four are mapped before the upright
    // box around them is taken.
    const Vec2 corners[4] = {apply(Vec2{r.minX(), r.minY()}), apply(Vec2{r.maxX(), r.minY()}),
                             apply(Vec2{r.minX(), r.maxY()}), apply(Vec2{r.maxX(), r.maxY()})};
    float left = corners[0].x, right = corners[0].x;
    float bottom = corners[0].y, top = corners[0].y;
    for (const Vec2& p : corners) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    return {left, bottom, right - left, top - bottom};
}

AffineTransform AffineTransform::after(const AffineTransform& first) const {
    // The order matters: if this transform doubles and `first` moves by 3, tx becomes 6; the other
    // way round it would stay 3.
    return {a * first.a + c * first.b,        b * first.a + d * first.b,
            a * first.c + c * first.d,        b * first.c + d * first.d,
            a * first.tx + c * first.ty + tx, b * first.tx + d * first.ty + ty};
}

AffineTransform AffineTransform::inverted() const {
    float det = a * d - b * c;
    // A node scaled to 0 has no inverse; mapping everything onto its origin keeps conversions
    // finite instead of spreading NaNs through the tree.
    if (det == 0.0f)
        return {0, 0, 0, 0, 0, 0};
    float inv = 1.0f / det;
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

}  // namespace eng
