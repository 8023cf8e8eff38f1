// Angles of a triangle for the quality tests of the meshers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvelo {

// `TriangleAngleCosines`: the cosines of the angles at the corners
// (x1, y1), (x2, y2), (x3, y3), and in longest the corner (1..3) opposite the
// longest side (the lower corner among equal sides). Side lengths are
// rounded to Single. A triangle with a side of length 0 counts as having an
// angle of 0 degrees opposite that side and 90 at the other two corners, and
// makes the notice "An element has a side of length zero." appear, once per
// operation (a plain OK box without icon or title).
void TriangleAngleCosines(float x1, float x2, float x3, float y1, float y2, float y3, double& cos1,
                          double& cos2, double& cos3, std::int16_t& longest);
// TriangleAngleCosines without the notice; true when the product of the
// side lengths rounds to 0 (a side of length zero, or sides too short).
bool TriangleAngleCosinesQuiet(float x1, float x2, float x3, float y1, float y2, float y3, double& cos1,
                               double& cos2, double& cos3, std::int16_t& longest);

namespace detail {

// A side length as the angle tests take it: in double precision, rounded to
// Single.
inline float SideLength(float xa, float ya, float xb, float yb) {
    const double dx = static_cast<double>(xb) - xa;
    const double dy = static_cast<double>(yb) - ya;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

// The cosines of TriangleAngleCosines from the corners and the three side
// lengths (none of them 0).
inline void AngleCosines(double x1, double x2, double x3, double y1, double y2, double y3, float l23, float l31,
                         float l12, double& cos1, double& cos2, double& cos3) {
    cos1 = ((x2 - x1) * (x3 - x1) + (y2 - y1) * (y3 - y1)) / (static_cast<double>(l31) * l12);
    cos2 = ((x1 - x2) * (x3 - x2) + (y1 - y2) * (y3 - y2)) / (static_cast<double>(l12) * l23);
    cos3 = ((x1 - x3) * (x2 - x3) + (y1 - y3) * (y2 - y3)) / (static_cast<double>(l31) * l23);
}

}  // namespace detail

namespace detail {

// HasAngleCosineAbove by the cosines themselves (out of line).
bool AngleCosineAboveByLengths(float x1, float x2, float x3, float y1, float y2, float y3, double cosT);

}  // namespace detail

// Whether a cosine TriangleAngleCosines gives for the triangle exceeds cosT
// (an angle below the angle of cosT), with its notice for a side of length
// 0. Inline, for the tests made of every element a refinement looks at.
//
// The answer is that of the cosines, bit for bit, but mostly found without
// their roots and divisions. A cosine is the dot product d at a corner over
// the product of the two side lengths there, each rounded to Single: within
// a relative 2^-23 (and a few double roundings) of sqrt(sa sb), with sa, sb
// the squared lengths in double, so the cosine squared is within a relative
// 3e-7 of d^2 s / S, with s the squared length of the side opposite and S
// the product of the three. For 0 < cosT < 1 and squared lengths between
// 1e-24 and 1e24 (no side of length 0, whose notice the cosines give), the
// largest d |d| s against cosT^2 S decides outside a margin of 4e-6; an
// angle within that margin of theta (some 0.0002 degrees) takes the cosines.
inline bool HasAngleCosineAbove(float x1, float x2, float x3, float y1, float y2, float y3, double cosT) {
    if (cosT > 0.0 && cosT < 1.0) {
        const double ux = static_cast<double>(x2) - x1, uy = static_cast<double>(y2) - y1;  // 1 to 2
        const double vx = static_cast<double>(x3) - x2, vy = static_cast<double>(y3) - y2;  // 2 to 3
        const double wx = static_cast<double>(x1) - x3, wy = static_cast<double>(y1) - y3;  // 3 to 1
        const double s12 = ux * ux + uy * uy, s23 = vx * vx + vy * vy, s31 = wx * wx + wy * wy;
        const double d1 = -(ux * wx + uy * wy), d2 = -(vx * ux + vy * uy), d3 = -(wx * vx + wy * vy);
        const double least = std::min(std::min(s12, s23), s31), most = std::max(std::max(s12, s23), s31);
        if (least >= 1e-24 && most <= 1e24) {
            const double q = std::max(std::max(d1 * std::fabs(d1) * s23, d2 * std::fabs(d2) * s31), d3 * std::fabs(d3) * s12);
            const double limit = cosT * cosT * (s12 * s23 * s31);
            if (q > limit * (1.0 + 4e-6)) return true;
            if (q < limit * (1.0 - 4e-6)) return false;
        }
    }
    return detail::AngleCosineAboveByLengths(x1, x2, x3, y1, y2, y3, cosT);
}

// `SmallAngleLongestSide`: for a triangle of the mesher net with an angle
// below MinAngle, the corner (1..3) opposite its longest side, with the
// cosine of its smallest angle in smallestCos; 0 otherwise (smallestCos is
// then left alone).
std::int16_t SmallAngleLongestSide(std::int16_t element, double& smallestCos);

// Lets the zero-length-side notice appear again (every operation that may
// call TriangleAngleCosines starts with this; a new wait window starts a
// new operation too).
void ResetZeroSideNotice();

}  // namespace orvelo
