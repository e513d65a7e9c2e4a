/*
 * Lays the session's dead eggs out in a cover flow over a memorial panel and sells the revival of
 * the one in front. init builds the empty row, the panel and the buttons; onStart then fills the
 * row through addItem, and eggsLoaded reveals it a moment later. When the flow snaps, snapped
 * makes that egg the current one, and a purchase on the charm button passes it to onEggTouched,
 * which revives it and leaves for the nursery. The flow and graves must stay in the same order,
 * because a snap reports nothing but a position. Once torn_ is set, late timers and snaps do
 * nothing.
 */
#include "game/views/nursery/vGraveyard.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/ui/controls/qvCoverFlow.h"
#include "game/context.h"
#include "game/art/palette.h"
#include "game/comps/hud/charmButton.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/services/hudCommon.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/util/require.h"
#include "platform/core/engine.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

// Milliseconds for the panel's slides, both the entry in init and the later moves in slidePanel,
// so that they run at one pace.
constexpr double kSlideMs = 200;
constexpr double kEpitaphGap = 4;  // between the epitaph and the raised confirm button

platform::TransitionOptions over(double ms) {
    platform::TransitionOptions o;
    o.time = ms;
    return o;
}

double edgeBuffer() { return data::models::tuning("edgeBuffer", 8); }

// The result can be null, so the colour is set behind a test and the callers test it again before
// use.
platform::TextObjectPtr text(const platform::GroupPtr& g, const std::string& s, double x, double y, const char* font,
                             double size, const std::string& align = "center", double width = 0) {
    platform::TextOptions o;
    o.text = s;
    o.x = x;
    o.y = y;
    o.font = font;
    o.fontSize = size;
    o.align = align;
    o.width = width;
    auto t = display::newText(g, o);
    if (t) t->setFillColor(art::kInk);
    return t;
}

}  // namespace

void vGraveyard::registerScene() {
    qvl1000::classes().add(std::string(util::kGameNamespace) + "." + kModule,
                           [](const Value& options) -> std::shared_ptr<qvl1000::qvClassBase> { return create(options); });
}

void vGraveyard::init(const Value& options) {
    // A second init returns at once. The flag goes up before the base init runs, so a call that
    // comes back in from there cannot build the scene twice.
    if (built_) return;
    built_ = true;
    name = "vGraveyard";
    qvl1000::qvViewBase::init(options);
    auto g = group();
    auto& as = AS();
    auto app = game::context();
    if (auto bg = display::newImageRect(g, "art/menus/death/bg_graveyard.png", 1204, 720))
        bg->setPosition(as.content.centerX, as.content.centerY);

    // Created without a parent and inserted into the flow's own group below, so the eggs move and
    // fade together with the flow.
    items = display::newGroup();
    // Our cover flow measures its snap point from its own group, so the row needs no shift of its
    // own to put the front egg in the middle of the screen.
    items->setPosition(0, 0);
    flow = qvl1100::qvCoverFlow::create(tbl({{"parent", Value(g)},
                                              {"snapon", as.w30},
                                              {"width", as.w80},
                                              {"x", as.w10},
                                              {"xf", 2.06},
                                              {"xd", 584},
                                              {"yf", 1.2},
                                              {"yd", 180},
                                              {"sf", 1.75},
                                              {"sd", 0.6},
                                              {"updateitems", false},
                                              {"itemui", Value(items)}}));
    // The snap listener and the button callbacks hold the scene weakly: the scene owns the objects
    // that store them, and a strong pointer would keep it alive in a circle.
    std::weak_ptr<vGraveyard> weak = std::static_pointer_cast<vGraveyard>(shared_from_this());
    if (flow && flow->ui) {
        if (auto fg = std::dynamic_pointer_cast<platform::Group>(flow->ui)) fg->insert(items);
        flow->ui->setY(as.content.top + as.height * 0.55);
        // The row stays transparent while the eggs load; eggsLoaded fades it in.
        flow->ui->setAlpha(0);
        flow->ui->addEventListener("snapped", [weak](const Value& e) -> Value {
            // An event without an idx yields 0, which snapped turns away as out of range.
            if (auto s = weak.lock(); s && !s->torn_) s->snapped(e["idx"].toInt(0));
            return {};
        });
    }

    // The open baskets: owned slots no egg of the player's holds.
    auto user = data::models::sessionUser();
    std::vector<death::EggPtr> mine;
    if (user) mine = user->getEggs();
    // onEggTouched fills the first entry, so the order of this list decides which basket a revived
    // egg gets.
    openBaskets = death::openBaskets(mine, user ? user->data["baskets"] : Value());

    panel = display::newGroup(g);
    auto box = display::newImage(panel, "art/menus/death/bx_memory.png");
    // If the art does not load, 200 stands in for its height. With that height and an edge buffer
    // of 8, the panel's centre rests 108 above the bottom of the content area.
    const double ph = box ? box->contentHeight() : 200;
    panelY = as.content.bottom - edgeBuffer() - ph / 2;
    panel->setPosition(as.content.centerX, panelY);
    nameText = text(panel, "", 0, -80, "BangoPro", 30);
    epitaphText = text(panel, "", 0, -30, "Andes", 20, "center", box ? box->contentWidth() - 60 : 560);

    Value died = app && app->manager ? app->manager->session()["died"] : Value();
    const bool anyDead = died.isTable() && !died.table()->empty();
    if (anyDead) price = death::productCharms(death::kResurrectProduct);
    // The haunted house replaces a price that exists and never creates one. An optional holding
    // 0.0 still tests true, so the free revival gets its button like a paid one.
    if (price && death::inHauntedHouse()) price = 0.0;
    // Three outcomes: dead eggs, a price and an open basket give the button; dead eggs and a price
    // without a basket give the notice; anything else leaves the panel with the name and epitaph
    // alone.
    if (anyDead && price && !openBaskets.empty()) {
        resurrectButton = comps::charmButton::create(tbl({
            {"charms", *price},
            {"parent", Value(std::static_pointer_cast<platform::Object>(panel))},
            {"buttonType", "skip"},
            {"onOpen", platform::fn([weak](const platform::Args&) -> Value {
                 if (auto s = weak.lock(); s && s->currentEgg) s->currentEgg->setMood("excited");
                 return {};
             })},
            {"onClose", platform::fn([weak](const platform::Args&) -> Value {
                 if (auto s = weak.lock(); s && s->currentEgg) s->currentEgg->setMood("expTired");
                 return {};
             })},
            {"onPurchase", platform::fn([weak](const platform::Args&) -> Value {
                 // Revives whichever egg is in front when the purchase completes, not the one that
                 // was there when the button was built.
                 if (auto s = weak.lock(); s && s->currentEgg) s->onEggTouched(s->currentEgg);
                 return {};
             })},
        }));
        if (resurrectButton && resurrectButton->group) {
            resurrectButton->group->setPosition(154, 40);
            // The label ends 20 short of the button and the angel stands 8 before the label. For a
            // button 120 wide, left is 154 - 60 - 20 = 74; a label 200 wide and an angel 40 wide
            // then put the angel's centre at 74 - 200 - 20 - 8 = -154.
            const double left = 154 - resurrectButton->group->contentWidth() / 2 - 20;
            auto label = text(panel, L("GRAVEYARD_RESURRECT"), 0, 40, "AndesExtraBold", 30);
            if (label) {
                label->setAnchor(1, 0.5);
                label->setX(left);
                if (auto angel = display::newImage(panel, "art/menus/death/angel_egg.png"))
                    angel->setPosition(left - label->contentWidth() - angel->contentWidth() / 2 - 8, 40);
            }
            // The confirm button rises over the epitaph's line: the epitaph stands on its top
            // instead, still under the name.
            if (epitaphText && resurrectButton->btnOpen) {
                // The bounds come in content coordinates while the epitaph is placed inside the
                // panel, hence the conversion. With its anchor at the bottom, a longer epitaph
                // grows upward, away from the button.
                const auto b = resurrectButton->btnOpen->contentBounds();
                const double openTop = panel->contentToLocal(0, b.yMin).y;
                epitaphText->setAnchor(0.5, 1);
                epitaphText->setY(openTop - kEpitaphGap);
            }
        }
    } else if (anyDead && price) {
        noBaskets = text(panel, L("GRAVEYARD_NO_BASKETS"), 0, 40, "AndesExtraBold", 30);
        if (noBaskets) noBaskets->setFillColor(1, 0.188, 0.29);
    }
    // Slides in from below the screen.
    panel->setY(as.screen.bottom + ph / 2);
    // The measuring above is finished before this move. The start lies half a panel height below
    // the screen, so the whole panel is out of sight at first.
    platform::engine().transitions.to(panel, {{"y", panelY}}, over(kSlideMs));
    if (app && app->coind) {
        app->coind->showBank(false);
        app->coind->inhibitStoreButtons(false);
    }

    exitButton = widgets::Button::create(tbl({
        {"defaultFile", "art/global_assets/buttons/btn_exit.png"},
        {"parent", Value(std::static_pointer_cast<platform::Object>(g))},
        {"onRelease", platform::fn([](const platform::Args&) -> Value {
             // Captures nothing of the scene and looks the context up again at both steps, since
             // the scene may be gone by the time the loading cover is up.
             if (auto a = game::context())
                 a->showLoad([] {
                     if (auto b = game::context()) b->gotoView("PREV");
                 });
             return {};
         })},
    }));
    if (exitButton)
        exitButton->setPosition(as.screen.right - edgeBuffer() - exitButton->contentWidth() / 2,
                                as.screen.bottom - edgeBuffer() - exitButton->contentHeight() / 2);
}

bool vGraveyard::onStart() {
    auto app = game::context();
    if (app) app->AT("viewgraveyard", tbl());
    Value died = app && app->manager ? app->manager->session()["died"] : Value();
    if (died.isTable()) {
        // The map is copied into a list before any egg is loaded, so nothing addItem changes in
        // the session can disturb the walk over the table. Entries that are not tables are
        // skipped.
        std::vector<std::pair<std::string, Value>> entries;
        died.table()->forEach([&](const Value& k, const Value& rec) {
            if (rec.isTable()) entries.emplace_back(k.toString(), rec);
            return true;
        });
        for (const auto& [id, rec] : entries) {
            addItem(id, rec);
            if (flow) flow->update();
        }
    }
    eggsLoaded();
    return true;
}

// Returns null, and adds nothing to the row, when the manager, the model or the actor cannot be
// had. The entries of graves therefore always hold both an egg and an actor with a ui, which
// eggsLoaded relies on.
std::shared_ptr<comps::zaririactor> vGraveyard::addItem(const std::string& eggId, const Value& record) {
    auto app = game::context();
    if (!app || !app->manager) return nullptr;
    death::EggPtr egg;
    // The callback writes to a local variable by reference, so it has to run before loadEgg
    // returns.
    app->manager->loadEgg(tbl({{"id", eggId}, {"data", record}, {"temporary", true}}),
                          [&](const Value&, const std::shared_ptr<data::models::modelBase>& m, const Value&) {
                              egg = std::dynamic_pointer_cast<data::models::modelEgg>(m);
                          });
    if (!egg) return nullptr;
    // Drawn once for good: the model shares the dead egg's record, and marked changed it is written
    // with this frame, so a kill or a later visit never draws another.
    if (death::epitaphKey(egg->data["epitaph"]).empty()) {
        egg->data.set("epitaph", static_cast<double>(util::random(static_cast<double>(death::kEpitaphs.size()))));
        egg->persistChange();
    }
    auto actor = egg->getActor(true, tbl({{"noShadow", true}}));
    if (!actor || !actor->ui) return nullptr;
    // Scales with the height of the app: 640 gives 0.65 and 1280 gives 1.3.
    const double s = AS().height * 0.65 / 640;
    actor->ui->setScale(s, s);
    actor->update();
    // Hidden until eggsLoaded shows all the actors in one go.
    actor->ui->setVisible(false);
    // These two appends belong together: the flow's item n must be graves[n - 1], or snapped would
    // show another egg's name and revive the wrong one.
    if (flow) flow->addItem(Value(actor));
    graves.push_back({egg, actor});
    return actor;
}

void vGraveyard::eggsLoaded() {
    std::weak_ptr<vGraveyard> weak = std::static_pointer_cast<vGraveyard>(shared_from_this());
    // The short delay lets the loop in onStart return first. By the time it fires the scene may be
    // gone or torn down, so both are checked before the graves are touched.
    platform::engine().timers.performWithDelay(30, [weak](const Value&) {
        auto s = weak.lock();
        if (!s || s->torn_) return;
        if (s->flow && s->flow->ui) platform::engine().transitions.to(s->flow->ui, {{"alpha", 1}}, over(200));
        for (auto& gr : s->graves) {
            gr.actor->ui->setVisible(true);
            gr.actor->setMood("expTired");
        }
        if (s->flow) s->flow->loadingComplete();
        if (auto app = game::context()) app->hideLoad(nullptr, data::models::tuning("appMinLoadSpinTime", 300));
        s->startDone();
    });
}

void vGraveyard::snapped(int idx) {
    // Positions count from 1: with three graves 1 to 3 are valid, and 3 reads graves[2].
    if (idx < 1 || idx > static_cast<int>(graves.size())) return;
    const Grave& g = graves[static_cast<size_t>(idx) - 1];
    currentEgg = g.actor;
    if (nameText) nameText->setText(g.egg->getName());
    if (!epitaphText) return;
    const std::string key = death::epitaphKey(g.egg->data["epitaph"]);
    std::string line = key.empty() ? "" : L(key);
    // Just the lines with a %s take the date of death; the others are shown as they are. Without a
    // context the placeholder becomes empty text.
    if (line.find("%s") != std::string::npos) {
        auto app = game::context();
        line = util::formatv(line, app ? app->getLocalizedDate(tbl({{"timestamp", g.egg->data["timeOfDeath"]}})) : "");
    }
    epitaphText->setText(line);
}

void vGraveyard::onEggTouched(const std::shared_ptr<comps::zaririactor>& actor) {
    // Turns away a second purchase while the scene is already leaving, and any call without a
    // basket or a price to hand to death::resurrect.
    if (resurrected || !actor || openBaskets.empty() || !price) return;
    death::EggPtr egg;
    for (auto& gr : graves)
        if (gr.actor == actor) egg = gr.egg;
    if (!egg) return;
    // Both values are read before the revival works on the egg, and copied into the callback,
    // which can then run without the scene.
    const bool shared = egg->data["isMultiplayer"].truthy();
    const std::string eggName = egg->getName();
    // The charm button took the price already (and only when the purse covered it).
    if (!death::resurrect(egg, openBaskets.front(), *price, true)) return;
    // Set after a success and not before, so a failed attempt can be repeated.
    resurrected = true;
    auto app = game::context();
    if (!app) return;
    app->showLoad([shared, eggName] {
        auto a = game::context();
        if (!a) return;
        Value opts = tbl({{"fromView", "vGraveyard"}});
        // The nursery tells the player the shared egg is theirs now.
        if (shared) opts.set("reviveMPEgg", eggName);
        a->gotoView("views.vNursery", opts);
    });
}

void vGraveyard::slidePanel(bool down) {
    // panelDown records where the panel is heading, not where it is. Since it starts false, the
    // calls with false from update leave the entry slide alone.
    if (!panel || panelDown == down) return;
    panelDown = down;
    auto& as = AS();
    // The running slide has to stop first, or two transitions would pull at the panel's y. The new
    // one starts from wherever the panel is.
    platform::engine().transitions.cancel(panel);
    const double y = down ? as.screen.bottom + panel->contentHeight() / 2 : panelY;
    platform::engine().transitions.to(panel, {{"y", y}}, over(kSlideMs));
    if (auto app = game::context(); app && app->coind) {
        if (down) app->coind->hideBank();
        else app->coind->showBank(false);
    }
}

void vGraveyard::update() {
    qvl1000::qvViewBase::update();
    if (torn_ || !flow) return;
    flow->update();
    // The panel leaves while the row has the focus and returns once the focus is gone and sx is
    // zero. In between neither branch runs, so it stays down.
    if (flow->hasfocus) slidePanel(true);
    else if (!flow->sx) slidePanel(false);
}

void vGraveyard::teardown() {
    // The flag guards this scene's own clean-up against a second pass and is raised first, so
    // snaps, the reveal timer and update stop before graves and the flow go. The base teardown
    // runs on each call.
    if (!torn_) {
        torn_ = true;
        data::models::appSession().set("singleEggBuyMode", Value());
        if (auto app = game::context(); app && app->coind) app->coind->hideBank();
        // The actors first: the row's group destroys what is drawn into it as it goes, so an
        // actor destroyed after the flow would be destroyed twice.
        for (auto& gr : graves)
            if (gr.actor) gr.actor->destroy();
        graves.clear();
        if (flow) flow->destroy();
        flow = nullptr;
        currentEgg = nullptr;
        resurrectButton = nullptr;
    }
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views
