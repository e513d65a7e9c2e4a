/*
 * Lets the player choose one of three randomly drawn eggs of a type, by tap or by dragging it to
 * the centre, and then name it. The pen namespace holds the rules for traits, price, basket and
 * invitation tags, and the trait functions take their random source as a parameter. init() draws
 * the candidates and builds the buttons and panel. Touches reach onEggTouch(), which ends in
 * selectEgg() or puts the egg back. The member selected, 0 for none, decides where eggs stand,
 * which panel is shown and whether the adopt or a store button appears, so it has to be set before
 * the methods that read it are called.
 */
#include "game/views/nursery/vAdoptionPen.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/utils/InputFocusManager.h"
#include "game/context.h"
#include "game/addons/addonEggPrefs.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/stats/stattables.h"
#include "game/popups/eggRenaming.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/widgets/button.h"
#include "game/widgets/infobubble.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/widgets/switch.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace focus = utils::InputFocusManager;

namespace pen {

// The order matters: dominantPersonality() walks the weights in it and indexes it with a draw from
// 1 to 6. If a name is added or removed, that 6 has to follow.
const std::vector<std::string>& personalities() {
    static const std::vector<std::string> p = {"normal", "cute", "pretty", "nerdy", "dark", "athletic"};
    return p;
}

// Picks a name with a chance in proportion to its weight. Weights that are missing, zero or
// negative are left out, and when nothing usable remains each of the six names can be drawn.
std::string dominantPersonality(const Value& body, const Draw& draw) {
    Value w = body["startingPersonWeights"];
    std::vector<std::pair<std::string, double>> weights;
    double sum = 0;
    if (w.isTable())
        for (const auto& p : personalities()) {
            const double v = w[p].toNumber(0);
            if (v > 0) {
                weights.emplace_back(p, v);
                sum += v;
            }
        }
    // A sum below 1 would make the upper end of the draw 0, so it is treated like having no
    // weights. The clamp keeps the index inside the list even if draw strays from its range.
    if (weights.empty() || sum < 1) {
        Log::warn("weighted values not defined for this egg!");
        return personalities()[static_cast<size_t>(std::clamp(draw(1, 6), 1, 6) - 1)];
    }
    // Each weight is a stretch of the range 1 to sum. With normal 50, cute 30 and dark 20, a draw
    // of 60 passes normal, leaves 10, and lands in cute. A fractional sum is rounded down, so the
    // draw stays within the total.
    double r = draw(1, static_cast<int>(std::floor(sum)));
    for (const auto& [name, v] : weights) {
        if (r <= v) return name;
        r -= v;
    }
    // Reached just when no stretch took the draw, for example if it was larger than the sum; the
    // last weighted name is used then.
    return weights.back().first;
}

// The dominant personality gets the full starting value, 100 unless the body gives one, and the
// others each get their own percentage of it. With a value of 80 and a draw of 25, a personality
// gets 20.
Value personalityValues(const Value& body, const std::string& dominant, const Draw& draw) {
    const double top = body["startingPersonValue"].isNumber() ? body["startingPersonValue"].toNumber() : 100;
    const int lo = static_cast<int>(data::models::tuning("nonDominantPersonPercentMin", 20));
    const int hi = static_cast<int>(data::models::tuning("nonDominantPersonPercentMax", 60));
    Value out = tbl();
    for (const auto& p : personalities()) {
        if (p == dominant) out.set(p, top);
        else out.set(p, top * draw(std::min(lo, hi), std::max(lo, hi)) / 100.0);
    }
    return out;
}

// Builds the text key of a food category: "fruit" becomes "FDCAT_FRUIT". The cast to unsigned char
// is needed because toupper() is undefined for negative char values.
std::string foodCategoryKey(const std::string& category) {
    std::string up = category;
    for (auto& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "FDCAT_" + up;
}

namespace {
// Removes the drawn entry from the list, so later draws from the same list cannot return it again.
// An empty list gives an empty string, and the clamp keeps a stray draw from indexing outside the
// list.
std::string takeFrom(std::vector<std::string>& list, const Draw& draw) {
    if (list.empty()) return {};
    const size_t at = static_cast<size_t>(std::clamp(draw(1, static_cast<int>(list.size())), 1, static_cast<int>(list.size())) - 1);
    std::string s = list[at];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    return s;
}
// The preference sets carry their food category as a key, not as a value. An empty string means
// there is no table or no entry, and makeTraits() then keeps the generic text.
std::string firstKey(const Value& set) {
    std::string k;
    if (set.isTable())
        set.table()->forEach([&](const Value& key, const Value&) {
            k = key.toString("");
            return false;
        });
    return k;
}
}  // namespace

// pool and moods are passed by reference and shrink with each call, which is what keeps the
// candidates' texts and moods apart. The entries of likes have fixed roles: 0 and 1 are likes, 2
// and 3 are dislikes, and the rows of the bubble in createPanel() rely on this.
Traits makeTraits(const std::string& eggType, std::vector<std::string>& pool, std::vector<std::string>& moods,
                  const Value& basePref, const Draw& draw) {
    Traits t;
    Value body = data::stats::stattables::getBody(eggType);
    t.dominant = dominantPersonality(body, draw);
    t.perst = personalityValues(body, t.dominant, draw);
    for (int i = 0; i < 4; ++i) t.likes.push_back(takeFrom(pool, draw));
    t.basePref = basePref;
    const std::string like = firstKey(basePref["like"]), dislike = firstKey(basePref["dislike"]);
    // One of the two generic likes gives way to the real food preference: draws of 1 and 2 give
    // index 0 and 1. For the dislike below, the same draws give 2 and 3. The four entries must
    // exist before this, since they are overwritten in place.
    if (!like.empty()) t.likes[static_cast<size_t>(draw(1, 2) - 1)] = L(foodCategoryKey(like));
    if (!dislike.empty()) t.likes[static_cast<size_t>(draw(1, 2) + 1)] = L(foodCategoryKey(dislike));
    t.mood = takeFrom(moods, draw);
    return t;
}

// The buyer's own egg comes on top of one for each owner in the list. A base of 500 with three
// owners costs 2000 when paying for them and 500 otherwise.
double priceWithFriends(double base, bool payFor, size_t owners) {
    return payFor ? base + base * static_cast<double>(owners) : base;
}

// Keeps the session's basket if it is owned and free, and otherwise takes the first owned basket
// that is free. With baskets 1, 2 and 3 owned and 1 occupied, a session basket of 1 becomes 2. The
// result is empty when every owned basket is occupied.
std::optional<int> settleBasket(std::optional<int> session, const std::vector<int>& owned, const std::vector<int>& occupied,
                                bool referral) {
    auto has = [](const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); };
    auto firstFree = [&]() -> std::optional<int> {
        for (int b : owned)
            if (!has(occupied, b)) return b;
        return std::nullopt;
    };
    std::optional<int> chosen = session;
    // A referral may name a basket outside the owned list. The check for an occupied basket
    // further down still applies to it.
    if (!session || !(referral || has(owned, *session))) {
        Log::warn("there is funny business in vAdoptionPen");
        chosen = firstFree();
    }
    if (chosen && has(occupied, *chosen)) chosen = firstFree();
    return chosen;
}

// Builds a flat filter list: notifMulti first, then one NRUN entry per name with an OR between
// neighbours. Names a and b give notifMulti, a, OR, b. With no names just the notifMulti entry is
// left.
Value inviteTags(const std::vector<std::string>& names) {
    Value tags = platform::arr({});
    tags.table()->append(tbl({{"key", "notifMulti"}, {"relation", "="}, {"value", 1}}));
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) tags.table()->append(tbl({{"operator", "OR"}}));
        tags.table()->append(tbl({{"key", "NRUN"}, {"relation", "="}, {"value", names[i]}}));
    }
    return tags;
}

}  // namespace pen

namespace {

constexpr const char* kFocusName = "vAdoptionPen";

// Adapts util::random() to the whole number draw that the pen functions expect.
int drawInt(int a, int b) { return static_cast<int>(util::random(static_cast<double>(a), static_cast<double>(b))); }

std::vector<std::string> happyMoods() {
    std::vector<std::string> out;
    Value list = data::models::tuningValue("ADOPTION_EXPRESSION_HAPPY");
    for (size_t i = 1; list.isTable() && i <= list.length(); ++i)
        if (list[static_cast<int>(i)].isString()) out.push_back(list[static_cast<int>(i)].str());
    // Each of the three candidates takes a mood off the list, so fewer than three usable entries
    // would leave one without. The built-in list replaces a short one entirely instead of topping
    // it up.
    if (out.size() < 3) out = {"happy", "happy2", "extrahappy", "excited", "smirk"};
    return out;
}

// A label key adds a text to the options, which has to happen before the button is created from
// them. The callback may be empty; a release then does nothing.
std::shared_ptr<widgets::Button> makeButton(const platform::GroupPtr& parent, const char* file, double x, double y,
                                            std::function<void()> onRelease, const char* labelKey = nullptr) {
    Value o = tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(parent))},
                   {"defaultFile", file},
                   {"onRelease", platform::fn([onRelease](const platform::Args&) -> Value {
                        if (onRelease) onRelease();
                        return {};
                    })}});
    if (labelKey) widgets::addBuyLabel(o, L(labelKey));
    auto b = widgets::Button::create(o);
    if (b) b->setPosition(x, y);
    return b;
}

}  // namespace

void vAdoptionPen::registerView() {
    auto& reg = qvl1000::classes();
    if (!reg.has(kModulePath)) reg.add<vAdoptionPen>(kModulePath);
}

// Creates everything the screen needs, so the order of the steps counts. The layers come before
// the candidates, the buttons before the panel, and selectEgg(0) last, because it touches all of
// them.
void vAdoptionPen::init(const Value& options) {
    qvl1000::qvViewBase::init(options);
    auto app = game::context();
    auto& as = AS();
    opts = options.isTable() ? options : tbl();
    eggType = opts["eggType"].toString("normal");
    cost = baseCost = opts["cost"].toNumber(0);
    // Reduces the currency to two values: a missing one counts as coins, and whatever is not
    // "coins" becomes charms. The comparisons with "coins" further on depend on this.
    costType = opts["costType"].toString("coins") == "coins" ? "coins" : "charms";
    isMultiplayer = opts["isMultiplayer"].truthy();
    isReferral = opts["isReferral"].truthy();
    // The pen's own copy of the owner list.
    ownerList = platform::arr({});
    if (opts["ownerList"].isTable())
        for (size_t i = 1; i <= opts["ownerList"].length(); ++i) ownerList.table()->append(opts["ownerList"][static_cast<int>(i)]);
    // The first entry is replaced by a generated name in lower case. It changes the pen's copy,
    // while toStore() and goBack() hand on the list from opts as it came in.
    if (opts["addUserNameToOwner"].truthy() && app && ownerList.length() > 0) {
        std::string n = app->generateReferralUniqueName();
        std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        ownerList.set(1, n);
    }
    // Put into the session so that toStore() can read it from there and pass it along in the
    // return arguments.
    if (opts["basketid"].isNumber() && app) app->session.set("basketid", opts["basketid"]);

    auto g = group();
    auto bg = platform::display::newImageRect(g, "art/menus/adoption/bg_variations.png", 1204, 720);
    bg->setPosition(as.content.centerX, as.content.centerY);
    // Creation order is drawing order: eggs in penLayer stand behind the foreground picture, those
    // in topLayer in front of it. The foreground takes no touches, so the eggs behind it can still
    // be picked.
    penLayer = platform::display::newGroup(g);
    auto fg = platform::display::newImage(g, "art/menus/adoption/fg_variations.png");
    fg->setPosition(as.content.centerX, as.content.bottom - 240);
    fg->setHitTestable(false);
    topLayer = platform::display::newGroup(g);

    // The three candidates share one pool of generic likes and one list of moods.
    std::vector<std::string> pool;
    // Three candidates take four texts each, twelve of these thirty, so the pool does not run out.
    for (int i = 1; i <= 30; ++i) pool.push_back(L(util::formatv("ADOPTION_GENERIC_PREF_%02d", i)));
    std::vector<std::string> moods = happyMoods();
    std::weak_ptr<vAdoptionPen> weak = std::static_pointer_cast<vAdoptionPen>(shared_from_this());
    for (int i = 0; i < 3; ++i) {
        Candidate c;
        c.actor = comps::zaririactor::create(tbl({{"eggtype", eggType},
                                                  {"showGrowthStage", 1},
                                                  {"noShadow", true},
                                                  {"parent", Value(std::static_pointer_cast<platform::Object>(penLayer))}}));
        c.traits = pen::makeTraits(eggType, pool, moods, addons::addonEggPrefs::generateRandomPreferences(), drawInt);
        if (c.actor) {
            c.actor->setMood(c.traits.mood, 0, true);
            // The listener keeps the number and not a reference to c, because c is moved into the
            // vector after this and the vector may move its elements as it grows.
            const int index = i + 1;
            c.actor->ui->addEventListener("touch", [weak, index](const Value& e) -> Value {
                auto s = weak.lock();
                return s && !s->destroyed() ? Value(s->onEggTouch(index, e)) : Value(false);
            });
        }
        c.adoptIndex = i + 1;
        candidates.push_back(std::move(c));
        // Must follow the push_back, since snapEggToPosition() looks the candidate up in the
        // vector.
        snapEggToPosition(i + 1);
    }

    const double eb = data::models::tuning("edgeBuffer", 8);
    adoptButton = makeButton(g, "art/global_assets/buttons/btn_ok.png", as.content.right - eb - 80, as.content.bottom - eb - 45,
                             [weak] {
                                 if (auto s = weak.lock()) s->nameEgg();
                             });
    adoptButton->setVisible(false);
    adoptButton->name = "adoptButton";
    auto store = [weak] {
        if (auto s = weak.lock()) s->toStore();
    };
    redCoins = makeButton(g, "art/global_assets/buttons/btn_coin_red.png", adoptButton->x(), adoptButton->y(), store, "BTN_GET_MORE");
    redCharms = makeButton(g, "art/global_assets/buttons/btn_charm_red.png", adoptButton->x(), adoptButton->y(), store, "BTN_GET_MORE");
    // The store buttons lie exactly where the adopt button does. refreshAffordability() shows one
    // of the three at a time.
    for (auto& b : {redCoins, redCharms}) {
        b->setVisible(false);
        b->setEnabled(false);
    }
    backButton = makeButton(g, "art/global_assets/buttons/btn_back.png", as.content.left + eb + 75, as.content.top + eb + 40,
                            [weak] {
                                if (auto s = weak.lock()) s->goBack();
                            });
    createPanel();
    if (app && app->coind) {
        app->coind->hideHouse();
        app->coind->hideBank();
        // Inhibits the store buttons just when nobody else has, and remembers it, so that
        // teardown() lifts this view's own block and not another's.
        if (!app->coind->areButtonsInhibited()) {
            app->coind->inhibitStoreButtons(true);
            inhibitedStoreButtons = true;
        }
    }
    selectEgg(0);
}

// vAdoption returns true here and calls startDone() later. This view has already built its
// contents in init(), so it returns false and has no later step to wait for.
bool vAdoptionPen::onStart() {
    if (auto app = game::context()) {
        app->AT("viewadoptpen");
        app->hideLoad(nullptr, data::models::tuning("appMinLoadSpinTime", 300));
    }
    return false;
}

// The position is set on the actor and not on its display group. update() is called at once, so a
// dragged egg follows without waiting for the view's next frame.
void vAdoptionPen::placeCandidate(Candidate& c, double x, double y) {
    if (!c.actor) return;
    c.actor->x = x;
    c.actor->y = y;
    c.actor->update();
}

// Puts an egg where it belongs by the current value of selected: the centre and topLayer for the
// selected one, its own place and penLayer for the others. The insert also brings an egg back from
// topLayer, where a touch had put it.
void vAdoptionPen::snapEggToPosition(int index) {
    if (index < 1 || index > static_cast<int>(candidates.size())) return;
    auto& as = AS();
    auto& c = candidates[static_cast<size_t>(index) - 1];
    const bool centre = index == selected;
    const pen::Spot s = centre ? pen::kCentre : pen::kPlaces[index - 1];
    if (c.actor) (centre ? topLayer : penLayer)->insert(c.actor->ui);
    placeCandidate(c, as.content.centerX + s.x, as.content.bottom - s.y);
}

// Builds the two faces of the panel, the prompt to choose and the price with its info button;
// selectEgg() switches between them. The bubble with the likes is created here as well and stays
// hidden until showLikes().
void vAdoptionPen::createPanel() {
    auto& as = AS();
    panel = platform::display::newGroup(group());
    panel->setPosition(as.content.centerX, as.content.bottom - 60);
    auto box = platform::display::newImageRect(panel, "art/global_assets/popup/popup_landscape_small.png", 420, 100);
    (void)box;
    panelChoose = platform::display::newGroup(panel);
    chooseText = platform::display::newText(panelChoose, L("ADOPTION_CHOOSE_EGG"), 0, 0, popups::kit::fontAndesExtraBold(), 28);
    chooseText->setFillColor(0.212, 0.196, 0.478);
    panelSelected = platform::display::newGroup(panel);
    std::weak_ptr<vAdoptionPen> weak = std::static_pointer_cast<vAdoptionPen>(shared_from_this());
    infoButton = makeButton(panelSelected, "art/menus/adoption/icon_more_info.png", -170, 0, [weak] {
        auto s = weak.lock();
        if (!s || !s->likes) return;
        // The info button works as a switch, closing the bubble if it is showing and opening it
        // without a time limit if not.
        if (s->likes->ui()->isVisible() && s->likes->ui()->alpha() > 0) s->hideLikes();
        else s->showLikes();
    });
    const bool coins = costType == "coins";
    auto priceBox = platform::display::newImage(panelSelected, coins ? "art/global_assets/misc_panels/bx_text_medium.png"
                                                                      : "art/global_assets/misc_panels/bx_text_medium.png");
    priceBox->setPosition(-20, 0);
    auto icon = platform::display::newImage(panelSelected, coins ? "art/global_assets/icon/icon_coin.png" : "art/global_assets/icon/icon_charm.png");
    icon->setPosition(-110, 0);
    icon->setScale(0.7, 0.7);
    priceText = platform::display::newText(panelSelected, "", 0, 0, popups::kit::fontAndesExtraBold(), 34);
    priceText->setFillColor(0.212, 0.196, 0.478);
    // The checkbox for paying the friends' eggs too appears in multiplayer games that are not
    // referrals. Otherwise payCheckbox is not created.
    if (isMultiplayer && !isReferral) {
        payCheckbox = popups::kit::makeSwitch(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(panelSelected))},
                                                   {"style", "checkbox"},
                                                   {"width", 44},
                                                   {"height", 44},
                                                   {"onRelease", platform::fn([weak](const platform::Args& a) -> Value {
                                                        auto s = weak.lock();
                                                        Value ev = a.empty() ? Value() : a[0];
                                                        auto sw = ev["target"].as<platform::widgets::Switch>();
                                                        if (s && sw) s->setPayForFriends(sw->isOn());
                                                        return {};
                                                    })}}));
        if (payCheckbox) payCheckbox->setPosition(130, -10);
        auto label = platform::display::newText(panelSelected, L("ADOPTION_PAY_FOR_FRIEND"), 130, 28, popups::kit::fontAndes(), 16);
        label->setFillColor(0.212, 0.196, 0.478);
    }
    likes = widgets::InfoBubble::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(group()))},
                                             {"target", Value(std::static_pointer_cast<platform::Object>(infoButton))},
                                             {"x", as.content.centerX - 250},
                                             {"y", as.content.bottom - 250},
                                             {"width", 380},
                                             {"height", 190},
                                             {"hidden", true},
                                             {"contentsPadding", 40}}));
    if (likes) {
        auto rows = platform::display::newGroup(nullptr);
        // An invisible box the size of the rows: the bubble centres its contents by their
        // bounds, and the texts are still empty when they go in.
        auto box = platform::display::newRect(rows, 0, 0, 340, 160);
        box->setFillColor(1, 1, 1, 0);
        // The rows sit at -57, -19, 19 and 57, evenly spread around the middle of the box. The
        // first two carry the like icon and the last two the dislike icon, in step with the order
        // of Traits::likes.
        for (int i = 0; i < 4; ++i) {
            auto mark = platform::display::newImage(rows, i < 2 ? "art/menus/adoption/icon_like.png" : "art/menus/adoption/icon_dislike.png");
            mark->setPosition(-160, i * 38 - 57);
            mark->setScale(0.5, 0.5);
            auto t = platform::display::newText(rows, "", -134, i * 38 - 57, popups::kit::fontAndes(), 22);
            t->setAnchorX(0);
            t->setFillColor(0.212, 0.196, 0.478);
            likeRows.push_back(t);
        }
        likes->insert(rows);
        likes->ui()->setVisible(false);
    }
    refreshAffordability();
}

// The one place where the selection changes. A number outside the candidates, 0 included, means no
// selection and brings back the prompt.
void vAdoptionPen::selectEgg(int index) {
    const int previous = selected;
    if (previous && previous != index) {
        // snapEggToPosition() compares with selected, so it has to be cleared first; otherwise the
        // old egg would be put in the centre again.
        selected = 0;
        snapEggToPosition(previous);
    }
    auto app = game::context();
    selected = index >= 1 && index <= static_cast<int>(candidates.size()) ? index : 0;
    if (selected) {
        snapEggToPosition(selected);
        const auto& t = candidates[static_cast<size_t>(selected) - 1].traits;
        for (size_t i = 0; i < likeRows.size() && i < t.likes.size(); ++i) likeRows[i]->setText(t.likes[i]);
        panelChoose->setVisible(false);
        panelSelected->setVisible(true);
        refreshAffordability();
        if (app && app->coind) {
            if (costType == "coins") app->coind->showHouse(false);
            else app->coind->showBank(false);
        }
        // The likes open by themselves for a newly selected egg. Touching the selected egg again
        // closes the bubble in onEggTouch(), and because the selection is unchanged it stays
        // closed.
        if (selected != previous) showLikes(data::models::tuning("ADOPTION_LIKES_AUTO_DISPLAY_DURATION", 3000));
    } else {
        panelChoose->setVisible(true);
        panelSelected->setVisible(false);
        adoptButton->setVisible(false);
        for (auto& b : {redCoins, redCharms}) {
            b->setVisible(false);
            b->setEnabled(false);
        }
        if (app && app->coind) {
            if (costType == "coins") app->coind->hideHouse();
            else app->coind->hideBank();
        }
        hideLikes();
    }
}

void vAdoptionPen::setPayForFriends(bool on) {
    payForFriends = on;
    // Starts from baseCost and not from cost, so switching on and off repeatedly does not pile up:
    // with 500 and three owners it goes from 2000 back to 500.
    cost = pen::priceWithFriends(baseCost, on, ownerList.length());
    refreshAffordability();
}

// The price text is refreshed even without a selection. The buttons are left alone then, since
// selectEgg() hides them in that case.
void vAdoptionPen::refreshAffordability() {
    if (priceText) priceText->setText(cost == 0 ? L("FREE_PRICE") : N(Value(cost)));
    if (!selected) return;
    auto user = data::models::sessionUser();
    // Without a user the balance counts as 0, so nothing but a free egg can be adopted. A balance
    // equal to the cost is enough.
    const double have = !user ? 0 : (costType == "coins" ? user->getCoins() : user->getCharms());
    const bool affordable = have >= cost;
    adoptButton->setVisible(affordable);
    adoptButton->setEnabled(affordable);
    auto red = costType == "coins" ? redCoins : redCharms;
    auto other = costType == "coins" ? redCharms : redCoins;
    // Hidden buttons are disabled too, as several share the same spot.
    red->setVisible(!affordable);
    red->setEnabled(!affordable);
    other->setVisible(false);
    other->setEnabled(false);
}

// With a duration the bubble closes by itself, without one it stays until hideLikes().
void vAdoptionPen::showLikes(std::optional<double> durationMs) {
    if (!likes) return;
    // Drops the closing timer of an earlier call, which would otherwise close the bubble too soon.
    platform::engine().timers.cancel(likesTimer_);
    likes->ui()->setVisible(true);
    likes->ui()->setAlpha(1);
    likes->ui()->toFront();
    if (durationMs) {
        std::weak_ptr<vAdoptionPen> weak = std::static_pointer_cast<vAdoptionPen>(shared_from_this());
        likesTimer_ = platform::engine().timers.performWithDelay(*durationMs, [weak](const Value&) {
            if (auto s = weak.lock(); s && !s->destroyed()) s->hideLikes();
        });
    }
}

void vAdoptionPen::hideLikes() {
    platform::engine().timers.cancel(likesTimer_);
    if (likes) likes->ui()->setVisible(false);
}

// Follows one egg from touch to release; dragged holds its number in between, and events for
// another egg are swallowed. Once adopting is set, touches have no effect but still count as
// handled.
bool vAdoptionPen::onEggTouch(int index, const Value& event) {
    if (adopting || index < 1 || index > static_cast<int>(candidates.size())) return true;
    auto& c = candidates[static_cast<size_t>(index) - 1];
    if (!c.actor) return true;
    auto& as = AS();
    const std::string phase = event["phase"].toString("");
    const double x = event["x"].toNumber(0), y = event["y"].toNumber(0);
    if (phase == "began") {
        dragged = index;
        didDrag = false;
        downX = x;
        downY = y;
        // Remembers how far the egg's origin is from the finger, so it does not jump when the drag
        // begins. With the egg at 400 and the finger at 420 the offset is -20, and moving the
        // finger to 500 puts the egg at 480.
        dragDx = c.actor->x - x;
        dragDy = c.actor->y - y;
        topLayer->insert(c.actor->ui);
        c.actor->trackTarget2D(as.content.centerX + pen::kCentre.x, as.content.bottom - pen::kCentre.y);
        hideLikes();
        focus::setFocus(c.actor->ui, event["id"].isNumber() ? std::optional<int64_t>(event["id"].toInt(0)) : std::nullopt,
                        Value(shared_from_this()), kFocusName);
        return true;
    }
    if (dragged != index) return true;
    if (phase == "moved") {
        // Small movements within kDragStart still count as a tap. Once the limit is passed the
        // touch stays a drag, even if the finger returns to where it started.
        if (!didDrag && std::hypot(x - downX, y - downY) > pen::kDragStart) didDrag = true;
        if (didDrag) placeCandidate(c, x + dragDx, y + dragDy);
        return true;
    }
    if (phase == "ended" || phase == "cancelled") {
        dragged = 0;
        c.actor->trackTarget(Value());
        focus::clearFocus(Value(shared_from_this()), kFocusName);
        if (!didDrag) {
            selectEgg(index);
            return true;
        }
        // Where the egg was dropped decides. Inside the box around the centre it is selected, or
        // set back to the centre if it already was. Outside it, the selected egg loses its
        // selection and another one returns to its place.
        const double cx = as.content.centerX + pen::kCentre.x, cy = as.content.bottom - pen::kCentre.y;
        const bool inside = std::fabs(c.actor->x - cx) < pen::kSelectDx && std::fabs(c.actor->y - cy) < pen::kSelectDy;
        if (inside) selectEgg(index);
        else if (index == selected) selectEgg(0);
        else snapEggToPosition(index);
    }
    return true;
}

// Needs a selected egg and does nothing while an adoption is running. The popup is kept in naming
// so that the accept callback can read the entered text from it.
void vAdoptionPen::nameEgg() {
    if (!selected || adopting) return;
    std::weak_ptr<vAdoptionPen> weak = std::static_pointer_cast<vAdoptionPen>(shared_from_this());
    auto actor = candidates[static_cast<size_t>(selected) - 1].actor;
    naming = popups::EggRenaming::create(
        tbl({{"actor", Value(std::static_pointer_cast<platform::Object>(actor))},
             {"adoption", true},
             {"title", tbl({{"text", L("NAMING_EGG_TITLE")}})},
             {"accept", tbl({{"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                  auto s = weak.lock();
                                  if (!s || !s->naming) return {};
                                  // A name the popup would not take keeps the popup open.
                                  if (!s->acceptName(s->naming->text())) return Value(false);
                                  return {};
                              })}})}}));
}

// The arguments passed along let the store reopen this screen as it was. left_ is shared with
// goBack(), so whichever comes first wins.
void vAdoptionPen::toStore() {
    auto app = game::context();
    if (!app || left_) return;
    left_ = true;
    Value ret = tbl({{"eggType", eggType},
                     {"cost", baseCost},
                     {"costType", costType},
                     {"isMultiplayer", isMultiplayer},
                     {"ownerList", opts["ownerList"]},
                     {"friendToAdd", opts["friendToAdd"]},
                     {"basketid", app->session["basketid"]},
                     {"isReferral", isReferral}});
    const std::string category = costType == "coins" ? "ccoins" : "ccharms";
    app->showLoad([ret, category] {
        if (auto a = game::context()) a->gotoView("views.vMrZaruStore", tbl({{"category", category}, {"returnArgs", ret}}));
    });
}

// A referral goes back to the nursery without options, other visits to the egg list with theirs.
// The values are copied into the callback, so it does not depend on this view still existing.
void vAdoptionPen::goBack() {
    auto app = game::context();
    if (!app || left_) return;
    left_ = true;
    const bool referral = isReferral;
    Value o = tbl({{"isMultiplayer", isMultiplayer}, {"ownerList", opts["ownerList"]}});
    // Passed on when it was given, so that vAdoption opens again with the single egg and not with
    // the full list.
    if (opts["eggToBuy"].isString()) o.set("eggToBuy", opts["eggToBuy"]);
    app->showLoad([referral, o] {
        if (auto a = game::context()) a->gotoView(referral ? "views.vNursery" : "views.vAdoption", referral ? Value() : o);
    });
}

std::optional<std::string> vAdoptionPen::handleABK() {
    // The back key is ignored while an adoption is running, so it cannot be left halfway.
    if (!adopting) goBack();
    return std::nullopt;
}

void vAdoptionPen::update() {
    qvl1000::qvViewBase::update();
    for (auto& c : candidates)
        if (c.actor) c.actor->update();
}

// Lifts the store button block if this view set it, then stops the bubble's timer before the
// bubble itself is removed. The base class teardown comes last.
void vAdoptionPen::teardown() {
    auto app = game::context();
    if (app && app->coind && inhibitedStoreButtons) app->coind->inhibitStoreButtons(false);
    platform::engine().timers.cancel(likesTimer_);
    if (likes) likes->removeSelf();
    likes.reset();
    for (auto& c : candidates)
        if (c.actor) c.actor->destroy();
    candidates.clear();
    // Ends a touch that may still be in progress when the view closes, under the same owner and
    // name that onEggTouch() used to take the focus.
    focus::clearFocus(Value(shared_from_this()), kFocusName);
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views
