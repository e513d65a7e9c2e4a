/*
 * Checks the two, three and four component vectors in two forms: as C++ values with operators, and
 * as list records whose lookup record is the type's member table. toValue and fromValue lead from
 * one form to the other, and the record tests call the same operations by name through that table.
 * Random vectors draw from the generator in the shared services, so tests that need known draws
 * install a scripted one there, and the fixture resets the services after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "framework/Lumarind/log_capture.h"
#include "framework/qvl1000/qvClassBase.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/utils/qvVector2.h"
#include "framework/qvl1000/utils/qvVector3.h"
#include "framework/qvl1000/utils/qvVector4.h"
#include "framework/qvl1100/utils/qvUTable.h"

using namespace platform;
using qvl1000::Class;
using qvl1000::qvMatrix4;
using qvl1000::qvVector2;
using qvl1000::qvVector3;
using qvl1000::qvVector4;

namespace {

// Answers each two-bound draw with a scripted value and records the bounds it was asked for.
struct ScriptedRandom : qvl1000::RandomGenerator {
    std::vector<double> answers;
    std::vector<std::pair<double, double>> asked;
    size_t next = 0;
    double random() override { return 0; }
    double random(double a, double b) override {
        asked.emplace_back(a, b);
        // Once the answers run out, the lower bound is returned, so an empty script makes each
        // draw equal to its first bound.
        return next < answers.size() ? answers[next++] : a;
    }
    void randomseed(double) override {}
    double scurr() const override { return 0; }
};

class VectorTest : public ::testing::Test {
protected:
    // Without this a scripted generator would stay in the shared services and answer the draws of
    // later tests, including the one that relies on the default generator.
    void TearDown() override { qvl1000::resetServices(); }
    // Installs a fresh generator, replacing an earlier script, and returns it so the test can read
    // the bounds it was asked for.
    std::shared_ptr<ScriptedRandom> script(std::vector<double> answers) {
        auto r = std::make_shared<ScriptedRandom>();
        r->answers = std::move(answers);
        qvl1000::services().rng = r;
        return r;
    }
};

void expectV3(const qvVector3& v, double x, double y, double z) {
    EXPECT_DOUBLE_EQ(v.x, x);
    EXPECT_DOUBLE_EQ(v.y, y);
    EXPECT_DOUBLE_EQ(v.z, z);
}

TEST_F(VectorTest, Vector3Operators) {
    // Vector times or over vector works component by component; the products that mix components
    // are dot and cross. For cross, x = 2*6 - 3*(-5) = 27, y = 3*4 - 1*6 = 6 and z = 1*(-5) - 2*4
    // = -13.
    const qvVector3 a(1, 2, 3), b(4, -5, 6);
    struct Case {
        const char* what;
        qvVector3 got, want;
    } cases[] = {
        {"a + b", a + b, {5, -3, 9}},
        {"a - b", a - b, {-3, 7, -3}},
        {"a * 2", a * 2, {2, 4, 6}},
        {"a * b", a * b, {4, -10, 18}},
        {"a / 4", a / 4, {0.25, 0.5, 0.75}},
        {"a / b", a / b, {0.25, -0.4, 0.5}},
        {"-a", -a, {-1, -2, -3}},
        {"cross", qvVector3(1, 0, 0).cross({0, 1, 0}), {0, 0, 1}},
        {"cross b", a.cross(b), {27, 6, -13}},
        {"new()", qvVector3(), {0, 0, 0}},
        {"new(1)", qvVector3(1), {1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectV3(c.got, c.want.x, c.want.y, c.want.z);
    }
    // 1*4 + 2*(-5) + 3*6 = 12.
    EXPECT_DOUBLE_EQ(a.dot(b), 12);
    EXPECT_DOUBLE_EQ(qvVector3(0, 0, 0).distance({3, 4, 0}), 5);
    // The squared distance skips the root: 1 + 4 + 9 = 14.
    EXPECT_DOUBLE_EQ(qvVector3(1, 1, 1).distancesqr({2, 3, 4}), 14);
    EXPECT_TRUE(qvVector3(1, 2, 3) == qvVector3(1, 2, 3));
    EXPECT_FALSE(qvVector3(1, 2, 3) == qvVector3(1, 2, 4));
    EXPECT_EQ(qvVector3(1, 2, 3).toString(), "[1.000000 2.000000 3.000000]");
}

TEST_F(VectorTest, DivisionByANumberIsTimesItsReciprocal) {
    // 1 / 3 is rounded once, then multiplied: not always the same bits as x / 3.
    qvVector3 v(10, 1, 7);
    qvVector3 q = v / 3;
    // Compared with EXPECT_EQ and not EXPECT_DOUBLE_EQ, which would let a difference in the last
    // bits pass.
    EXPECT_EQ(q.x, 10 * (1.0 / 3));
    EXPECT_EQ(q.z, 7 * (1.0 / 3));
}

TEST_F(VectorTest, NormalizingTheZeroVectorGivesNaN) {
    qvVector3 z;
    // A zero length is not caught: the division yields NaN in each component. normalize returns a
    // new vector and leaves z as it was, while normalizeself writes into it.
    qvVector3 n = z.normalize();
    EXPECT_TRUE(std::isnan(n.x) && std::isnan(n.y) && std::isnan(n.z));
    z.normalizeself();
    EXPECT_TRUE(std::isnan(z.x));
    EXPECT_TRUE(std::isnan(qvVector2().normalize().x));
    EXPECT_TRUE(std::isnan(qvVector4().normalize().w));

    qvVector3 v(3, 0, 4);
    // The length is 5, so 3 and 4 become 0.6 and 0.8.
    v.normalizeself();
    expectV3(v, 0.6, 0, 0.8);
}

TEST_F(VectorTest, Rotate2dUsesItsArgumentsAndKeepsZ) {
    qvVector3 v(7, 8, 9);
    // The point turned is (1, 0) from the arguments, and the old x and y are overwritten by the
    // result. The angle is in degrees. The cosine of 90 degrees is not exactly 0 in doubles, hence
    // the tolerance on x.
    v.rotate2d(1, 0, 90);
    EXPECT_NEAR(v.x, 0, 1e-12);
    EXPECT_DOUBLE_EQ(v.y, 1);
    EXPECT_DOUBLE_EQ(v.z, 9);
    v.rotate2d(2, 0, 180);
    EXPECT_DOUBLE_EQ(v.x, -2);
    EXPECT_NEAR(v.y, 0, 1e-12);
}

TEST_F(VectorTest, RandomDrawsEachComponentInOrderBetweenTheBounds) {
    auto r = script({3, 7, 30});
    qvVector3 got = qvVector3(0, 0, 0).random({10, 20, 30});
    expectV3(got, 3, 7, 30);
    // Stops here if the count is wrong, since the lines below index the recorded draws.
    ASSERT_EQ(r->asked.size(), 3u);
    EXPECT_EQ(r->asked[0], std::make_pair(0.0, 10.0));
    EXPECT_EQ(r->asked[1], std::make_pair(0.0, 20.0));
    EXPECT_EQ(r->asked[2], std::make_pair(0.0, 30.0));
}

TEST_F(VectorTest, DirectNotationOnTheSecondOperandDrawsAngleLengthHeight) {
    auto r = script({90, 5, 2});
    // With the flag set, the components are read as angle in degrees, length and height. The draws
    // 90, 5 and 2 give x = 5*cos(90) = 0, y = 5*sin(90) = 5 and z = 2.
    qvVector3 hi(180, 10, 4);
    hi.directnotation = true;
    qvVector3 got = qvVector3(0, 1, 0).random(hi);
    EXPECT_NEAR(got.x, 0, 1e-12);
    EXPECT_DOUBLE_EQ(got.y, 5);
    EXPECT_DOUBLE_EQ(got.z, 2);
    EXPECT_EQ(r->asked[0], std::make_pair(0.0, 180.0));
    EXPECT_EQ(r->asked[1], std::make_pair(1.0, 10.0));
    EXPECT_EQ(r->asked[2], std::make_pair(0.0, 4.0));

    // The flag on the first operand does not count.
    script({});
    qvVector3 lo(0, 5, 0);
    lo.directnotation = true;
    // The empty script answers with the lower bounds 0, 5, 0, kept as plain components. Read as a
    // direction they would have given (5, 0, 0).
    expectV3(lo.random({0, 5, 0}), 0, 5, 0);
}

TEST_F(VectorTest, DirectNotationWithTheRealGeneratorFormula) {
    // The default generator answers with whole numbers between the bounds: (0, 5, 0) to
    // (0, 5, 0) in direction notation is always length 5 at angle 0.
    qvVector3 hi(0, 5, 0);
    hi.directnotation = true;
    // Equal bounds leave one possible draw each: angle 0, length 5, height 0, which points along
    // x.
    expectV3(qvVector3(0, 5, 0).random(hi), 5, 0, 0);
    // The draws are random here, so what is checked is the range and that x is a whole number, not
    // exact values.
    for (int i = 0; i < 20; ++i) {
        qvVector3 v = qvVector3(0, 0, 0).random({10, 20, 30});
        EXPECT_EQ(v.x, std::floor(v.x));
        EXPECT_GE(v.x, 0);
        EXPECT_LE(v.x, 10);
        EXPECT_GE(v.z, 0);
        EXPECT_LE(v.z, 30);
    }
}

TEST_F(VectorTest, Vector2And4Operators) {
    qvVector2 p = qvVector2(1, 2) + qvVector2(3, 4);
    EXPECT_DOUBLE_EQ(p.x, 4);
    EXPECT_DOUBLE_EQ(p.y, 6);
    // The minus applies to the product before the doubling: (3, 8) becomes (-3, -8), then (-6,
    // -16).
    p = -(qvVector2(1, 2) * qvVector2(3, 4)) * 2;
    EXPECT_DOUBLE_EQ(p.x, -6);
    EXPECT_DOUBLE_EQ(p.y, -16);
    EXPECT_DOUBLE_EQ(qvVector2(1).y, 0);

    qvVector4 v(1, 2, 3, 4);
    // A plain number is added to each component. qvVector4 accepts this, whereas the record form
    // of qvVector3 refuses it.
    EXPECT_TRUE(v + 1 == qvVector4(2, 3, 4, 5));
    EXPECT_TRUE(v / 2 == qvVector4(0.5, 1, 1.5, 2));
    EXPECT_TRUE(v / qvVector4(1, 2, 3, 4) == qvVector4(1, 1, 1, 1));
    // The cross product uses x, y and z; the two 9s in w are ignored and the result has w = 0.
    EXPECT_TRUE(qvVector4(1, 0, 0, 9).cross({0, 1, 0, 9}) == qvVector4(0, 0, 1, 0));
    EXPECT_DOUBLE_EQ(v.dot(v), 30);
    EXPECT_EQ(v.toString(), "[1.000000 2.000000 3.000000 4.000000]");
}

TEST_F(VectorTest, Vector4TimesMatrixIsColumnMajorAndChainsFromTheLeft) {
    const qvMatrix4 identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Translation by (10, 20, 30), stored column by column: the last column holds it.
    const qvMatrix4 translate{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    // Scale x by 2.
    const qvMatrix4 scale{2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    qvVector4 v(1, 2, 3, 4);
    EXPECT_TRUE(v * identity == v);
    // The offset column is multiplied by w, so w = 1 moves the point by the full offset: x = 1*1 +
    // 10*1 = 11.
    EXPECT_TRUE(qvVector4(1, 2, 3, 1) * translate == qvVector4(11, 22, 33, 1));
    // Translate first, then scale: x = (1 + 10) * 2.
    EXPECT_TRUE(qvVector4(1, 2, 3, 1) * translate * scale == qvVector4(22, 22, 33, 1));
    // The other order gives another result: x = 1*2 + 10 = 12.
    EXPECT_TRUE(qvVector4(1, 2, 3, 1) * scale * translate == qvVector4(12, 22, 33, 1));
}

// ---- Record form ----

TEST_F(VectorTest, RecordsAreListsWithTheTypeAsLookupRecord) {
    Value v = qvVector3(1, 2, 3).toValue();
    EXPECT_TRUE(qvl1000::isVector(v));
    // Record entries count from 1, so 1, 2 and 3 are x, y and z.
    EXPECT_EQ(v[1].toNumber(), 1);
    EXPECT_EQ(v[3].toNumber(), 3);
    EXPECT_EQ(v.length(), 3u);
    // This shared member table is what tells a vector record from a plain list with the same
    // numbers.
    EXPECT_EQ(v.table()->lookupRecord(), qvVector3::memberTable());
    EXPECT_FALSE(qvl1000::isVector(arr({1, 2, 3})));
    EXPECT_FALSE(qvl1000::isVector(Value(3)));

    // Written by entry number, read back natively.
    v.set(2, 20);
    auto n = qvVector3::fromValue(v);
    ASSERT_TRUE(n);
    expectV3(*n, 1, 20, 3);

    // A plain list becomes a vector, missing entries 0; anything else does not.
    auto fromList = qvVector3::fromValue(arr({4}));
    ASSERT_TRUE(fromList);
    expectV3(*fromList, 4, 0, 0);
    EXPECT_FALSE(qvVector3::fromValue(Value(4)));
    // One entry that is not a number refuses the whole list.
    EXPECT_FALSE(qvVector3::fromValue(arr({1, "two", 3})));
}

TEST_F(VectorTest, DirectNotationTravelsWithTheRecord) {
    qvVector3 v(0, 5, 0);
    v.directnotation = true;
    Value rec = v.toValue();
    // The flag is stored under its name beside the numbered entries, and fromValue picks it up
    // from there; a plain list without it reads as false.
    EXPECT_TRUE(rec["directnotation"].truthy());
    EXPECT_TRUE(qvVector3::fromValue(rec)->directnotation);
    EXPECT_FALSE(qvVector3::fromValue(arr({0, 5, 0}))->directnotation);
}

TEST_F(VectorTest, CopiesKeepTheirType) {
    Value v = qvVector3(1, 2, 3).toValue();
    Value copy = qvl1100::qvUTable::deepcopy(v);
    // The copy has a table of its own, so writing to one does not change the other, yet isVector
    // still recognises it.
    EXPECT_NE(copy.table(), v.table());
    EXPECT_TRUE(qvl1000::isVector(copy));
    // The class helper sees the members through the lookup record.
    auto flat = Class::flatten({v});
    EXPECT_TRUE(flat->get("vector").truthy());
    EXPECT_TRUE(flat->get("dot").isFunction());
}

TEST_F(VectorTest, MemberFunctionsOnRecords) {
    Value mod(qvVector3::memberTable());
    // Members are called by name as a script would. "new" takes just the components, while invoke
    // puts the record in front of the arguments given.
    Value a = mod["new"].call({1, 2, 3});
    Value b = mod["new"].call({1, 2, 3});
    EXPECT_TRUE(Class::invoke(a, "__eq", {b}).truthy());
    EXPECT_EQ(Class::invoke(a, "__tostring").str(), "[1.000000 2.000000 3.000000]");
    EXPECT_EQ(Class::invoke(a, "dot", {b}).toNumber(), 14);

    Value sum = Class::invoke(a, "__add", {b});
    EXPECT_TRUE(qvl1000::isVector(sum));
    EXPECT_EQ(sum[3].toNumber(), 6);
    EXPECT_NE(sum.table(), a.table());  // operators make new vectors

    Value scaled = Class::invoke(a, "__mul", {10});
    EXPECT_EQ(scaled[2].toNumber(), 20);
    Value halves = Class::invoke(a, "__div", {2});
    EXPECT_EQ(halves[1].toNumber(), 0.5);

    // In-place methods change the record itself.
    Class::invoke(a, "rotate2d", {1, 0, 90});
    EXPECT_NEAR(a[1].toNumber(), 0, 1e-12);
    EXPECT_EQ(a[2].toNumber(), 1);
    EXPECT_EQ(a[3].toNumber(), 3);
    Class::invoke(a, "zero");
    EXPECT_EQ(a[3].toNumber(), 0);

    Value n = mod["new"].call({});
    EXPECT_EQ(n[1].toNumber(), 0);
    // Components left out are stored as 0, not left nil, so the list still has three entries.
    EXPECT_EQ(n.length(), 3u);
}

TEST_F(VectorTest, EachTypeHasOnlyItsOwnOperators) {
    struct Case {
        const TablePtr& members;
        const char* name;
        bool present;
    } cases[] = {
        {qvVector2::memberTable(), "__eq", false},
        {qvVector2::memberTable(), "__div", false},
        {qvVector2::memberTable(), "__tostring", false},
        {qvVector2::memberTable(), "cross", false},
        {qvVector2::memberTable(), "dot", true},
        {qvVector3::memberTable(), "__eq", true},
        {qvVector3::memberTable(), "randomv", true},
        {qvVector4::memberTable(), "cross", true},
        {qvVector4::memberTable(), "zero", false},
        {qvVector4::memberTable(), "__div", true},
    };
    // Pins down which names each table has, absences included: adding an operator to a type
    // changes how its records behave.
    for (const auto& c : cases) EXPECT_EQ(c.members->has(c.name), c.present) << c.name;

    // Two qvVector2 records with the same components are still two values.
    Value p = qvVector2(1, 2).toValue(), q = qvVector2(1, 2).toValue();
    // qvVector2 has no "__eq", so records compare by table identity: p equals itself but not q.
    EXPECT_FALSE(p == q);
    EXPECT_TRUE(p == p);
}

TEST_F(VectorTest, Vector4RecordTimesAMatrixListOrAVector) {
    Value v = qvVector4(1, 2, 3, 4).toValue();
    Value identity = arr({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    // "__mul" goes by its operand: this list of 16 numbers is taken as a matrix, while a vector
    // multiplies component by component, so the fourth entry of v times v is 4*4 = 16.
    Value same = Class::invoke(v, "__mul", {identity});
    EXPECT_TRUE(Class::invoke(same, "__eq", {v}).truthy());
    Value sq = Class::invoke(v, "__mul", {v});
    EXPECT_EQ(sq[4].toNumber(), 16);
    Value plus = Class::invoke(v, "__add", {1});
    EXPECT_EQ(plus[1].toNumber(), 2);
    EXPECT_EQ(plus[4].toNumber(), 5);
}

TEST_F(VectorTest, UnsupportedOperandsLogAndGiveNil) {
    LogCapture log;
    Value v3 = qvVector3(1, 2, 3).toValue();
    struct Case {
        const char* what;
        const char* op;
        Args args;  // the vector first where the operation has one
    } cases[] = {
        {"vector3 + number", "__add", {v3, 1}},
        {"vector3 - number", "__sub", {v3, 1}},
        {"number on the left", "__mul", {2, v3}},
        {"rotate2d without numbers", "rotate2d", {v3, "a", 0, 90}},
        {"new with text", "new", {"x"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Counted anew for each case, so every refusal has to add a log line of its own.
        size_t before = log.lines.size();
        // Called straight from the member table and not through invoke, because two of the cases
        // do not have a vector as first argument.
        EXPECT_TRUE(qvVector3::memberTable()->get(c.op).call(c.args).isNil());
        EXPECT_GT(log.lines.size(), before);
    }
    EXPECT_TRUE(log.has("qvVector3"));
    // The record was left alone by the refused in-place call.
    EXPECT_EQ(v3[1].toNumber(), 1);
}

}  // namespace
