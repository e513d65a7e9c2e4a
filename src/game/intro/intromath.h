#pragma once
// The opening cinematic's small matrix library: 4 x 4 matrices in column-major order (row r,
// column c at index 4 * (c - 1) + (r - 1)), column vectors (M * p), angles in degrees. Plain
// functions; the scene uses setupCamera once per camera, updateCamera once a frame and projectPoint
// three times a frame for each object it places.

#include <array>

namespace intro::math {

using Mat4 = std::array<double, 16>;
using Mat3 = std::array<double, 9>;
using Vec3 = std::array<double, 3>;
using Vec4 = std::array<double, 4>;
struct Viewport {
    double x = 0, y = 0, width = 0, height = 0;
};

// ---- Vectors ----
Vec3 add(const Vec3& a, const Vec3& b);
Vec3 sub(const Vec3& a, const Vec3& b);
Vec3 mul(const Vec3& a, double k);
double dot(const Vec3& a, const Vec3& b);
Vec3 cross(const Vec3& a, const Vec3& b);
double length(const Vec3& a);
// A zero vector stays zero (never a division by 0).
Vec3 normalize(const Vec3& a);

// ---- Constructors ----
Mat4 identity();
// Sixteen numbers given row by row (m11, m12, ..., m44), stored column-major.
Mat4 set(const std::array<double, 16>& rowMajor);
Mat4 translate(const Vec3& t);
Mat4 scale(const Vec3& s);
Mat4 rotatex(double degrees);
Mat4 rotatey(double degrees);
Mat4 rotatez(double degrees);
// The axis is expected to be a unit vector; it is not normalised.
Mat4 rotationAxis(const Vec3& axis, double degrees);

// ---- Arithmetic ----
void multscalar(Mat4& m, double k);
Mat4 multmatrix(const Mat4& a, const Mat4& b);   // a * b
Mat4 multmatrix2(const Mat4& a, const Mat4& b);  // the same product, written out element by element
// In place, by cofactors; a matrix whose determinant is exactly 0 becomes the identity.
void inverse(Mat4& m);
Mat4 transpose(const Mat4& m);
// v := M * v.
Vec4& applym4(Vec4& v, const Mat4& m);
Vec3& applym3(Vec3& v, const Mat3& m);
// p := the first three components of M * (p, 1), without division.
void applyMatrix(Vec3& p, const Mat4& m);
// As applyMatrix, then divided by w; false (p unchanged) when w is 0.
bool applyMatrixProjection(Vec3& p, const Mat4& m);

// ---- Projections ----
Mat4 ortho(double l, double r, double b, double t, double n, double f);
Mat4 perspective(double fovy, double aspect, double n, double f);
Mat4 perspective2(double fovy, double aspect, double n, double f);
Mat4 perspectiveRH(double fovy, double aspect, double n, double f);
Mat4 perspectiveLH(double fovy, double aspect, double n, double f);
double getFOVY(double focalLength, double filmHeight = 24);
double getZoomFOV(double fov, double zoom = 1);

// ---- Views ----
Mat4 look_at(const Vec3& eye, const Vec3& target, const Vec3& up);
Mat4 look_atLH(const Vec3& eye, const Vec3& target, const Vec3& up);
// The camera's placement in the world (camera to world), not a view matrix.
Mat4 look_at2(const Vec3& eye, const Vec3& target, const Vec3& up);

// ---- Window mapping and projection ----
std::array<double, 2> getWindowCoordinates(double xn, double yn, const Viewport& vp);
// (window x, window y, window depth, 1). False when the projected w is 0 or a result is not
// finite: the point is at the eye's depth and has no place on the window.
bool project(const Vec3& p, const Mat4& view, const Mat4& proj, const Viewport& vp, Vec4& out);
// Normalized device coordinates of p through a camera placement (look_at2) and a projection; the
// placement is left unchanged. False when w is 0.
bool project2(const Vec3& p, const Mat4& placement, const Mat4& proj, Vec4& out);

// The camera's matrices and vectors.
struct CameraView {
    Mat4 cam = identity(), proj = identity();
    Viewport viewport;
    Vec3 vEye{0, 0, 0}, vLook{0, 0, 1}, vUp{0, 1, 0};
};
struct CameraDescription {
    Vec3 eye{0, 0, 0}, look{0, 0, 1}, up{0, 1, 0};
    double fov = 54.3, aspect = 1.5, near = 1, far = 1000;
};
bool projectPoint(const Vec3& p, const CameraView& camera, Vec4& out);
void setupCamera(CameraView& camera, const CameraDescription& d);
// Replaces the given vectors, sets the look point's x and y to the eye's (the camera always looks
// along z) and rebuilds the view matrix. A look direction of zero length (look z at the eye's z)
// keeps the previous view matrix and answers false.
bool updateCamera(CameraView& camera, const Vec3* eye = nullptr, const Vec3* look = nullptr, const Vec3* up = nullptr);

// k of the placement: (viewport height / 2) / tan(fovy / 2), the points per world unit at depth 1.
double focalScale(double fovy, double viewportHeight);

}  // namespace intro::math
