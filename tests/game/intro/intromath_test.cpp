// The cinematic's matrix library: the matrix toolkit's edge cases as one table, the projection's
// placement of points (k of about 624.1 at the default field of view) and the degenerate inputs
// that must never give a non-finite value.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "game/intro/intromath.h"

namespace m = intro::math;

namespace {

// Compares element by element with an absolute tolerance, so with large entries, such as those of
// a far translation, eps is relatively stricter.
bool near(const m::Mat4& a, const m::Mat4& b, double eps = 1e-9) {
    for (size_t i = 0; i < 16; ++i)
        if (std::abs(a[i] - b[i]) > eps) return false;
    return true;
}
// All three differences must be strictly below eps. A NaN in either point makes its comparison
// false, so it counts as not near.
bool near3(const m::Vec3& a, const m::Vec3& b, double eps = 1e-9) {
    return std::abs(a[0] - b[0]) < eps && std::abs(a[1] - b[1]) < eps && std::abs(a[2] - b[2]) < eps;
}

// A camera in a 960 x 640 window, so the centre is (480, 320) and the aspect 1.5. The look point
// takes the eye's x and y, which keeps the view parallel to the z axis: lookZ only decides which
// way along it the camera faces. The viewport is filled in before setupCamera, which is handed no
// other window size.
m::CameraView camera(const m::Vec3& eye, double lookZ, double fov = 54.3, double far = 10000) {
    m::CameraView c;
    c.viewport = {0, 0, 960, 640};
    m::CameraDescription d;
    d.eye = eye;
    d.look = {eye[0], eye[1], lookZ};
    d.fov = fov;
    d.far = far;
    m::setupCamera(c, d);
    return c;
}

}  // namespace

// Each case is a name and a predicate without captures, so cases share nothing and can be
// reordered or removed freely.
TEST(IntroMath, ToolkitEdgeCases) {
    const struct {
        const char* what;
        std::function<bool()> holds;
    } cases[] = {
        {"set stores rows column-major",
         [] {
             // Arguments are written row by row, but each column is stored together: the second
             // stored element is 5, the first of the second row. Element (row, column) is at index
             // 4 * column + row.
             return m::set({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}) ==
                    m::Mat4{1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
         }},
        {"translate moves the origin",
         [] {
             m::Vec3 p{0, 0, 0};
             m::applyMatrix(p, m::translate({1, 2, 3}));
             return near3(p, {1, 2, 3});
         }},
        {"a 4-vector with w 0 carries no translation",
         [] {
             m::Vec4 v{0, 0, 0, 0};
             // The translation column is multiplied by w, so with w 0 it adds nothing. This is how
             // a direction differs from a point.
             m::applym4(v, m::translate({1, 2, 3}));
             return v == m::Vec4{0, 0, 0, 0};
         }},
        {"rotatez 90 turns x into y",
         [] {
             m::Vec3 p{1, 0, 0};
             // Angles are in degrees. With the next two cases this fixes the sense of rotation as
             // x to y, y to z and z to x.
             m::applyMatrix(p, m::rotatez(90));
             return near3(p, {0, 1, 0});
         }},
        {"rotatex 90 turns y into z",
         [] {
             m::Vec3 p{0, 1, 0};
             m::applyMatrix(p, m::rotatex(90));
             return near3(p, {0, 0, 1});
         }},
        {"rotatey 90 turns z into x",
         [] {
             m::Vec3 p{0, 0, 1};
             m::applyMatrix(p, m::rotatey(90));
             return near3(p, {1, 0, 0});
         }},
        {"rotationAxis about z equals rotatez", [] { return near(m::rotationAxis({0, 0, 1}, 33), m::rotatez(33)); }},
        {"two translations multiply to their sum",
         [] { return near(m::multmatrix(m::translate({1, 2, 3}), m::translate({4, -5, 6})), m::translate({5, -3, 9})); }},
        {"multmatrix and multmatrix2 agree",
         [] {
             // The axis has length 1 (0.36 + 0.64). The factors mix a rotation, uneven scaling, a
             // translation and a projection, and both orders are tried, so agreement doesn't rest
             // on a symmetric or commuting pair.
             const m::Mat4 a = m::multmatrix(m::rotationAxis({0.6, 0, 0.8}, 41), m::scale({2, 3, -1}));
             const m::Mat4 b = m::multmatrix(m::translate({7, -2, 5}), m::perspective(54.3, 1.5, 1, 1000));
             return near(m::multmatrix(a, b), m::multmatrix2(a, b)) && near(m::multmatrix(b, a), m::multmatrix2(b, a));
         }},
        {"the product applies the right factor first",
         [] {
             m::Vec3 p{1, 0, 0};
             m::applyMatrix(p, m::multmatrix(m::translate({0, 0, 5}), m::rotatez(90)));
             return near3(p, {0, 1, 5});
         }},
        {"the inverse of a zero-column matrix is the identity",
         [] {
             // Scaling y by 0 leaves a matrix that can't be inverted. inverse() works in place and
             // puts the identity there, with exact equality, so no division by a zero determinant
             // gets out.
             m::Mat4 z = m::scale({1, 0, 1});
             m::inverse(z);
             return z == m::identity();
         }},
        {"the inverse of a translation goes back",
         [] {
             m::Mat4 t = m::translate({1, 2, 3});
             m::inverse(t);
             return near(t, m::translate({-1, -2, -3}));
         }},
        {"a matrix times its inverse is the identity",
         [] {
             const m::Mat4 a = m::multmatrix(m::rotationAxis({0, 0.6, 0.8}, 70), m::translate({3, 1, -4}));
             // inverse() overwrites its argument, so it works on a copy and the original stays
             // available for the product.
             m::Mat4 inv = a;
             m::inverse(inv);
             return near(m::multmatrix(a, inv), m::identity(), 1e-12);
         }},
        {"transpose twice gives the matrix back",
         [] {
             const m::Mat4 a = m::perspective(40, 1.2, 2, 300);
             // The second condition is needed: a transpose that returned its input unchanged would
             // pass the first one.
             return m::transpose(m::transpose(a)) == a && m::transpose(a) != a;
         }},
        {"perspectiveRH is the transpose of perspective",
         [] { return near(m::perspectiveRH(54.3, 1.5, 1, 1000), m::transpose(m::perspective(54.3, 1.5, 1, 1000))); }},
        {"perspective2 equals perspective for the symmetric frustum",
         [] { return near(m::perspective2(54.3, 1.5, 1, 1000), m::perspective(54.3, 1.5, 1, 1000), 1e-12); }},
        {"getFOVY of 35 mm is about 37.849 degrees", [] { return std::abs(m::getFOVY(35) - 37.849) < 0.001; }},
        {"getZoomFOV of 54.3 at zoom 2 is about 28.763", [] { return std::abs(m::getZoomFOV(54.3, 2) - 28.763) < 0.001; }},
        {"getZoomFOV at zoom 1 gives its input back", [] { return std::abs(m::getZoomFOV(54.3) - 54.3) < 1e-12; }},
        {"the near plane has normalized depth -1, the far plane +1",
         [] {
             // The projection looks down negative z, so the near plane at distance 2 is z = -2 and
             // the far plane z = -500. The second point is off the axis to show that depth doesn't
             // depend on x and y.
             const m::Mat4 p = m::perspective(54.3, 1.5, 2, 500);
             m::Vec3 a{0, 0, -2}, b{3, 1, -500};
             return m::applyMatrixProjection(a, p) && m::applyMatrixProjection(b, p) && std::abs(a[2] + 1) < 1e-12 &&
                    std::abs(b[2] - 1) < 1e-12;
         }},
        {"a projection with w 0 leaves the point alone",
         [] {
             // w is the negated z here, so z = 0 leaves nothing to divide by. The call returns
             // false and the point must be exactly as it was.
             m::Vec3 p{4, 5, 0};
             return !m::applyMatrixProjection(p, m::perspective(54.3, 1.5, 1, 1000)) && p == m::Vec3{4, 5, 0};
         }},
        {"a point on the view axis lands at the viewport centre",
         [] {
             m::Vec4 q{};
             return m::projectPoint({0, 0, 700}, camera({0, 0, 0}, 1), q) && std::abs(q[0] - 480) < 1e-9 &&
                    std::abs(q[1] - 320) < 1e-9;
         }},
        // look_at2's x axis is z x up, the mirror of look_at's f x up: the same point, x mirrored.
        {"project2 through look_at2 agrees with look_at but for the mirrored x",
         [] {
             const m::Mat4 proj = m::perspective(54.3, 1.5, 1, 1000);
             const m::Vec3 eye{10, -20, 5}, target{10, -20, 500}, up{0, 1, 0};
             m::Vec4 a{}, b{};
             // A copy is kept because project2 must leave the placement matrix unchanged, so that
             // a caller can use it again for the next point.
             const m::Mat4 placement = m::look_at2(eye, target, up);
             const m::Mat4 kept = placement;
             if (!m::project2({40, 12, 300}, placement, proj, a) || placement != kept) return false;
             m::Vec3 p{40, 12, 300};
             m::applyMatrixProjection(p, m::multmatrix(proj, m::look_at(eye, target, up)));
             b = {p[0], p[1], p[2], 1};
             // For the mirrored x the two values cancel, so their sum is compared with 0, while y
             // and depth are compared by difference.
             return std::abs(a[0] + b[0]) < 1e-9 && std::abs(a[1] - b[1]) < 1e-9 && std::abs(a[2] - b[2]) < 1e-9;
         }},
        {"updateCamera moves the stored look point to the eye's x and y and keeps its z",
         [] {
             // The look point starts at (0, 0, 900). Taking over the eye's x and y keeps the view
             // parallel to z while the camera moves sideways.
             m::CameraView c = camera({0, 0, 0}, 900);
             const m::Vec3 eye{10, 20, 500};
             return m::updateCamera(c, &eye) && c.vLook == m::Vec3{10, 20, 900};
         }},
        {"a look z at the eye's z keeps the previous view matrix",
         [] {
             m::CameraView c = camera({0, 0, 0}, 900);
             const m::Mat4 before = c.cam;
             // With x and y taken from the eye and the same z of 900, eye and look point coincide
             // and there is no direction to look in. updateCamera then returns false and the
             // earlier matrix stays in place, bit for bit.
             const m::Vec3 eye{5, 5, 900};
             if (m::updateCamera(c, &eye)) return false;
             for (double v : c.cam)
                 if (!std::isfinite(v)) return false;
             return c.cam == before;
         }},
        {"a point at the eye's depth is refused, never placed at infinity",
         [] {
             // Point and eye share z 250, so the distance to divide by is 0. The 7s are there to
             // show that a refused point leaves the output untouched.
             m::Vec4 q{7, 7, 7, 7};
             return !m::projectPoint({30, 40, 250}, camera({0, 0, 250}, 9000), q) && q == m::Vec4{7, 7, 7, 7};
         }},
    };
    // Expectations, not assertions, so one failing case still lets the rest run, and its name is
    // printed.
    for (const auto& c : cases) EXPECT_TRUE(c.holds()) << c.what;
}

// Where a point lands: W/2 - k (x - ex) / d across and H/2 +- k (y - ey) / d down, the sign of y
// by the side of the look point, with the window depth below 1 ahead and above 1 when looking back.
TEST(IntroMath, PointsLandByTheFocalScaleOnEitherSideOfTheLookPoint) {
    // 320 / tan(27.15 degrees) is 623.99; the description's "about 624.1" rounds it.
    const double k = m::focalScale(54.3, 640);
    EXPECT_NEAR(k, 624.0, 0.05);
    // The looser bound covers the rounded figure, which is about 0.11 away from the computed one.
    EXPECT_NEAR(k, 624.1, 0.15);
    // In the first row the distance is 624, nearly k, so offsets come out almost one to one: (100,
    // 50) lands near (380, 370). The last row has the same offsets and distance but looks back
    // towards 0, and lands near (380, 270): x stays and y flips. The third uses the eye's final z
    // in the camera path, 8105, with a point at the egg's depth of 8723.
    const struct {
        m::Vec3 eye, point;
        double lookZ;
        double ySign;
        bool depthBelowOne;
    } cases[] = {
        {{0, 0, 1}, {100, 50, 625}, 20000, +1, true},
        {{30, -10, 2000}, {-250, 80, 6300}, 20000, +1, true},
        {{0, 0, 8105}, {0, -36.55, 8723}, 20000, +1, true},
        {{0, 0, 500}, {100, 50, 1124}, 0, -1, false},
    };
    for (const auto& c : cases) {
        m::Vec4 q{};
        ASSERT_TRUE(m::projectPoint(c.point, camera(c.eye, c.lookZ), q));
        // The distance is measured from the eye to the point along z. The look point takes no part
        // in it, which is why only the sign of y and the depth change in the last row.
        const double d = c.point[2] - c.eye[2];
        EXPECT_NEAR(q[0], 480 - k * (c.point[0] - c.eye[0]) / d, 1e-6);
        EXPECT_NEAR(q[1], 320 + c.ySign * k * (c.point[1] - c.eye[1]) / d, 1e-6);
        EXPECT_EQ(q[2] < 1, c.depthBelowOne);
        EXPECT_EQ(q[3], 1);
    }
    // A larger x lies further left, a larger y lower.
    m::Vec4 a{}, b{};
    const auto cam = camera({0, 0, 0}, 20000);
    // At distance 600 an offset of 10 becomes about 10.4 pixels, so this point lands near (469.6,
    // 330.4) and the next near (459.2, 340.8).
    ASSERT_TRUE(m::projectPoint({10, 10, 600}, cam, a));
    ASSERT_TRUE(m::projectPoint({20, 20, 600}, cam, b));
    EXPECT_LT(b[0], a[0]);
    EXPECT_GT(b[1], a[1]);
}
