/*
 * Shows one bonus at a time and swaps between them by fading. The panel has two layers with
 * separate fades: the group, driven by fadein and fadeout, and the content inside it, driven by
 * setContent, which hides the old content before setUp fills in the next record. setUp also starts
 * the reward picture's pop through hitreward. While the panel is registered with the app, update
 * keeps the group at x and y, and destroy ends that registration along with the panel.
 */
#include "game/comps/hud/BonusPanel.h"

#include <cmath>

#include "framework/qvl1100/qvApplicationBase.h"
#include "game/art/sheets.h"
#include "game/comps/effects/BadgeReveal.h"
#include "game/data/tuning/TweakHatchSequence.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/util/textHelpers.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

namespace comps {

using platform::Value;

namespace {

constexpr const char* kBackground = "art/menus/hatch/bx_hatch_bonus.png";

struct Kind {
    const char* name;
    const char* titleKey;
    double scale;
};
// The last number is the picture's resting scale. reward_total gets no picture, so its scale goes
// unused and its texts take the centred layout.
constexpr Kind kKinds[] = {{"reward_care", "hatch_care_bonus", 1},
                           {"reward_teamwork", "hatch_teamwork_bonus", 1},
                           {"reward_enchantedcastle", "hatch_castle_bonus", 0.5},
                           {"reward_goldenbed", "hatch_golden_bonus", 0.5},
                           {"reward_total", "hatch_total_bonus", 1}};

const Kind* kindOf(const std::string& name) {
    for (const auto& k : kKinds)
        if (name == k.name) return &k;
    return nullptr;
}

// Texts start hidden; setUp turns on the ones that fit the record.
platform::TextObjectPtr text(const platform::GroupPtr& g, double x, double y, double width, const std::string& font,
                             double size, double r, double gr, double b) {
    platform::TextOptions o;
    o.x = x, o.y = y, o.width = width, o.font = font, o.fontSize = size, o.align = "center";
    auto t = platform::display::newText(g, o);
    t->setFillColor(r, gr, b);
    t->setVisible(false);
    return t;
}

}  // namespace

std::shared_ptr<BonusPanel> BonusPanel::create(const Value& options) {
    auto p = std::make_shared<BonusPanel>();
    p->x = options["x"].toNumber(0);
    p->y = options["y"].toNumber(0);
    p->group = platform::display::newGroup(options["parent"].as<platform::Group>());
    p->group->name = "bonuspanel";
    p->group->setPosition(p->x, p->y);
    p->background = platform::display::newImage(p->group, kBackground);
    p->content = platform::display::newGroup(p->group);
    p->content->setAlpha(0);
    const double w = p->background->contentWidth();
    const std::string andes = popups::kit::fontAndesExtraBold(), bango = popups::kit::fontBangoPro();
    const double pr = 84 / 255.0, pg = 77 / 255.0, pb = 162 / 255.0, gr = 59 / 255.0, gg = 177 / 255.0, gb = 56 / 255.0;
    // Two layouts share the content group: title and amount sit right of centre beside a picture
    // at -150, and the centred pair serves a bonus without one. unlockText replaces either pair.
    p->title = text(p->content, 90, -20, w / 2, andes, 30, pr, pg, pb);
    p->amount = text(p->content, 80, 30, w, bango, 53, gr, gg, gb);
    p->centredTitle = text(p->content, 0, -20, w * 0.8, andes, 30, pr, pg, pb);
    p->unlockText = text(p->content, 0, 0, w * 0.8, andes, 30, pr, pg, pb);
    p->centredAmount = text(p->content, 0, 30, w, bango, 53, gr, gg, gb);
    p->group->setAlpha(0);
    p->group->setVisible(false);
    if (auto app = qvl1100::APP()) app->addUpdater(p);
    return p;
}

void BonusPanel::fadein(double time) {
    if (destroyed_) return;
    group->setVisible(true);
    // The earlier group fade is cancelled so that two transitions don't pull the alpha at once;
    // the new one starts from the alpha reached so far.
    if (fade_) platform::engine().transitions.cancel(fade_);
    platform::TransitionOptions o;
    o.time = time;
    fade_ = platform::engine().transitions.to(group, {{"alpha", 1}}, std::move(o));
}

void BonusPanel::fadeout(double time) {
    if (destroyed_) return;
    if (fade_) platform::engine().transitions.cancel(fade_);
    std::weak_ptr<BonusPanel> weak = weak_from_this();
    platform::TransitionOptions o;
    o.time = time;
    // Once the panel is out, clearing the content's alpha lets the next setContent bring its
    // record in directly instead of first fading out the old one.
    o.onComplete = [weak](const platform::TweenablePtr&) {
        if (auto s = weak.lock(); s && !s->destroyed_) s->content->setAlpha(0);
    };
    fade_ = platform::engine().transitions.to(group, {{"alpha", 0}}, std::move(o));
}

void BonusPanel::setContent(const Value& record) {
    if (destroyed_) return;
    // An earlier change may still be fading out; left running, its completion would set up the
    // older record over this one.
    platform::engine().transitions.cancel(content);
    std::weak_ptr<BonusPanel> weak = weak_from_this();
    // Captures the record by value because it may run after setContent has returned, and the panel
    // weakly because it may be gone by then.
    auto fadeBackIn = [weak, record] {
        auto s = weak.lock();
        if (!s || s->destroyed_) return;
        s->setUp(record);
        platform::TransitionOptions in;
        in.time = data::tweak("BonusPanelContentFadeOutTime");
        s->contentFade_ = platform::engine().transitions.to(s->content, {{"alpha", 1}}, std::move(in));
    };
    // Content that can't be seen needs no fade-out, so the record is set up at once.
    if (content->alpha() <= 0) {
        fadeBackIn();
        return;
    }
    platform::TransitionOptions out;
    out.time = data::tweak("BonusPanelContentFadeInTime");
    out.onComplete = [fadeBackIn](const platform::TweenablePtr&) { fadeBackIn(); };
    contentFade_ = platform::engine().transitions.to(content, {{"alpha", 0}}, std::move(out));
}

// Rebuilds the content while it is unseen. A record's text wins over its amount: only the unlock
// line is written, though a known kind still brings its picture. An unknown kind without text
// leaves the content empty.
void BonusPanel::setUp(const Value& record) {
    if (picture) {
        platform::engine().transitions.cancel(picture);
        picture->removeSelf();
        picture = nullptr;
    }
    for (auto& t : {title, amount, centredTitle, unlockText, centredAmount}) t->setVisible(false);
    const Kind* kind = record["reward"].isString() ? kindOf(record["reward"].str()) : nullptr;
    std::string kindName = kind ? kind->name : "";
    if (kind && kindName != "reward_total") {
        if (kindName == "reward_care") {
            picture = platform::display::newImage(content, gradeBadgeImage(record["badge"].toString("AA")));
        } else if (kindName == "reward_teamwork") {
            picture = platform::display::newImage(content, "art/menus/hatch/icon_teamwork.png");
        } else if (kindName == "reward_enchantedcastle") {
            const char* table = "art/nestara/online/islandssmall";
            auto sheet = art::newSheet(table);
            auto idx = art::getFrameIndex(art::loadTable(table), "island_enchantedcastle_small");
            picture = sheet && idx ? platform::display::newImage(content, sheet, *idx)
                                   : platform::display::newImage(content, "art/nestara/online/islandssmall.png");
        } else {
            picture = platform::display::newImage(content, "art/neighborhood/houses/nursery_bed_golden.png");
        }
        picture->setPosition(-150, 10);
        picture->setScale(kind->scale, kind->scale);
        picture->setAlpha(0);
        normalScale = kind->scale;
        // Cancelling the old picture's pop can keep its completion from clearing scalingUp.
        // hitreward does nothing while that is set, so it is reset here for the new picture.
        scalingUp = false;
        hitreward();
    }
    if (record["text"].isString()) {
        unlockText->setText(util::format(L("prog_unlock_body3"), {record["text"]}));
        unlockText->setVisible(true);
        return;
    }
    if (!kind) return;  // neither text nor a known kind: no content
    std::string amountText = "+" + N(Value(util::textHelpers::format_num(record["amount"].toNumber(0), 0)));
    if (!picture) {
        centredTitle->setText(L(kind->titleKey));
        centredAmount->setText(amountText);
        centredTitle->setVisible(true);
        centredAmount->setVisible(true);
    } else {
        title->setText(L(kind->titleKey));
        amount->setText(amountText);
        title->setVisible(true);
        amount->setVisible(true);
    }
}

// Pops the picture up past its resting scale and lets it settle. A second call is ignored while
// the picture is rising, but during the settling it starts the pop again.
void BonusPanel::hitreward(const Hit& o) {
    if (destroyed_ || !picture || scalingUp) return;
    platform::engine().transitions.cancel(picture);
    double normal = o.normalScale > 0 ? o.normalScale : normalScale;
    // The peak is a factor on the resting scale, while the start scale is used as it is: with a
    // factor of 1.7 the castle at 0.5 starts at 0.1, rises to 0.85 and returns to 0.5.
    double scale = o.scale > 0 ? o.scale : data::tweak("BonusPanelRewardHitScale");
    double up = o.scaleuptime >= 0 ? o.scaleuptime : data::tweak("BonusPanelRewardScaleUpTime");
    double down = o.scaledowntime >= 0 ? o.scaledowntime : data::tweak("BonusPanelRewardScaleDownTime");
    picture->setScale(o.initialscale, o.initialscale);
    picture->setAlpha(o.initialalpha);
    scalingUp = true;
    std::weak_ptr<BonusPanel> weak = weak_from_this();
    // The picture is held weakly, since setUp may replace it before the rise ends; then there is
    // nothing left to settle.
    std::weak_ptr<platform::ImageObject> pic = picture;
    platform::TransitionOptions t;
    t.time = up;
    t.onComplete = [weak, pic, normal, down](const platform::TweenablePtr&) {
        auto s = weak.lock();
        auto p = pic.lock();
        if (!s || s->destroyed_ || !p) return;
        s->scalingUp = false;
        platform::TransitionOptions d;
        d.time = down;
        platform::engine().transitions.to(p, {{"xScale", normal}, {"yScale", normal}}, std::move(d));
    };
    pop_ = platform::engine().transitions.to(picture, {{"xScale", scale * normal}, {"yScale", scale * normal}, {"alpha", 1}},
                                             std::move(t));
}

platform::Point BonusPanel::getEmitPosition() const {
    if (picture) return picture->localToContent(0, 0);
    return group ? group->localToContent(0, 0) : platform::Point{x, y};
}

// The fields x and y decide the position; moving the group directly would be undone at the next
// update.
void BonusPanel::update() {
    if (!destroyed_) group->setPosition(x, y);
}

// A second call does nothing. shared_from_this needs a living shared_ptr, so this can't be left to
// a destructor. The flag goes up first, which turns the fades, setContent, hitreward and pending
// completions into no-ops.
void BonusPanel::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    dead = true;
    if (auto app = qvl1100::APP()) app->removeUpdater(shared_from_this());
    platform::engine().transitions.cancel(group);
    platform::engine().transitions.cancel(content);
    if (picture) platform::engine().transitions.cancel(picture);
    if (picture) picture->removeSelf();
    picture = nullptr;
    group->removeSelf();
}

}  // namespace comps
