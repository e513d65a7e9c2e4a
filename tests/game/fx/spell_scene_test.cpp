// A spell opened in the playroom, then the room or the whole care scene left mid-animation: the
// animation goes with it, its end event never comes and nothing acts on the egg actor after.
#include "game/microgames/mg_fixture.h"

#include "game/data/spellRecords.h"
#include "game/comps/actor/spellAnimation.h"
#include "game/views/care/svPlayroom.h"
#include "game/views/care/vGame.h"

namespace testmg {
namespace {

struct SpellScene : MgFixture {
    Value spells() const { return data::spellRecords::userSpells(user()->data); }
    std::shared_ptr<game::views::svPlayroom> playroom() const {
        return std::dynamic_pointer_cast<game::views::svPlayroom>(s->sv);
    }
};

TEST_F(SpellScene, LeavingMidSpellEndsTheAnimationWithoutItsEvent) {
    struct Case {
        const char* spell;
        const char* leave;  // "room" or "scene"
        double after;       // ms after the bottle opens
    };
    const Case cases[] = {{"sppieface", "room", 500},        {"sppieface", "scene", 1200},
                          {"spsparklesurprise", "scene", 800}, {"spballofspiders", "room", 1500},
                          {"spballofspiders", "scene", 2000}};
    record({"evtSpellAnimDone"});
    double ts = 1;
    for (const auto& c : cases) {
        events.clear();
        spells().set(spells().length() + 1, tbl({{"RU", "me"}, {"SU", "Ann"}, {"TS", ts++}, {"EP1", c.spell}, {"EP2", 1},
                                                 {"EP3", 1}, {"EP4", egg->_id}}));
        enter("playroom");
        auto p = playroom();
        ASSERT_TRUE(p) << c.spell;
        ASSERT_FALSE(p->spellBottles.empty()) << c.spell;
        auto anim = p->spellBottles[0].animation;
        ASSERT_TRUE(anim) << c.spell;
        p->onSpellTouch(0, tbl({{"phase", "ended"}}));
        run(c.after);
        ASSERT_TRUE(anim->played) << c.spell;
        if (std::string(c.leave) == "room") s->gotoRoom("kitchen", true);
        else app->gotoView("views.vNursery");
        run(6000);
        EXPECT_TRUE(anim->destroyed) << c.spell << " " << c.leave;
        EXPECT_EQ(seen("evtSpellAnimDone"), 0) << c.spell << " " << c.leave;
        anim.reset();
        if (std::string(c.leave) == "scene") s = nullptr;
    }
}

}  // namespace
}  // namespace testmg
