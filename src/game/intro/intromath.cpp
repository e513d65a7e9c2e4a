/*
 * Builds the matrices of a 3D camera and carries points through them to the screen. Matrices are
 * stored column by column and multiply column vectors, so in a product the right-hand matrix acts
 * first; set takes its numbers row by row, which lets the builders read as on paper. setupCamera
 * fills a view and a projection matrix, updateCamera later renews only the view, and projectPoint
 * applies both and then the viewport. Angles are in degrees throughout. The functions share no
 * state beyond what the caller passes in.
 */
#include "game/intro/intromath.h"

#include <cmath>
#include <numbers>

namespace intro::math {

namespace {

// The public functions take degrees while the standard library wants radians, so each angle passes
// through here once.
double rad(double degrees) { return degrees * std::numbers::pi / 180.0; }
// Element (r, c), both from 1.
double& at(Mat4& m, int r, int c) { return m[4 * (c - 1) + (r - 1)]; }
// Row 1, column 4 is m[12], so a translation sits in m[12] to m[14].
double at(const Mat4& m, int r, int c) { return m[4 * (c - 1) + (r - 1)]; }
bool finite(const Vec4& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]) && std::isfinite(v[3]); }

}  // namespace

Vec3 add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 mul(const Vec3& a, double k) { return {a[0] * k, a[1] * k, a[2] * k}; }
double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// The order matters: x cross y is z, y cross x is -z. The look_at functions depend on it for the
// direction of their axes.
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double length(const Vec3& a) { return std::sqrt(dot(a, a)); }
// A zero vector stays zero instead of dividing by zero. The look_at functions then get a zero axis
// when the view direction is parallel to up, and their matrix is singular.
Vec3 normalize(const Vec3& a) {
    const double l = length(a);
    return l > 0 ? mul(a, 1 / l) : Vec3{0, 0, 0};
}

Mat4 identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// Converts from row order to the stored column order: rm[3], the end of the first row, lands in
// m[12].
Mat4 set(const std::array<double, 16>& rm) {
    Mat4 m{};
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c) at(m, r, c) = rm[4 * (r - 1) + (c - 1)];
    return m;
}

Mat4 translate(const Vec3& t) { return set({1, 0, 0, t[0], 0, 1, 0, t[1], 0, 0, 1, t[2], 0, 0, 0, 1}); }
Mat4 scale(const Vec3& s) { return set({s[0], 0, 0, 0, 0, s[1], 0, 0, 0, 0, s[2], 0, 0, 0, 0, 1}); }

// A positive angle turns y towards z: 90 degrees takes (0, 1, 0) to (0, 0, 1).
Mat4 rotatex(double degrees) {
    const double c = std::cos(rad(degrees)), s = std::sin(rad(degrees));
    return set({1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1});
}
// Here the minus sign sits in the lower row, so a positive angle turns z towards x; 90 degrees
// takes (0, 0, 1) to (1, 0, 0).
Mat4 rotatey(double degrees) {
    const double c = std::cos(rad(degrees)), s = std::sin(rad(degrees));
    return set({c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1});
}
// A positive angle turns x towards y.
Mat4 rotatez(double degrees) {
    const double c = std::cos(rad(degrees)), s = std::sin(rad(degrees));
    return set({c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}
// The axis must have length 1; it is not normalized here, and another length would distort as well
// as turn. With the axis (0, 0, 1) the result is that of rotatez.
Mat4 rotationAxis(const Vec3& a, double degrees) {
    const double c = std::cos(rad(degrees)), s = std::sin(rad(degrees)), t = 1 - c;
    const double x = a[0], y = a[1], z = a[2];
    return set({t * x * x + c, t * x * y - s * z, t * x * z + s * y, 0,
                t * x * y + s * z, t * y * y + c, t * y * z - s * x, 0,
                t * x * z - s * y, t * y * z + s * x, t * z * z + c, 0,
                0, 0, 0, 1});
}

// Scales the bottom row too. A projection that divides by w is unchanged by a nonzero k, but
// applyMatrix drops w and so shows the factor.
void multscalar(Mat4& m, double k) {
    for (double& v : m) v *= k;
}

// Gives a times b, which applies b to a point first and a second. The result is built apart from
// the inputs, so either may be overwritten with it by the caller.
Mat4 multmatrix(const Mat4& a, const Mat4& b) {
    Mat4 out{};
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c) {
            double s = 0;
            for (int k = 1; k <= 4; ++k) s += at(a, r, k) * at(b, k, c);
            at(out, r, c) = s;
        }
    return out;
}

// The same product as multmatrix with the inner loop written out: each column of the result is the
// columns of a weighted by one column of b.
Mat4 multmatrix2(const Mat4& a, const Mat4& b) {
    Mat4 o{};
    for (int c = 0; c < 4; ++c) {
        const double b0 = b[4 * c], b1 = b[4 * c + 1], b2 = b[4 * c + 2], b3 = b[4 * c + 3];
        o[4 * c + 0] = a[0] * b0 + a[4] * b1 + a[8] * b2 + a[12] * b3;
        o[4 * c + 1] = a[1] * b0 + a[5] * b1 + a[9] * b2 + a[13] * b3;
        o[4 * c + 2] = a[2] * b0 + a[6] * b1 + a[10] * b2 + a[14] * b3;
        o[4 * c + 3] = a[3] * b0 + a[7] * b1 + a[11] * b2 + a[15] * b3;
    }
    return o;
}

// Fills inv with the signed cofactors, already transposed, then divides by the determinant. For
// scale({2, 4, 5}) inv[0] is 20 and det is 40, giving 0.5. All entries read the old m, so it may
// be overwritten only at the end.
void inverse(Mat4& m) {
    Mat4 inv{};
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Expanded along the first column.
    const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // A singular matrix turns into the identity, with no other sign to the caller. Only an exact
    // zero counts; a tiny determinant still divides and gives very large entries.
    if (det == 0) {
        m = identity();
        return;
    }
    for (int i = 0; i < 16; ++i) m[i] = inv[i] / det;
}

Mat4 transpose(const Mat4& m) {
    Mat4 t{};
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c) at(t, r, c) = at(m, c, r);
    return t;
}

// Works in place and returns the same v. The copy p is needed because each row reads all four old
// components. There is no division by w.
Vec4& applym4(Vec4& v, const Mat4& m) {
    const Vec4 p = v;
    for (int r = 0; r < 4; ++r) v[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r] * p[3];
    return v;
}

// The 3x3 matrix is stored by columns as well: m[3] to m[5] are the second column.
Vec3& applym3(Vec3& v, const Mat3& m) {
    const Vec3 p = v;
    for (int r = 0; r < 3; ++r) v[r] = m[r] * p[0] + m[3 + r] * p[1] + m[6 + r] * p[2];
    return v;
}

// With w set to 1 the translation takes effect. The resulting w is dropped, so this suits matrices
// whose last row is 0, 0, 0, 1; use applyMatrixProjection for perspective.
void applyMatrix(Vec3& p, const Mat4& m) {
    Vec4 q{p[0], p[1], p[2], 1};
    applym4(q, m);
    p = {q[0], q[1], q[2]};
}

bool applyMatrixProjection(Vec3& p, const Mat4& m) {
    Vec4 q{p[0], p[1], p[2], 1};
    applym4(q, m);
    // On false p keeps its old value. A negative w, which perspective yields for points behind the
    // camera, is divided like any other.
    if (q[3] == 0) return false;
    p = {q[0] / q[3], q[1] / q[3], q[2] / q[3]};
    return true;
}

// Maps the box to -1..1 on each axis: with l = 0 and r = 800, x = 200 becomes -0.5. The camera
// looks along -z, so z = -n goes to -1 and z = -f to 1. Opposite edges must differ, or the
// divisions fail.
Mat4 ortho(double l, double r, double b, double t, double n, double f) {
    return set({2 / (r - l), 0, 0, -(r + l) / (r - l),
                0, 2 / (t - b), 0, -(t + b) / (t - b),
                0, 0, -2 / (f - n), -(f + n) / (f - n),
                0, 0, 0, 1});
}

// The last row makes w equal to -z, so the later division shrinks what is far away. n and f are
// positive distances and must differ; z = -n ends at -1 and z = -f at 1. At 90 degrees F is 1.
Mat4 perspective(double fovy, double aspect, double n, double f) {
    const double F = 1 / std::tan(rad(fovy) / 2);
    return set({F / aspect, 0, 0, 0,
                0, F, 0, 0,
                0, 0, -(f + n) / (f - n), -2 * f * n / (f - n),
                0, 0, -1, 0});
}

// Reaches the matrix of perspective by way of the near plane's edges. They are symmetric, so the
// off-centre terms come out as 0. Here n must not be 0, since the edges would then coincide.
Mat4 perspective2(double fovy, double aspect, double n, double f) {
    const double top = n * std::tan(rad(fovy) / 2), bottom = -top, left = bottom * aspect, right = top * aspect;
    return set({2 * n / (right - left), 0, (right + left) / (right - left), 0,
                0, 2 * n / (top - bottom), (top + bottom) / (top - bottom), 0,
                0, 0, -(f + n) / (f - n), -2 * f * n / (f - n),
                0, 0, -1, 0});
}

// Holds the transpose of perspective's matrix: the -1 and the depth offset have changed places.
// The two are therefore not interchangeable in applym4.
Mat4 perspectiveRH(double fovy, double aspect, double n, double f) {
    const double t = std::tan(rad(fovy) / 2);
    return set({1 / (aspect * t), 0, 0, 0,
                0, 1 / t, 0, 0,
                0, 0, -(f + n) / (f - n), -1,
                0, 0, -2 * f * n / (f - n), 0});
}

// The layout of perspectiveRH with the signs for a camera looking along +z.
Mat4 perspectiveLH(double fovy, double aspect, double n, double f) {
    const double t = std::tan(rad(fovy) / 2);
    return set({1 / (aspect * t), 0, 0, 0,
                0, 1 / t, 0, 0,
                0, 0, (f + n) / (f - n), 1,
                0, 0, -2 * f * n / (f - n), 0});
}

// Both lengths must be in the same unit: a height of 24 at a focal length of 12 gives 90 degrees.
double getFOVY(double focalLength, double filmHeight) {
    return 2 * std::atan(filmHeight / (2 * focalLength)) * 180 / std::numbers::pi;
}

// The zoom divides the tangent of the half angle, not the angle: 90 degrees at zoom 2 gives about
// 53.1, not 45. Zoom must not be 0.
double getZoomFOV(double fov, double zoom) { return 2 * std::atan(std::tan(rad(fov) / 2) / zoom) * 180 / std::numbers::pi; }

// World to camera: the rows are the side, up and backward axes, and the last column moves the eye
// to the origin. The target ends up on the -z axis, as perspective expects.
Mat4 look_at(const Vec3& eye, const Vec3& target, const Vec3& up) {
    const Vec3 f = normalize(sub(target, eye)), s = normalize(cross(f, up)), u = normalize(cross(s, f));
    return set({s[0], s[1], s[2], -dot(s, eye),
                u[0], u[1], u[2], -dot(u, eye),
                -f[0], -f[1], -f[2], dot(f, eye),
                0, 0, 0, 1});
}

// Differs from look_at only in the sign of the third row, so the target lies on the +z axis.
Mat4 look_atLH(const Vec3& eye, const Vec3& target, const Vec3& up) {
    const Vec3 f = normalize(sub(target, eye)), s = normalize(cross(f, up)), u = normalize(cross(s, f));
    return set({s[0], s[1], s[2], -dot(s, eye),
                u[0], u[1], u[2], -dot(u, eye),
                f[0], f[1], f[2], -dot(f, eye),
                0, 0, 0, 1});
}

// Camera to world, the opposite direction to look_at: the axes stand in the columns and the eye in
// the fourth. It is the form of matrix that project2 inverts. Its x axis is opposite in sign to
// look_at's side axis.
Mat4 look_at2(const Vec3& eye, const Vec3& target, const Vec3& up) {
    const Vec3 z = normalize(sub(eye, target)), x = normalize(cross(z, up)), y = normalize(cross(x, z));
    return set({x[0], y[0], z[0], eye[0],
                x[1], y[1], z[1], eye[1],
                x[2], y[2], z[2], eye[2],
                0, 0, 0, 1});
}

// Takes coordinates in -1..1; with width 200 and x = 10, xn = 0 gives 110. y is not flipped.
std::array<double, 2> getWindowCoordinates(double xn, double yn, const Viewport& vp) {
    return {(xn + 1) * vp.width / 2 + vp.x, (yn + 1) * vp.height / 2 + vp.y};
}

bool project(const Vec3& p, const Mat4& view, const Mat4& proj, const Viewport& vp, Vec4& out) {
    Vec4 q{p[0], p[1], p[2], 1};
    applym4(q, view);
    applym4(q, proj);
    if (q[3] == 0) return false;
    // w is saved first because the loop also rewrites q[3].
    const double w = q[3];
    // Moves -1..1 to 0..1: 0.5 becomes 0.75, which is 150 across a viewport of width 200 at x = 0.
    // Depth stays in this 0..1 form.
    for (double& c : q) c = c / w * 0.5 + 0.5;
    q[3] = 1;
    q[0] = q[0] * vp.width + vp.x;
    q[1] = q[1] * vp.height + vp.y;
    // Catches NaN and overflow, which the test for 0 lets by; out is written only after it.
    if (!finite(q)) return false;
    out = q;
    return true;
}

// Takes the camera's placement in the world rather than a view matrix, and leaves the result in
// -1..1 without a viewport. Read out only when it returns true. A singular placement counts as the
// identity, as inverse decides.
bool project2(const Vec3& p, const Mat4& placement, const Mat4& proj, Vec4& out) {
    Mat4 inv = placement;
    inverse(inv);
    const Mat4 m = multmatrix(proj, inv);
    Vec4 q{p[0], p[1], p[2], 1};
    applym4(q, m);
    if (q[3] == 0) return false;
    out = {q[0] / q[3], q[1] / q[3], q[2] / q[3], 1};
    return finite(out);
}

bool projectPoint(const Vec3& p, const CameraView& camera, Vec4& out) {
    return project(p, camera.cam, camera.proj, camera.viewport, out);
}

// Does not touch the viewport, which projectPoint reads, so that has to be set separately.
void setupCamera(CameraView& camera, const CameraDescription& d) {
    camera.vEye = d.eye;
    camera.vLook = d.look;
    camera.vUp = d.up;
    camera.cam = look_at(d.eye, d.look, d.up);
    camera.proj = perspective(d.fov, d.aspect, d.near, d.far);
}

// A null pointer keeps the stored vector. The projection is left alone, and true means the view
// matrix was rebuilt.
bool updateCamera(CameraView& camera, const Vec3* eye, const Vec3* look, const Vec3* up) {
    if (eye) camera.vEye = *eye;
    if (look) camera.vLook = *look;
    if (up) camera.vUp = *up;
    // The look point follows the eye in x and y, so the view always runs along z: eye (5, 2, 10)
    // with look (0, 0, 0) looks at (5, 2, 0). Only the look's z has any say.
    camera.vLook[0] = camera.vEye[0];
    camera.vLook[1] = camera.vEye[1];
    // Looking from the eye at itself has no direction: the last good view stays.
    if (camera.vLook[2] == camera.vEye[2]) return false;
    camera.cam = look_at(camera.vEye, camera.vLook, camera.vUp);
    return true;
}

// The distance at which the field of view spans the viewport's height, so one unit there covers
// one pixel: height 600 at 90 degrees gives 300.
double focalScale(double fovy, double viewportHeight) { return viewportHeight / 2 / std::tan(rad(fovy) / 2); }

}  // namespace intro::math
