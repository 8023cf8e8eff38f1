#include "orvelo/delaunay/predicates.h"

#include <cmath>
#include <cstddef>

namespace orvelo::predicates {

namespace {

// Exact arithmetic in floating-point expansions: a value is held as a sum of
// doubles whose magnitudes do not overlap, smallest first. Sums and products
// of doubles are split into their rounded result and the exact error, so
// nothing is lost. The expansions live in arrays on the stack, each as long
// as the most parts it can take, so an exact evaluation allocates nothing.

// x + y = a + b exactly, x the rounded sum.
inline void twoSum(double a, double b, double& x, double& y) {
    x = a + b;
    const double bVirtual = x - a;
    const double aVirtual = x - bVirtual;
    y = (a - aVirtual) + (b - bVirtual);
}

// x + y = a * b exactly, x the rounded product.
inline void twoProduct(double a, double b, double& x, double& y) {
    x = a * b;
    y = std::fma(a, b, -x);
}

// Adds one double to the expansion of n parts in e (room for n + 1; the
// result stays non-overlapping and ordered by magnitude) and returns its
// part count; zero parts are dropped. The k-th part kept is written where
// the k-th or a later part was read.
inline int grow(double* e, int n, double b) {
    double q = b;
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        double error = 0.0;
        twoSum(q, e[i], sum, error);
        if (error != 0.0) e[kept++] = error;
        q = sum;
    }
    if (q != 0.0) e[kept++] = q;
    return kept;
}

// The exact difference a - b into e (room for 2); its part count.
inline int difference(double a, double b, double* e) {
    double x = 0.0;
    double y = 0.0;
    twoSum(a, -b, x, y);
    int n = 0;
    if (y != 0.0) n = grow(e, n, y);
    if (x != 0.0) n = grow(e, n, x);
    return n;
}

// Adds the exact product of the expansions f (nf parts) and g (ng parts),
// times sign (1 or -1), to the expansion of n parts in h (room for
// n + 2 nf ng + 1); its new part count.
inline int addProduct(double* h, int n, const double* f, int nf, const double* g, int ng, double sign) {
    for (int i = 0; i < nf; ++i) {
        const double a = sign * f[i];
        for (int j = 0; j < ng; ++j) {
            double x = 0.0;
            double y = 0.0;
            twoProduct(a, g[j], x, y);
            if (y != 0.0) n = grow(h, n, y);
            if (x != 0.0) n = grow(h, n, x);
        }
    }
    return n;
}

// The sign of an expansion is the sign of its largest part, the last one.
inline double signOf(const double* e, int n) {
    if (n == 0) return 0.0;
    return e[n - 1] > 0.0 ? 1.0 : -1.0;
}

double orientExact(double ax, double ay, double bx, double by, double cx, double cy) {
    double acx[2], acy[2], bcx[2], bcy[2];
    const int nacx = difference(ax, cx, acx), nacy = difference(ay, cy, acy);
    const int nbcx = difference(bx, cx, bcx), nbcy = difference(by, cy, bcy);
    double det[2 * 2 * 2 * 2 + 1];
    int n = addProduct(det, 0, acx, nacx, bcy, nbcy, 1.0);
    n = addProduct(det, n, acy, nacy, bcx, nbcx, -1.0);
    return signOf(det, n);
}

double inCircleExact(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                     double dy) {
    double adx[2], ady[2], bdx[2], bdy[2], cdx[2], cdy[2];
    const int nadx = difference(ax, dx, adx), nady = difference(ay, dy, ady);
    const int nbdx = difference(bx, dx, bdx), nbdy = difference(by, dy, bdy);
    const int ncdx = difference(cx, dx, cdx), ncdy = difference(cy, dy, cdy);
    // Each lift and each cross product: two products of two-part
    // differences, at most 16 parts.
    constexpr int kPair = 2 * (2 * 2 * 2) + 1;
    double aLift[kPair], bLift[kPair], cLift[kPair], bc[kPair], ca[kPair], ab[kPair];
    const int naLift = addProduct(aLift, addProduct(aLift, 0, adx, nadx, adx, nadx, 1.0), ady, nady, ady, nady, 1.0);
    const int nbLift = addProduct(bLift, addProduct(bLift, 0, bdx, nbdx, bdx, nbdx, 1.0), bdy, nbdy, bdy, nbdy, 1.0);
    const int ncLift = addProduct(cLift, addProduct(cLift, 0, cdx, ncdx, cdx, ncdx, 1.0), cdy, ncdy, cdy, ncdy, 1.0);
    const int nbc = addProduct(bc, addProduct(bc, 0, bdx, nbdx, cdy, ncdy, 1.0), bdy, nbdy, cdx, ncdx, -1.0);
    const int nca = addProduct(ca, addProduct(ca, 0, cdx, ncdx, ady, nady, 1.0), cdy, ncdy, adx, nadx, -1.0);
    const int nab = addProduct(ab, addProduct(ab, 0, adx, nadx, bdy, nbdy, 1.0), ady, nady, bdx, nbdx, -1.0);
    // The determinant: three products of 16-part expansions.
    double det[3 * 2 * 16 * 16 + 1];
    int n = addProduct(det, 0, aLift, naLift, bc, nbc, 1.0);
    n = addProduct(det, n, bLift, nbLift, ca, nca, 1.0);
    n = addProduct(det, n, cLift, ncLift, ab, nab, 1.0);
    return signOf(det, n);
}

}  // namespace

namespace detail {

double OrientExact(double ax, double ay, double bx, double by, double cx, double cy) {
    return orientExact(ax, ay, bx, by, cx, cy);
}

double InCircleExact(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
    return inCircleExact(ax, ay, bx, by, cx, cy, dx, dy);
}

}  // namespace detail

bool OnSegment(double ax, double ay, double bx, double by, double px, double py) {
    if (Orient2d(ax, ay, bx, by, px, py) != 0.0) return false;
    const bool withinX = ax <= bx ? (ax <= px && px <= bx) : (bx <= px && px <= ax);
    const bool withinY = ay <= by ? (ay <= py && py <= by) : (by <= py && py <= ay);
    return withinX && withinY;
}

}  // namespace orvelo::predicates
