/*
 * Runs two separate effects on the egg actor: the look of a sickness, and the fleas and stink of a
 * dirty egg. update polls the model, builds the look once and from then on moves its particles,
 * while two repeating timers add expressions and new particles between frames. fleaStinkStep polls
 * the clean values on its own and starts or removes its objects. A non-null overlay is what marks
 * the look as built. Timer callbacks hold the actor weakly and check it before they use their raw
 * pointers.
 */
#include "game/comps/actor/sickLooks.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/careScene.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/sicknessData.h"
#include "game/fx/sickParticles.h"
#include "game/util/random.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;
namespace physics = platform::physics;

namespace {

double appTime() { return platform::engine().timers.now(); }
using data::models::tuning;

}  // namespace

// The turn added per call grows with the flea's age, so it spins faster and faster: at 0.5 s a
// call adds 1 degree, at 1 s it adds 2. FLEA_FADE_DELAY is in seconds, unlike the other flea
// times. `fading` lets the fade start only once; the group and body stay until the slot is reused
// or everything is removed.
void SickLooks::Flea::update(double now) {
    if (!f) return;
    const double a = (now - tInit) / 1000;
    f->setRotation(f->rotation() + a * 2 * sign);
    if (!fading && a > tuning("FLEA_FADE_DELAY", 1.5)) {
        fading = true;
        platform::TransitionOptions t;
        t.time = 100;
        platform::engine().transitions.to(f, {{"alpha", 0}}, t);
    }
}

void SickLooks::Stink::update(double now, double strength, double tilt) {
    if (!g || !s) return;
    if (g->rotation() != tilt) g->setRotation(-tilt);
    const double a = (now - tInit) / 1000;
    // The place is worked out from the start point and the age, not added up, so the frame rate
    // does not change the path. Upright (tilt 0) the angle is 90 degrees, and after 2 s the puff
    // is 100 units above its start.
    const double d = 50 * a;
    const double r = (90 - tilt) * M_PI / 180;
    g->setPosition(ox - d * std::cos(r), oy - d * std::sin(r));
    s->setAlpha(std::clamp(strength, 0.1, 0.9));
}

SickLooks::SickLooks(zaririactor& actor) : actor_(actor) {
    if (!physics::world().isRunning()) physics::world().start();
    // Counting from now keeps the first wave of fleas from jumping at once on a newly made actor.
    fleaTime = appTime();
}

SickLooks::~SickLooks() {
    clear();
    removeFleasAndStink();
}

void SickLooks::update() {
    auto egg = actor_.model();
    if (!egg || !egg->data.isTable() || !actor_.sicknessui) return;
    const std::string id = egg->data["sickness"].toString();
    const bool sick = !id.empty() && id != data::sicknessData::kNone;
    if (!sick) {
        // A cured egg keeps nothing of the look, the barf of cute poisoning included.
        if (built() || cuteBarf) clear();
        return;
    }
    // The frame that builds the look does nothing else; particles and shaking start on the next
    // one.
    if (!built()) {
        build(id);
        return;
    }
    const double now = appTime();
    const double secs = 1.0 / platform::engine().frames.fps();
    for (auto& p : sickParticles) p->update(now, secs);
    sickParticles.erase(std::remove_if(sickParticles.begin(), sickParticles.end(),
                                       [](const std::shared_ptr<Particle>& p) { return p->handleRemoval(); }),
                        sickParticles.end());
    // The barf lasts only as long as the puking mood, whatever ended that mood.
    if (cuteBarf && actor_.getMood() != "puking") {
        cuteBarf->removeSelf();
        cuteBarf.reset();
    }
    if (actor_.getMood() == "terror" && actor_.eui) {
        // The shake is drawn around the stored rest position, not the current one, so the body
        // cannot drift away over many frames.
        actor_.eui->setY(actor_.euiy + util::random(-1.5, 1.5));
        actor_.eui->setX(actor_.euix + util::random(-0.5, 0.5));
        auto app = game::context();
        // This holds for every frame while the whole part of gtime is a multiple of five, for
        // example from 10.0 up to 11.0, so the gaze jumps on each of those frames and then rests.
        if (app && static_cast<long long>(std::floor(app->gtime)) % 5 == 0) {
            static const double grid[] = {0.1, 0.45, 0.65, 0.85};
            const auto& c = AS().content;
            // The draw counts from one and is shifted to index the grid. A draw of 2 on a content
            // width of 1000 gives x 450.
            actor_.eyeFollow(c.width * grid[static_cast<int>(util::random(1, 4)) - 1],
                             c.height * grid[static_cast<int>(util::random(1, 4)) - 1]);
        }
    }
}

void SickLooks::build(const std::string& id) {
    // Stored first because the timer callbacks look up their record by this name and not by the
    // argument.
    sickness = id;
    expressions = particleBatches = 0;
    Value rec = data::sicknessData::getData(id);
    const double bodyH = actor_.dim(Value("h100"));
    Value expr = rec["expressions"][1];
    if (expr["sound"].isString())
        if (auto& audio = addons::addonAudio::service()) audio->loadSound(expr["sound"].str());
    if (rec["texture"].isString()) {
        auto img = disp::newImage(actor_.sicknessui, data::sicknessData::sicknessTexturePath() + rec["texture"].str());
        if (img) {
            img->setPosition(0, -bodyH / 2 + 1);
            img->setScale(0.90909, 0.90909);
            Value tints = rec["textureFillColor"];
            if (tints.isTable()) {
                // The egg type's own tint comes first, then the default; with neither, the picture
                // keeps its colours.
                Value c = tints[actor_.eggtype.c_str()];
                if (!c.isTable()) c = tints["default"];
                if (c.isTable()) img->setFillColor(c[1].toNumber(1), c[2].toNumber(1), c[3].toNumber(1));
            }
            overlay = img;
        }
    }
    // An invisible marker stands in when there is no picture. Without it built() would stay false,
    // and each frame would build again, adding more static effects and particle timers.
    if (!overlay) {
        auto marker = disp::newRect(actor_.sicknessui, 0, 0, 1, 1);
        marker->setAlpha(0);
        overlay = marker;
    }
    if (rec["staticVisuals"].isTable())
        for (int i = 1; i <= static_cast<int>(rec["staticVisuals"].length()); ++i) {
            const std::string source = rec["staticVisuals"][i]["source"].toString();
            const auto* module = fx::sick::findEffect(source);
            if (!module || !actor_.eui) continue;
            if (auto visual = (*module)(context(1))) staticSickVisuals.push_back(visual);
        }
    // The frequency is the number of seconds between two expressions, so 12 becomes a delay of
    // 12000 ms. A missing, zero or infinite value starts no timer.
    const double exprEvery = expr["frequency"].toNumber(0);
    if (!sickExpressionTimer && std::isfinite(exprEvery) && exprEvery > 0) {
        zaririactor* a = &actor_;
        std::weak_ptr<platform::Object> alive = actor_.shared_from_this();
        sickExpressionTimer = platform::engine().timers.performWithDelay(exprEvery * 1000, [this, alive, a](const Value&) {
            // The lock comes before any use of the raw pointers, and `keep` holds the actor alive
            // until the expression is done.
            auto keep = alive.lock();
            if (!keep || a->destroyed()) return;
            expression();
        }, 0);
    }
    const double partEvery = rec["particles"][1]["frequency"].toNumber(0);
    if (std::isfinite(partEvery) && partEvery > 0) {
        zaririactor* a = &actor_;
        std::weak_ptr<platform::Object> alive = actor_.shared_from_this();
        sicknessPartTimer = platform::engine().timers.performWithDelay(partEvery * 1000, [this, alive, a](const Value&) {
            auto keep = alive.lock();
            if (!keep || a->destroyed()) return;
            spawnParticles();
        }, 0);
    }
}

void SickLooks::expression() {
    auto egg = actor_.model();
    if (!egg || egg->isSleeping()) return;
    Value expr = data::sicknessData::getData(sickness)["expressions"][1];
    const std::string mood = expr["source"].toString();
    if (mood.empty()) return;
    auto app = game::context();
    const std::string view = app && app->currentView ? app->currentView->name : "";
    // On the care screen the expression waits for a free moment without an idle behaviour; in the
    // nursery it always plays, and in any other view it is skipped. A skipped turn is not made up
    // for, the next one comes with the timer.
    if (view == "vGame") {
        auto scene = std::dynamic_pointer_cast<game::CareScene>(app->currentView);
        if (!scene || scene->careBusy() || actor_.idleBehavior) return;
    } else if (view != "vNursery") {
        return;
    }
    actor_.setMood(mood, 0, true);
    actor_.setMood("default", 3000);
    if (expr["sound"].isString())
        if (auto& audio = addons::addonAudio::service()) audio->play(expr["sound"].str());
    ++expressions;
    // The check on cuteBarf keeps a second one from replacing the pointer to a barf that is still
    // on screen.
    if (sickness == "cutepoisoning" && mood == "puking" && !cuteBarf) makeBarf();
}

void SickLooks::makeBarf() {
    if (!actor_.eui) return;
    if (const auto* module = fx::sick::findEffect("sickEggCuteBarf")) cuteBarf = (*module)(context(1));
}

// Static effects and the barf ask for index 1, while particles pass their place in the batch, so a
// module can tell them apart. Without a body group the mouth position keeps its default.
fx::sick::Context SickLooks::context(int idx) const {
    fx::sick::Context c;
    c.eggUI = actor_.eui;
    c.bodyW = actor_.dim(Value("w100"));
    c.bodyH = actor_.dim(Value("h100"));
    c.idx = idx;
    if (actor_.eui) {
        // The mouth in the body group's frame.
        const auto local = actor_.eui->contentToLocal(actor_.getMouthX(), actor_.getMouthY());
        c.mouthX = local.x;
        c.mouthY = local.y;
    }
    return c;
}

void SickLooks::spawnParticles() {
    Value part = data::sicknessData::getData(sickness)["particles"][1];
    const auto* module = fx::sick::findPart(part["source"].toString());
    if (!module || !actor_.eui) return;
    // A missing count or 0 still gives one particle, and a count of 50 is cut to 20.
    const double n = std::clamp(part["count"].toNumber(1), 1.0, 20.0);
    const double now = appTime();
    for (int i = 1; i <= static_cast<int>(n); ++i)
        if (auto p = (*module)(now, context(i))) sickParticles.push_back(p);
    ++particleBatches;
}

void SickLooks::clear() {
    if (overlay || actor_.sicknessui) {
        if (actor_.sicknessui)
            while (actor_.sicknessui->numChildren() > 0) actor_.sicknessui->child(1)->removeSelf();
        overlay.reset();
    }
    for (auto& p : sickParticles) p->removeSelf();
    sickParticles.clear();
    // The handles are reset as well as cancelled, since build starts an expression timer only when
    // there is none.
    for (auto* t : {&sickExpressionTimer, &sicknessPartTimer})
        if (*t) {
            platform::engine().timers.cancel(*t);
            *t = {};
        }
    for (auto& v : staticSickVisuals) {
        // The tween is stopped before the object goes, so that no transition keeps working on a
        // removed visual.
        platform::engine().transitions.cancel(platform::TweenablePtr(v));
        v->removeSelf();
    }
    staticSickVisuals.clear();
    if (cuteBarf) cuteBarf->removeSelf();
    cuteBarf.reset();
    sickness.clear();
}

// ---- Fleas and stink ----

void SickLooks::fleaStinkStep() {
    const auto& ct = actor_.cleant;
    if (!ct.valid) return;
    double sum = 0;
    for (double v : ct.last) sum += v;
    const double a = sum / 4;
    fleaNow = ct.maxvalue != ct.minvalue && a <= ct.vdown / 2;
    if (!fleaNow) {
        removeFleasAndStink();
        return;
    }
    const double now = appTime();
    const int number = static_cast<int>(std::clamp(tuning("FLEA_NUMBER", 4), 0.0, 12.0));
    const double r = util::random(500, 3500);
    // With the default FLEA_TIME a new wave comes 4500 to 7500 ms after the last. The random part
    // is drawn again on every step, so the real gaps lean towards the short end.
    if (fleaTime + tuning("FLEA_TIME", 4000) + r < now) {
        fleaTime = now;
        const double delay = tuning("FLEA_DELAY", 150);
        // Fleas of the last wave that have not jumped yet are dropped before their handles are.
        for (auto& t : fleaTimers_) platform::engine().timers.cancel(t);
        fleaTimers_.clear();
        for (int i = 1; i <= number; ++i) {
            std::weak_ptr<platform::Object> alive = actor_.shared_from_this();
            zaririactor* actor = &actor_;
            // The flea's age counts from its planned time, not from when the timer fires: with a
            // delay of 150, the third is due 450 ms after the wave began.
            const double at = fleaTime + delay * i;
            fleaTimers_.push_back(platform::engine().timers.performWithDelay(delay * i, [this, alive, actor, at, i](const Value&) {
                auto keep = alive.lock();
                // fleaNow is read when the timer fires, because the egg may have been washed since
                // the wave was planned.
                if (!keep || actor->destroyed() || !fleaNow) return;
                auto f = addFlea(at, i);
                if (!f || !f->g) return;
                // A body of the flea's bounds, as a sensor: it only falls.
                physics::BodyOptions bo;
                physics::Shape sh;
                sh.isSensor = true;
                bo.shapes.push_back(sh);
                f->body = physics::world().addBody(f->g, bo);
                const double vx = util::random(tuning("FLEA_MIN_VEL_X", 100), tuning("FLEA_MAX_VEL_X", 300));
                const double vy = util::random(tuning("FLEA_MIN_VEL_Y", 300), tuning("FLEA_MAX_VEL_Y", 600));
                // Negative y points up the screen. For sign 1, vx 200 and vy 400 the impulse is
                // (2, -4), up and to the right.
                if (f->body) f->body->applyLinearImpulse(f->sign * vx / 100, -vy / 100, f->g->x(), f->g->y());
            }));
        }
    }
    for (auto& f : flea)
        if (f) f->update(now);
    // Runs from 0 at the limit to 1 for a wholly dirty egg. With vdown 60, a mean of 15 gives 0.5;
    // at a mean of 30 it is 0, which the puff's lower alpha limit raises to 0.1.
    const double strength = 1 - a / (ct.vdown / 2);
    const double tilt = actor_.eui ? actor_.eui->rotation() : 0;
    // Keeps one wave of three puffs: makes it when the centre puff is missing, moves it while it
    // lives and removes it when its time is over. The next step then finds no centre puff and
    // starts a new wave.
    auto wave = [&](std::shared_ptr<Stink>& c, std::shared_ptr<Stink>& l, std::shared_ptr<Stink>& rr, double& time,
                    double start) {
        if (!c) {
            time = start;
            c = addStink(time);
            l = addStink(time, -80, 50);
            rr = addStink(time, 80, 50);
        } else if (time + 8500 < now) {
            for (auto* s : {&c, &l, &rr})
                if (*s && (*s)->g) (*s)->g->removeSelf();
            c.reset(), l.reset(), rr.reset();
            return;
        }
        for (auto* s : {&c, &l, &rr})
            if (*s) (*s)->update(now, strength, tilt);
    };
    wave(stink1, stink1L, stink1R, stink1Time, now);
    // Must follow the first wave, whose start time it reads. On the very first step this start
    // lies 4250 ms ahead, so the age is -4.25 s and an upright puff begins 212.5 units below its
    // start point, then rises through it.
    wave(stink2, stink2L, stink2R, stink2Time, stink1Time + 4250);
    // Set up once for the group that holds both waves, and kept when the stink goes. A mask marked
    // missing is kept too, so it is not loaded again on every step.
    if (!stinkMask_ && actor_.stinkui) {
        stinkMask_ = disp::newMask(kStinkMask);
        if (stinkMask_ && !stinkMask_->missing) {
            stinkMask_->x = actor_.dim(Value("w0"));
            stinkMask_->y = actor_.dim(Value("h0")) - 10;
            stinkMask_->yScale = 0.7;
            actor_.stinkui->setMask(stinkMask_);
        }
    }
}

std::shared_ptr<SickLooks::Flea> SickLooks::addFlea(double time, int number) {
    if (number < 1 || !actor_.fleaui) return nullptr;
    // `number` counts from one. Asking for flea 3 first leaves slots 1 and 2 empty, which is why
    // the loops over `flea` test each entry.
    if (flea.size() < static_cast<size_t>(number)) flea.resize(static_cast<size_t>(number));
    auto& slot = flea[static_cast<size_t>(number - 1)];
    // One slot holds one flea, so the flea of the last wave gives up its body and picture before
    // the new one moves in.
    if (slot) {
        if (slot->body) physics::world().removeBody(slot->body);
        if (slot->g) slot->g->removeSelf();
        slot.reset();
    }
    auto f = std::make_shared<Flea>();
    // The sign picks the side of the body, the lean, the spin and the direction of the jump, so
    // all four agree.
    f->sign = util::random(-1, 1) > 0 ? 1 : -1;
    f->tInit = time;
    f->g = disp::newGroup(actor_.fleaui);
    f->f = disp::newImage(f->g, kFleaPicture);
    f->g->setScale(0.5, 0.5);
    f->g->setPosition(actor_.dim(Value(f->sign < 0 ? "w-45" : "w45")), actor_.dim(Value("h30")));
    f->g->setRotation(45 * f->sign);
    f->ox = f->g->x();
    f->oy = f->g->y();
    slot = f;
    return f;
}

std::shared_ptr<SickLooks::Stink> SickLooks::addStink(double time, double dx, double dy) {
    if (!actor_.stinkui) return nullptr;
    auto s = std::make_shared<Stink>();
    s->tInit = time;
    s->g = disp::newGroup(actor_.stinkui);
    s->s = disp::newImage(s->g, kStinkPicture);
    if (s->s) s->s->setY(s->s->contentHeight() / 2);
    s->g->setPosition(actor_.dim(Value("w0")) + dx, actor_.dim(Value("h0")) + dy);
    s->ox = s->g->x();
    s->oy = s->g->y();
    return s;
}

void SickLooks::removeFleasAndStink() {
    // Timers go first, so no planned flea can appear after the cleanup.
    for (auto& t : fleaTimers_) platform::engine().timers.cancel(t);
    fleaTimers_.clear();
    for (auto& f : flea)
        if (f) {
            if (f->body) physics::world().removeBody(f->body);
            if (f->g) f->g->removeSelf();
        }
    flea.clear();
    for (auto* s : {&stink1, &stink1L, &stink1R, &stink2, &stink2L, &stink2R})
        if (*s) {
            if ((*s)->g) (*s)->g->removeSelf();
            s->reset();
        }
}

}  // namespace comps
