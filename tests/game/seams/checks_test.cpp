// The checks of debug and test builds (platform/core/seams.h) through the real bus and the real
// readers: each misfit is refused with the event or option, the field and both places.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/declarations.h"
#include "game/tutorial/tutorialrules.h"
#include "platform/core/runtime.h"
#include "platform/core/seams.h"

namespace {

using platform::Value;
namespace seams = platform::seams;

#if HW_SEAM_CHECKS

// Collects the faults of one case instead of failing the test.
struct Faults {
    // Declared before old, so it is already constructed when the constructor puts the handler in
    // place.
    std::vector<std::string> seen;
    // The handler that was active before; the destructor puts it back, so nested collectors must
    // end in the reverse order of their creation.
    seams::FaultHandler old;
    // The handler captures this, so a copy would leave faults going to the first object. Keep it a
    // plain local.
    Faults() : old(seams::setFaultHandler([this](const std::string& m) { seen.push_back(m); })) {}
    ~Faults() { seams::setFaultHandler(old); }
    std::string all() const {
        std::string out;
        for (const auto& s : seen) out += s + "\n";
        return out;
    }
};

// Runs during static initialisation, before gtest starts a test, so both probes exist whichever
// tests are selected. A question mark makes a field optional: the "fits" case leaves out note and
// spot without a fault. The fields in braces belong to the inner table and are required once that
// table is sent, which the "inner field" case relies on.
const bool kDeclared = [] {
    seams::declareEvents("tests/game/seams/checks_test.cpp",
                         {{"evtSeamProbe", "egg:obj count:num note?:text spot?:table{x:num y:num}"}});
    seams::declareOptions("tests/game/seams/checks_test.cpp", {{"seam.probe", "+display time:num=300"}});
    return true;
}();

struct DispatchCase {
    const char* what;
    Value payload;
    const char* expect;  // in the message; empty: no fault
};

TEST(SeamChecks, ADispatchThatDoesNotFitItsDeclarationIsRefused) {
    game::declareSeams();
    // The field needs a real object; the "wrong kind" case sends the text "e1" in its place.
    auto egg = std::make_shared<platform::Object>();
    const DispatchCase cases[] = {
        {"fits", platform::tbl({{"name", "evtSeamProbe"}, {"egg", Value(egg)}, {"count", 2}}), ""},
        {"missing", platform::tbl({{"name", "evtSeamProbe"}, {"egg", Value(egg)}}), "without its required field \"count\""},
        {"undeclared", platform::tbl({{"name", "evtSeamProbe"}, {"egg", Value(egg)}, {"count", 1}, {"points", 3}}),
         "undeclared field \"points\""},
        {"wrong kind", platform::tbl({{"name", "evtSeamProbe"}, {"egg", "e1"}, {"count", 1}}), "field \"egg\" is sent as text, declared obj"},
        {"inner field", platform::tbl({{"name", "evtSeamProbe"}, {"egg", Value(egg)}, {"count", 1}, {"spot", platform::tbl({{"x", 1}})}}),
         "required field \"spot.y\""},
        {"no declaration", platform::tbl({{"name", "evtSeamNobody"}}), "\"evtSeamNobody\" is sent but declared nowhere"},
    };
    for (const auto& c : cases) {
        // A new collector for each case, so the count starts at zero and no fault is charged to
        // the next case.
        Faults f;
        // This test registers no listener, so the faults come from the dispatch itself and not
        // from a read.
        platform::runtime().dispatchEvent(c.payload);
        if (!*c.expect) {
            EXPECT_TRUE(f.seen.empty()) << c.what << ": " << f.all();
            continue;
        }
        // Exactly one fault is allowed. The assertion also guards the index below, since it leaves
        // the test when seen is empty.
        ASSERT_EQ(f.seen.size(), 1u) << c.what << ": " << f.all();
        EXPECT_NE(f.seen[0].find(c.expect), std::string::npos) << c.what << ": " << f.seen[0];
        // the sender's place: this file
        EXPECT_NE(f.seen[0].find("tests/game/seams/checks_test.cpp:"), std::string::npos) << c.what << ": " << f.seen[0];
    }
}

TEST(SeamChecks, AListenersReadOfAFieldItsEventLacksIsRefusedWithBothPlaces) {
    auto egg = std::make_shared<platform::Object>();
    // Of the four reads only reward may be refused: note is absent but declared, and growth is
    // undeclared but was set on the event before it was read.
    const auto id = platform::runtime().addEventListener("evtSeamProbe", [](const Value& e) -> Value {
        (void)e["count"];   // declared
        (void)e["note"];    // declared, absent
        (void)e["reward"];  // declared nowhere
        e.set("growth", 3);
        (void)e["growth"];  // a listener's reply
        return {};
    });
    // Installed after the listener is added, so the registration is not part of the count.
    Faults f;
    platform::runtime().dispatchEvent(platform::tbl({{"name", "evtSeamProbe"}, {"egg", Value(egg)}, {"count", 1}}));
    // Removed before the first ASSERT, which returns from the test on failure and would leave the
    // listener on the shared runtime for later tests.
    platform::runtime().removeEventListener(id);
    ASSERT_EQ(f.seen.size(), 1u) << f.all();
    const std::string& m = f.seen[0];
    EXPECT_NE(m.find("event \"evtSeamProbe\" has no field \"reward\""), std::string::npos) << m;
    // reader, then sender, both in this file, on different lines
    const size_t read = m.find("read at tests/game/seams/checks_test.cpp:"), sent = m.find("sent at tests/game/seams/checks_test.cpp:");
    EXPECT_NE(read, std::string::npos) << m;
    EXPECT_NE(sent, std::string::npos) << m;
}

TEST(SeamChecks, AListenerForAnUndeclaredEventIsRefused) {
    Faults f;
    // Nothing is dispatched here: the refusal comes from the registration, and the count of one
    // shows that the removal adds none.
    const auto id = platform::runtime().addEventListener("evtSeamNeverDeclared", [](const Value&) -> Value { return {}; });
    platform::runtime().removeEventListener(id);
    ASSERT_EQ(f.seen.size(), 1u) << f.all();
    EXPECT_NE(f.seen[0].find("\"evtSeamNeverDeclared\" is listened for but declared nowhere: listened at tests/game/seams/"),
              std::string::npos)
        << f.seen[0];
}

TEST(SeamChecks, AnOptionItsFactoryDoesNotDeclareIsRefused) {
    struct Case {
        Value options;
        const char* expect;
    } cases[] = {
        {platform::tbl({{"time", 100}, {"x", 3}}), ""},
        {platform::tbl({{"points", platform::arr({1, 2})}}), "options of \"seam.probe\" have no \"points\": given at tests/game/seams/"},
        {platform::tbl({{"time", "soon"}}), "option \"time\" of \"seam.probe\" is given as text, declared num"},
    };
    for (const auto& c : cases) {
        Faults f;
        {
            // The object needs a name: an unnamed temporary would be destroyed at the semicolon,
            // before the read that follows. That read adds no fault even in the second case, where
            // time is declared but not given.
            const seams::Options checked("seam.probe", c.options);
            (void)c.options["time"];
        }
        if (!*c.expect) EXPECT_TRUE(f.seen.empty()) << f.all();
        else {
            ASSERT_EQ(f.seen.size(), 1u) << f.all();
            EXPECT_NE(f.seen[0].find(c.expect), std::string::npos) << f.seen[0];
        }
    }
    // a read of an option nobody declared, while the factory runs
    Faults f;
    // This table fits the declaration, so the one expected fault can only come from the read.
    Value opts = platform::tbl({{"time", 1}});
    {
        const seams::Options checked("seam.probe", opts);
        (void)opts["duration"];
    }
    ASSERT_EQ(f.seen.size(), 1u) << f.all();
    EXPECT_NE(f.seen[0].find("options of \"seam.probe\" have no \"duration\": read at tests/game/seams/checks_test.cpp:"), std::string::npos)
        << f.seen[0];
}

TEST(SeamChecks, DataThatNamesAFieldOrOptionNobodyDeclaresIsRefusedAtLoad) {
    game::declareSeams();
    Faults f;
    EXPECT_TRUE(seams::fieldOf("evtSeamProbe", "count", "a test table"));
    EXPECT_TRUE(seams::fieldOf("evtSeamProbe", "spot.x", "a test table"));
    // spot declares x and y but not z, so a dotted path is checked down to its inner field.
    EXPECT_FALSE(seams::fieldOf("evtSeamProbe", "spot.z", "a test table"));
    EXPECT_FALSE(seams::fieldOf("evtSeamProbe", "reward", "a test table"));
    EXPECT_FALSE(seams::eventNamed("evtSeamNobody", "a test table"));
    // The probes above do not declare verb.show; it needs the declareSeams call at the top of this
    // test.
    EXPECT_FALSE(seams::optionOf("verb.show", "points", "a test table"));
    ASSERT_EQ(f.seen.size(), 4u) << f.all();
    // Faults are collected in call order: spot.z is at 0, reward at 1, evtSeamNobody at 2 and
    // points at 3.
    EXPECT_NE(f.seen[1].find("event \"evtSeamProbe\" has no field \"reward\" (named by a test table, declared in "), std::string::npos)
        << f.seen[1];
}

// The shipped tutorial rules, badges and visits load without a refusal (their loaders check them).
TEST(SeamChecks, TheShippedRuleTableFitsTheDeclarations) {
    game::declareSeams();
    Faults f;
    const Value rules = tutorial::tutorialrules::rules();
    // Without a lower bound, a table that loaded empty would pass with no rule checked.
    EXPECT_GT(rules.length(), 100u);
    EXPECT_TRUE(f.seen.empty()) << f.all();
}

TEST(SeamChecks, EveryDeclarationParses) {
    // Here the collector goes in before declareSeams, so a refusal raised while declaring counts
    // too.
    Faults f;
    game::declareSeams();
    for (const auto* s : seams::events())
        for (const auto& field : s->fields) EXPECT_NE(field.kinds, 0u) << s->name << "." << field.name;
    EXPECT_TRUE(f.seen.empty()) << f.all();
}

#endif

}  // namespace
