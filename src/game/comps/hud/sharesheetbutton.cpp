/*
 * Runs a share button with a tooltip bubble in one group that fades in and out. show stores the
 * data of one showing in the object's fields and hide clears it. A press goes through release,
 * which hides the listed objects, calls the share function for the showing's kind or falls back to
 * screenCaptureMode, and has the objects shown again. The share functions, the screen capture and
 * the analytics call are reached through hooks(), which all buttons share.
 */
#include "game/comps/hud/sharesheetbutton.h"

#include <utility>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppConsts.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/util/l10n.h"
#include "game/uiservices/replays.h"
#include "game/uiservices/sharePictures.h"
#include "game/widgets/button.h"
#include "game/widgets/infobubble.h"
#include "platform/core/engine.h"
#include "platform/core/system.h"
#include "platform/native/share.h"
#include "platform/render/capture.h"

namespace comps {

using platform::tbl;
using platform::Value;

namespace {

constexpr double kFadeMs = 100;
// Narrow enough that the bubble under the button stays clear of the name banner's ribbon.
constexpr double kBubbleWidth = 200, kBubbleFontSize = 26;
// Between the button's bottom edge and the end of the bubble's tail.
constexpr double kBubbleGap = 2;

double edgeBuffer() { return data::models::tuning("edgeBuffer", 8); }

// The showing's data fields by name.
using Field = Value sharesheetbutton::*;
// This one table drives show, resetGlobals and fieldOf; a data field missing from it would be
// neither filled, cleared nor passed on.
const std::vector<std::pair<std::string, Field>>& dataFields() {
    static const std::vector<std::pair<std::string, Field>> fields = {
        {"view", &sharesheetbutton::view},         {"score", &sharesheetbutton::score},
        {"highScore", &sharesheetbutton::highScore}, {"difficulty", &sharesheetbutton::difficulty},
        {"hatchbadge", &sharesheetbutton::hatchbadge}, {"egg", &sharesheetbutton::egg},
        {"hatchrewards", &sharesheetbutton::hatchrewards}, {"unlocks", &sharesheetbutton::unlocks},
        {"rewards", &sharesheetbutton::rewards},   {"badgeicon", &sharesheetbutton::badgeicon},
        {"gift", &sharesheetbutton::gift}};
    return fields;
}

// What each kind with a share picture passes on; the scores default to 0.
const std::vector<std::pair<std::string, std::vector<std::string>>>& kindData() {
    // An id here also needs a function under the same id in the hooks' `shares`, otherwise release
    // falls back to the screen capture.
    static const std::vector<std::pair<std::string, std::vector<std::string>>> kinds = {
        {"minigame", {"score", "highScore", "view", "difficulty"}},
        {"hatchscreen", {"view", "egg", "hatchbadge"}},
        {"unlocks", {"view", "unlocks"}},
        {"wizardgifts", {"view", "rewards"}},
        {"achievement", {"view", "rewards", "badgeicon"}},
        {"rainbowlake", {"view", "gift"}},
    };
    return kinds;
}

Value fieldOf(const sharesheetbutton& s, const std::string& name) {
    for (const auto& [n, f] : dataFields())
        if (n == name) return s.*f;
    return {};
}

sharesheetbutton::Hooks defaultHooks() {
    namespace sp = util::sharePictures;
    sharesheetbutton::Hooks h;
    h.shares = {{"minigame", sp::shareMinigameScore}, {"hatchscreen", sp::shareEggHatched},
                {"unlocks", sp::shareUnlocks},        {"wizardgifts", sp::shareWizardGifts},
                {"achievement", sp::shareAchievement}, {"rainbowlake", sp::shareLakeGift}};
    h.captureScreen = [] { return platform::render::captureScreen(false); };
    // The context is looked up at each event, so the hooks may be built before it exists; an event
    // without one is dropped.
    h.analytics = [](const std::string& e, const Value& d) {
        if (auto app = game::context()) app->AT(e, d);
    };
    return h;
}

platform::DisplayObjectPtr displayObject(const Value& v) { return v.as<platform::DisplayObject>(); }

// Positions count from 1. A list that is not a table does nothing, and entries that are not
// display objects are passed over.
void showAgain(const Value& list) {
    for (size_t i = 1; list.isTable() && i <= list.length(); ++i)
        if (auto o = displayObject(list[static_cast<int>(i)])) o->setVisible(true);
}

std::shared_ptr<qvl1000::qvAppConsts> consts() { return qvl1000::global("CONST").as<qvl1000::qvAppConsts>(); }

}  // namespace

sharesheetbutton::Hooks& sharesheetbutton::hooks() {
    static Hooks h = defaultHooks();
    return h;
}
void sharesheetbutton::resetHooks() { hooks() = defaultHooks(); }

std::shared_ptr<sharesheetbutton> sharesheetbutton::create(const Value& opts) {
    auto s = std::make_shared<sharesheetbutton>();
    s->group = platform::display::newGroup(opts["parent"].as<platform::Group>());
    s->group->name = "sharesheet";
    // Only an explicit false shows the button at once; a missing `hidden` starts it invisible.
    const bool shown = opts["hidden"] == Value(false);
    s->group->setAlpha(shown ? 1 : 0);
    s->group->setVisible(shown);

    // `s` owns the button and the button keeps this handler, so a strong pointer here would form a
    // cycle and neither would be freed.
    std::weak_ptr<sharesheetbutton> weak = s;
    auto& as = AS();
    const double edge = edgeBuffer();
    s->button = widgets::Button::create(tbl({{"defaultFile", kImage},
                                             {"parent", Value(std::static_pointer_cast<platform::Object>(s->group))},
                                             {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                  if (auto me = weak.lock()) me->release();
                                                  return {};
                                              })}}));
    if (s->button) {
        s->button->name = "sharesheetbutton";
        const double w = s->button->contentWidth(), h = s->button->contentHeight();
        // The position is the button's centre. For a screen from 0 to 1000, a width of 100 and a
        // buffer of 8, x is 942 and the right edge 992.
        s->button->setPosition(as.screen.left + as.screen.width - w / 2 - edge, as.screen.top + h / 2 + edge);
        s->enabled = true;
    }

    s->bubble = widgets::InfoBubble::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(s->group))},
                                                 {"hidden", true},
                                                 {"tooltip", true},
                                                 {"hideWhenFaded", true},
                                                 {"target", s->button ? Value(std::static_pointer_cast<platform::Object>(s->button)) : Value()}}));
    if (s->bubble) {
        if (auto ui = s->bubble->ui()) {
            ui->name = "sharesheettooltip";
            ui->setVisible(false);  // alpha 0 alone would still take touches
        }
        s->placeTooltip();
    }
    s->position();
    return s;
}

void sharesheetbutton::placeTooltip() {
    auto ui = bubble ? bubble->ui() : nullptr;
    if (!ui || !button) return;
    // The words of the language now chosen (the same words are not laid out again).
    bubble->setText(tbl({{"text", L("SHARESHEET_TOOLTIP")},
                         {"fonts", tbl({{"regular", "Andes"}, {"bold", "AndesExtraBold"}})},
                         {"width", kBubbleWidth},
                         {"fontSize", kBubbleFontSize}}));
    // Right edges meet; the bubble's middle is its background's, which need not be its origin.
    const double w = bubble->bg ? bubble->bg->width() : ui->contentWidth();
    const double mid = bubble->bg ? bubble->bg->x() : 0;
    // For a button 100 wide at x 900 and a bubble 200 wide with mid 0, x is 900 + (100 - 200) / 2
    // = 850, and both right edges lie at 950. The y is provisional; the measured shift below
    // settles it.
    ui->setPosition(button->x() + (button->contentWidth() - w) / 2 - mid, button->y() + button->contentHeight());
    bubble->updateTipPosition();
    // Its top (the tail's end) just under the button, however many lines its words take: at a
    // fixed distance a long language's words grew back over the button.
    const double top = ui->contentBounds().yMin, below = button->contentBounds().yMax + kBubbleGap;
    ui->translate(0, below - top);
    bubble->updateTipPosition();
}

void sharesheetbutton::fadeGroup(double to, double ms) {
    auto& tr = platform::engine().transitions;
    // A fade still running is cancelled first, or two of them would pull the same alpha in
    // different directions.
    if (fade_) tr.cancel(fade_);
    fade_ = {};
    // Made visible before a fade in, which could not be seen otherwise; after a fade out the group
    // is hidden only at the end.
    if (to > 0) group->setVisible(true);
    if (ms <= 0) {
        group->setAlpha(to);
        if (to <= 0) group->setVisible(false);
        return;
    }
    platform::TransitionOptions t;
    t.time = ms;
    std::weak_ptr<platform::Group> weak = group;
    t.onComplete = [weak, to](const platform::TweenablePtr&) {
        if (auto g = weak.lock(); g && to <= 0) g->setVisible(false);
    };
    fade_ = tr.to(std::static_pointer_cast<platform::Tweenable>(group), {{"alpha", to}}, t);
}

void sharesheetbutton::show(const Value& opts) {
    if (!group) return;
    resetGlobals();
    instanceId = opts["id"].toString();
    screencap = opts["screencap"];
    // The list is the caller's; it is copied so a press's edits never reach the caller.
    hideObjs = opts["hideObjs"].isTable() ? Value(opts["hideObjs"].table()->shallowCopy()) : Value(platform::Table::make());
    for (const auto& [name, field] : dataFields()) this->*field = opts[name.c_str()];
    enabled = true;
    if (button) button->setEnabled(true);
    fadeGroup(1, kFadeMs);
    // The bubble shows for the "screencapture" id at any time and for other ids only until the
    // tutorial is done, but in neither case once this button has been pressed.
    if (bubble && !tooltipRetired_ && (instanceId == "screencapture" || !data::models::tutorialDone())) {
        placeTooltip();
        bubble->cancelFadeOut();
        bubble->fadeIn();
    }
}

void sharesheetbutton::hide(double ms) {
    if (!group) return;
    // A negative time means the default, and 0 hides at once without a transition.
    const double time = ms < 0 ? kFadeMs : ms;
    enabled = false;
    if (button) button->setEnabled(false);
    resetGlobals();
    if (bubble) {
        if (auto ui = bubble->ui(); ui && time <= 0) {
            // The timer and fades are stopped before the alpha is set, or a pending one could
            // bring the bubble back.
            bubble->cancelTimer();
            bubble->cancelFadeIn();
            bubble->cancelFadeOut();
            ui->setAlpha(0);
            ui->setVisible(false);
        } else {
            bubble->fadeOut(time);
        }
    }
    fadeGroup(0, time);
}

// Needs full alpha, so it stays false until a fade in has finished.
bool sharesheetbutton::isShown() const { return group && group->alpha() == 1; }

void sharesheetbutton::position(const Value& opts) {
    if (!group) return;
    auto parent = opts["parent"].as<platform::Group>();
    if (!parent) parent = group->parent();
    if (!parent) parent = platform::display::stage();
    // The parent is used only for its origin; the group is not moved into it. Subtracting the
    // origin cancels the parent's own position: with an unscaled parent at (100, 50) and no
    // offsets the group goes to (-100, -50), which is content (0, 0).
    auto origin = parent->localToContent(0, 0);
    double x = opts["xOffset"].toNumber(0) - origin.x, y = opts["yOffset"].toNumber(0) - origin.y;
    auto app = game::context();
    if (auto indicator = app && app->replays ? app->replays->indicator : nullptr; indicator && indicator->isVisible()) {
        const double bh = button ? button->contentHeight() : 0;
        // Moves the button below a visible replay indicator. With heights of 40 and 60 and a
        // buffer of 8 the shift is 20 + 30 + 16 = 66.
        y += indicator->contentHeight() / 2 + bh / 2 + 2 * edgeBuffer();
    }
    group->setPosition(x, y);
}

void sharesheetbutton::resetGlobals() {
    instanceId.clear();
    screencap = Value();
    hideObjs = Value();
    for (const auto& [name, field] : dataFields()) this->*field = Value();
}

void sharesheetbutton::release() {
    if (!hideObjs.isTable()) hideObjs = Value(platform::Table::make());
    // Copied because a share function that hides the button would clear instanceId, and the
    // analytics call at the end still needs the kind.
    const std::string kind = instanceId;
    // The tooltip goes for the rest of the run.
    hideObjs.table()->append(Value(std::static_pointer_cast<platform::Object>(button)));
    tooltipRetired_ = true;
    if (bubble) {
        bubble->cancelTimer();
        bubble->cancelFadeIn();
        if (auto ui = bubble->ui()) ui->setVisible(false);
    }
    // Only what this press hides is shown again.
    auto& list = *hideObjs.table();
    // Runs backwards because removing an entry moves the later ones down. An object already hidden
    // leaves the list and so stays hidden: of three with the second hidden, the first, the third
    // and the button remain.
    for (size_t i = list.length(); i >= 1; --i) {
        auto o = displayObject(list.get(static_cast<int64_t>(i)));
        if (o && o->isVisible()) o->setVisible(false);
        else list.remove(i);
    }
    const std::vector<std::string>* fields = nullptr;
    for (const auto& [id, names] : kindData())
        if (kind == id) fields = &names;
    auto& h = hooks();
    auto share = fields ? h.shares.find(kind) : h.shares.end();
    // A picture share needs both a field list and a non-empty function for the kind;
    // "screencapture" has no field list and takes the other branch.
    if (fields && share != h.shares.end() && share->second) {
        Value args = tbl();
        for (const auto& name : *fields) {
            Value v = fieldOf(*this, name);
            if (v.isNil() && (name == "score" || name == "highScore")) v = Value(0);
            args.set(Value(name), v);
        }
        share->second(args);
        showAgain(hideObjs);
    } else {
        screenCaptureMode(*this);
    }
    // Sent on either path, for example with the id "sharesheetminigame", even when
    // screenCaptureMode returned early because a share was waiting.
    if (h.analytics) h.analytics("sharesheet", tbl({{"id", Value("sharesheet" + kind)}}));
}

void screenCaptureMode(sharesheetbutton& s) {
    namespace sp = util::sharePictures;
    // One share at a time: a press while one waits only puts back what it hid.
    if (sp::waitingForShareSheet()) {
        showAgain(s.hideObjs);
        return;
    }
    const std::string text = util::format(L("REFERRAL_PLAY_PROMPT"), {Value(sp::services().friendCode())});
    auto given = s.screencap.as<platform::DisplayObject>();
    // A picture handed to show wins; only without one is the screen captured, while the listed
    // objects are still hidden.
    platform::DisplayObjectPtr image = given;
    platform::ImageObjectPtr taken;
    if (!image) {
        auto& capture = sharesheetbutton::hooks().captureScreen;
        taken = capture ? capture() : nullptr;
        image = taken;
    }
    bool saved = false;
    if (image) {
        auto& as = AS();
        image->setPosition(as.content.centerX, as.content.centerY + as.screen.top / 2);
        std::string err;
        saved = platform::render::save(*image, sharesheetbutton::kScreenshot, "temporary", {}, &err);
        if (!saved) Log::error("sharesheet: cannot save {}: {}", sharesheetbutton::kScreenshot, err);
    } else {
        Log::error("sharesheet: the screen could not be captured");
    }
    // Only the capture made here is removed; a picture handed in is left in place. On the
    // simulator the capture stays for a second, and the timer holds it weakly so as not to prolong
    // its life.
    if (taken) {
        if (platform::isSimulator()) {
            std::weak_ptr<platform::ImageObject> weak = taken;
            platform::engine().timers.performWithDelay(1000, [weak](const Value&) {
                if (auto t = weak.lock()) t->removeSelf();
            });
        } else {
            taken->removeSelf();
        }
    }
    // Comes after the capture, or the button and the listed objects would be in the picture.
    showAgain(s.hideObjs);
    const std::string file = saved ? sharesheetbutton::kScreenshot : "";
    auto c = consts();
    auto app = game::context();
    // A failed save does not stop the share: the text goes out alone. The flag is raised before
    // the popup opens, and the group's bounds give the popup its origin.
    if (c && c->IOS) {
        if (app) app->suspendFromShareSheet = true;
        Value items = platform::arr({tbl({{"type", "string"}, {"value", Value(text)}})});
        if (saved) items.table()->append(tbl({{"type", "image"}, {"value", tbl({{"filename", Value(file)}, {"baseDir", "temporary"}})}}));
        auto b = s.group ? s.group->contentBounds() : platform::Bounds{};
        platform::native::showPopup("activity", tbl({{"items", items},
                                                     {"origin", tbl({{"xMin", b.xMin}, {"yMin", b.yMin}, {"xMax", b.xMax}, {"yMax", b.yMax}})}}));
        return;
    }
    if (c && c->ANDROID) {
        if (app) app->suspendFromShareSheet = true;
        Value options = tbl({{"message", Value(text)}});
        if (saved) options.set("image", platform::arr({tbl({{"filename", Value(file)}, {"baseDir", "temporary"}})}));
        platform::native::showPopup("social", options);
        return;
    }
    Log::debug("Share sheet button pressed");
    // The desktop's share writes what a phone's sheet would send into the Pictures folder, as
    // the share pictures do.
    sp::shareFile(text, file, "temporary");
}

}  // namespace comps
