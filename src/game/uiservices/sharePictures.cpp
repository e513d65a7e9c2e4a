#include "game/uiservices/sharePictures.h"

#include "game/widgets/infobubble.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/art/sheets.h"
#include "game/data/actorMakers.h"
#include "game/util/textHelpers.h"
#include "game/data/items/ItemBase.h"
#include "game/data/items/dbmanager.h"
#include "game/data/critters/critterData.h"
#include "game/data/models/modelEgg.h"
#include "game/data/stats/stattables.h"
#include "game/data/models/modelUser.h"
#include "game/services/frontPopups.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/native/share.h"
#include "platform/render/capture.h"

namespace util::sharePictures {

using platform::tbl;
using platform::Value;

// The art tool writes PNG: the hatch backdrop is the hatch dialog's picture.
constexpr const char* kHatchBackdrop = "art/menus/hatch/bghatch.png";
constexpr const char* kSpinner = "art/global_assets/animation/vfx_spinner.png";
// The common strip's hatch box, and what keeps a picture's pieces apart from it.
constexpr double kStripWidth = 620, kStripHeight = 150, kStripGap = 6;

namespace {

platform::GroupPtr& lastSlot() {
    static platform::GroupPtr g;
    return g;
}

bool& waiting() {
    static bool w = false;
    return w;
}

// Of the files a desktop's share wrote, the picture (the last one: the message comes first).
std::string savedPicture(const Value& files) {
    std::string out;
    for (size_t i = 1; files.isTable() && i <= files.length(); ++i) {
        const std::string f = files[static_cast<int>(i)].toString("");
        if (f.size() > 4 && f.compare(f.size() - 4, 4, ".png") == 0) out = f;
    }
    return out;
}

Services defaults() {
    Services s;
    s.friendCode = [] {
        auto app = game::context();
        auto user = app ? app->session["user"].as<data::models::modelUser>() : nullptr;
        return user ? user->getReferralFriendCode() : std::string();
    };
    s.save = [](const platform::GroupPtr& g, const std::string& file) {
        std::string err;
        bool ok = platform::render::save(*g, file, "documents", {}, &err);
        if (!ok) Log::error("share: cannot save {}: {}", file, err);
        return ok;
    };
    s.share = [](const Value& o) { return platform::native::share(o); };
    s.showLoad = [](std::function<void()> shown) {
        if (auto app = game::context()) app->showLoad(false, std::move(shown));
        else if (shown) shown();
    };
    s.hideLoad = [] {
        if (auto app = game::context()) app->hideLoad();
    };
    s.tell = [](const Value& answer) {
        if (!game::context()) return;
        const std::string action = answer["action"].toString("");
        // The word stands over the screen the player shared from (a game's results, the hatch),
        // not queued behind it, where it would come with no screen left to belong to.
        util::frontPopups::Message m;
        m.inFront = true;
        if (action == "failed") {
            m.title = "SHARE_PICTURE_FAILED_TITLE";
            m.body = "SHARE_PICTURE_FAILED_BODY";
            util::frontPopups::open(m);
            return;
        }
        // A phone's sheet answers without files: it showed itself.
        const std::string where = savedPicture(answer["files"]);
        if (action != "sent" || where.empty()) return;
        m.title = "SHARE_PICTURE_SAVED_TITLE";
        m.bodyText = util::format(L("SHARE_PICTURE_SAVED_BODY"), {Value(where)});
        util::frontPopups::open(m);
    };
    s.analytics = [](const std::string& e, const Value& d) {
        if (auto app = game::context()) app->AT(e, d);
    };
    return s;
}

platform::TextObjectPtr wrapped(const platform::GroupPtr& g, const std::string& s, double x, double y, const char* font,
                                double size, double width, double r, double gg, double b) {
    platform::TextOptions t;
    t.text = s;
    t.font = font;
    t.fontSize = size;
    t.width = width;
    t.align = "center";
    auto o = platform::display::newText(g, t);
    o->setPosition(x, y);
    o->setFillColor(r, gg, b);
    return o;
}

// The flow every picture shares, from the built picture on. What the picture lends (an actor, the
// bubble) stays in it until it is written: afterSave takes it away then.
void finish(const platform::GroupPtr& picture, const std::string& file, const std::string& message, const Value& view,
            std::function<void()> afterSave = {}) {
    lastSlot() = picture;
    // Writing the picture takes a moment, during which no frame is drawn: it starts once the
    // loading overlay covers the screen (and 100 ms have passed), so the player sees the press
    // was heard. An overlay whose fade-in another hide cut short gives no word: a second at most.
    auto pending = std::make_shared<int>(2);
    auto write = [picture, file, message, view, pending, afterSave](bool force) {
        if (*pending <= 0 || (--*pending > 0 && !force)) return;
        *pending = 0;
        Services& s = services();
        bool saved = s.save(picture, file);
        if (afterSave) afterSave();
        picture->removeSelf();
        if (lastSlot() == picture) lastSlot().reset();
        s.hideLoad();
        Value options = tbl({{"message", Value(message)}});
        if (saved) options.set(Value("image"), tbl({{"filename", Value(file)}, {"baseDir", Value("documents")}}));
        options.set(Value("listener"), Value(platform::NativeFunction([view](const platform::Args& a) {
                        Value e = a.empty() ? Value() : a[0];
                        services().analytics("share_button", tbl({{"view", view}, {"sent", Value(e["action"].str() == "sent")}}));
                        waiting() = false;
                        if (services().tell) services().tell(e);
                        return Value();
                    })));
        s.share(options);
    };
    platform::engine().timers.performWithDelay(100, [write](const Value&) { write(false); });
    platform::engine().timers.performWithDelay(1000, [write](const Value&) { write(true); });
    if (services().showLoad) services().showLoad([write] { write(false); });
    else write(false);
}

}  // namespace

Services& services() {
    static Services s = defaults();
    return s;
}
void resetServices() {
    services() = defaults();
    waiting() = false;
}

bool waitingForShareSheet() { return waiting(); }

bool shareFile(const std::string& message, const std::string& filename, const std::string& baseDir) {
    if (waiting()) return false;
    waiting() = true;
    Value options = tbl({{"message", Value(message)}});
    if (!filename.empty()) options.set(Value("image"), tbl({{"filename", Value(filename)}, {"baseDir", Value(baseDir)}}));
    options.set(Value("listener"), Value(platform::NativeFunction([](const platform::Args&) {
                    waiting() = false;
                    return Value();
                })));
    services().share(options);
    return true;
}

platform::DisplayObjectPtr addCommonShareScreenElements(const platform::GroupPtr& g, const std::string& host,
                                                        const std::string& code, const std::string& frameSheet,
                                                        const std::string& frameName) {
    auto& as = AS();
    platform::ImageObjectPtr frame;
    if (!frameSheet.empty()) {
        auto sheet = art::newSheet(frameSheet);
        auto idx = art::getFrameIndex(art::loadTable(frameSheet), frameName);
        if (sheet && idx) frame = platform::display::newImage(g, sheet, *idx);
    }
    if (!frame) frame = platform::display::newImageRect(g, "art/menus/hatch/bx_hatch_bonus.png", kStripWidth, kStripHeight);
    frame->setPosition(as.content.centerX, as.content.bottom - frame->contentHeight() / 2);
    auto logo = platform::display::newImage(g, "art/splash/logo.png");
    logo->setScale(0.43, 0.43);
    logo->setPosition(as.content.right - logo->contentWidth() / 2, as.content.bottom - logo->contentHeight() / 2);
    // The logo in the corner is a picture of its own: the frame's right end stops short of it
    // instead of being covered by its corner.
    const double logoLeft = logo->contentBounds().xMin - kStripGap;
    if (const auto fb = frame->contentBounds(); fb.xMax > logoLeft && logoLeft > fb.xMin) {
        frame->setScale(frame->xScale() * (logoLeft - fb.xMin) / fb.width(), frame->yScale());
        frame->setX((fb.xMin + logoLeft) / 2);
    }
    const double fw = frame->contentWidth();
    auto first = wrapped(g, L("REFERRAL_EMBED"), frame->x(), frame->y(), "Andes", 28, 0.8 * fw, 0.19, 0.18, 0.46);
    auto second = wrapped(g, code, frame->x(), frame->y(), "Andes-ExtraBold", 40, 0.9 * fw, 0.19, 0.18, 0.46);
    double total = first->contentHeight() + second->contentHeight();
    first->setY(frame->y() - total / 2 + first->contentHeight() / 2);
    second->setY(first->y() + first->contentHeight() + 3);
    platform::DisplayObjectPtr figure;
    if (host == "zaru" || host == "rezidida") {
        bool z = host == "zaru";
        auto img = platform::display::newImageRect(
            g, z ? "art/npc/mrpeeg/zaru_wizard_bust_celebrate_still.png" : "art/npc/rezidida/still1.png", 260, 300);
        img->setScale(z ? 0.85 : 0.9, z ? 0.85 : 0.9);
        img->setRotation(z ? 15 : 11);
        img->setPosition(as.content.left + 0.22 * img->contentWidth(), as.content.bottom - (z ? 0.45 : 0.3) * img->contentHeight());
        figure = img;
    }
    logo->toFront();
    return figure;
}

platform::GroupPtr lastPicture() { return lastSlot(); }

std::string minigameNameKey(const std::string& v) {
    static const std::pair<const char*, const char*> names[] = {
        {"eggbalance", "MINIGAME_DISPLAY_NAME_EGG_BALANCE"}, {"rorarizariz", "MINIGAME_DISPLAY_NAME_RORARIZARIZ"},
        {"rirevide", "MINIGAME_DISPLAY_NAME_PATTY_EGG"},     {"dovovazadev", "MINIGAME_DISPLAY_NAME_EGG_2048"},
        {"dozodaderidav", "MINIGAME_DISPLAY_NAME_EGG_FASHION"}, {"vuvirezu", "MINIGAME_DISPLAY_NAME_SPACE_EGG"}};
    for (const auto& [k, n] : names)
        if (v == k) return n;
    return "";
}

namespace {


// A tile of the minigame sheet with a picture on it and a caption under it.
void tile(const platform::GroupPtr& g, double x, double y, const std::string& onTop, bool onTopIsFrame,
          const std::string& caption) {
    auto sheet = art::newSheet("art/minigames/minigames");
    Value table = art::loadTable("art/minigames/minigames");
    auto frameOf = [&](const std::string& name) -> platform::ImageObjectPtr {
        auto idx = art::getFrameIndex(table, name);
        if (sheet && idx) return platform::display::newImage(g, sheet, *idx);
        return platform::display::newImageRect(g, "art/minigames/" + name + ".png", 150, 150);
    };
    auto base = frameOf("bx_reward_unearned");
    base->setPosition(x, y);
    auto top = onTopIsFrame ? frameOf(onTop) : platform::display::newImageRect(g, onTop, 100, 100);
    top->setPosition(x, y);
    wrapped(g, caption, x, y + base->contentHeight() / 2 + 8 + 18, "Andes", 30, 2 * base->contentWidth(), 0.19, 0.18, 0.46);
}

}  // namespace

bool shareMinigameScore(const Value& options) {
    if (waiting()) return false;
    waiting() = true;
    std::string code = services().friendCode();
    std::string message = util::format(L("REFERRAL_PLAY_PROMPT"), {Value(code)});
    auto& as = AS();
    auto picture = platform::display::newGroup();
    picture->toBack();
    auto bg = platform::display::newImageRect(picture, kHatchBackdrop, as.content.width, as.content.height);
    bg->setPosition(as.content.centerX, as.content.centerY);
    // the shipped text names the score itself
    std::string score = util::textHelpers::format_num(options["score"].toNumber(), 0);
    auto title = wrapped(picture, util::format(L("REFERRAL_MINIGAME_SCORE"), {Value(score)}), as.content.centerX,
                         as.content.top + 70, "BangoPro", 45,
                         0.8 * as.content.width, 0.19, 0.18, 0.46);
    title->setY(as.content.top / 2 + title->contentHeight() / 2 + 10);
    auto box = platform::display::newImageRect(picture, "art/menus/hatch/bx_hatch_rewards.png", 300, 110);
    double titleBottom = title->y() + title->contentHeight() / 2;
    // The box tucks 20 points under a one-line title; under a longer one it would cover the
    // last line, so it starts below it.
    const bool oneLine = title->contentHeight() < 1.5 * 45;
    box->setPosition(as.content.centerX, titleBottom + (oneLine ? -20 : 4) + box->contentHeight() / 2);
    wrapped(picture, score, box->x(), box->y() + 12, "BangoPro", 50,
            0.8 * box->contentWidth(), 0.44, 0.49, 0.72);
    std::string view = options["view"].toString();
    std::string diff = options["difficulty"].toString();
    double step = 150;  // a tile's width
    bool two = diff == "easy" || diff == "medium" || diff == "hard";
    tile(picture, as.content.centerX - (two ? step : 0), as.content.centerY, "art/global_assets/icon/icon_" + view + ".png", false,
         L(minigameNameKey(view)));
    if (two) {
        std::string frame = diff == "medium" ? "difficulty_med" : "difficulty_" + diff;
        std::string key = diff == "medium" ? "REFERRAL_DIFFICULTY_MEDIUM" : diff == "hard" ? "REFERRAL_DIFFICULTY_HARD" : "REFERRAL_DIFFICULTY_EASY";
        tile(picture, as.content.centerX + step, as.content.centerY, frame, true, L(key));
    }
    addCommonShareScreenElements(picture, "zaru", code);
    finish(picture, kMinigame, message, options["view"]);
    return true;
}

bool shareReferralCodeNative(const Value& options) {
    if (waiting()) return false;
    waiting() = true;
    std::string code = services().friendCode();
    std::string message = util::format(L("REFERRAL_PLAY_PROMPT"), {Value(code)});
    auto& as = AS();
    auto picture = platform::display::newGroup();
    picture->toBack();  // behind the scene: the player never sees it
    bool broke = options["context"].str() == "adoptCharmsNeeded";
    // the photos are portrait pictures (PNG, as the art tool writes them); a missing one draws as
    // a stand-in of that size
    auto photo = platform::display::newImageRect(
        picture, broke ? "art/menus/referral/mrpeeg_referral_broke.png" : "art/menus/referral/mrpeeg_referral_selfie.png",
        kPhotoWidth, kPhotoHeight);
    platform::TextOptions t;
    t.text = util::format(L(broke ? "REFERRAL_FRIEND_HELP_MESSAGE" : "REFERRAL_FRIEND_CODE_MESSAGE"), {Value(code)});
    t.font = "Andes";
    t.fontSize = 40;
    // The photo's message box spans 88% of its width: 80% keeps the text clear of its border.
    t.width = 0.8 * photo->contentWidth();
    t.align = "left";
    auto text = platform::display::newText(picture, t);
    text->setFillColor(0.357, 0.063, 0.22);
    text->setPosition(0, photo->contentHeight() / 2 - 685);
    double scale = std::min(as.content.width / photo->contentWidth(), as.content.height / photo->contentHeight());
    picture->setPosition(as.content.centerX, as.content.centerY + as.content.top / 2);
    picture->setScale(scale, scale);
    finish(picture, kReferral, message, options["view"]);
    return true;
}

std::string gradeBadgeImage(const std::string& grade) {
    std::string g = grade;
    for (auto& c : g) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (g != "aa" && g != "a" && g != "b" && g != "c") g = "f";  // D and F share one
    return "art/books/scrapbook/mpda_" + g + ".png";
}

namespace {

constexpr double kInk[] = {0.19, 0.18, 0.46};
constexpr double kViolet[] = {0.33, 0.3, 0.64};

// A moment picture under way: the group behind the scene, its background and title.
struct Moment {
    platform::GroupPtr picture;
    platform::TextObjectPtr title;
    std::string code, message;
};

std::optional<Moment> beginMoment(const std::string& background, const std::string& titleText, double titleSize,
                                  const double (&colour)[3], double widthShare) {
    if (waiting()) return std::nullopt;
    waiting() = true;
    Moment m;
    m.code = services().friendCode();
    m.message = util::format(L("REFERRAL_PLAY_PROMPT"), {Value(m.code)});
    auto& as = AS();
    m.picture = platform::display::newGroup();
    m.picture->toBack();  // behind the scene: the player never sees it
    auto bg = platform::display::newImageRect(m.picture, background, as.content.width, as.content.height);
    bg->setPosition(as.content.centerX, as.content.centerY);
    m.title = wrapped(m.picture, titleText, as.content.centerX, 0, "BangoPro", titleSize, widthShare * as.content.width,
                      colour[0], colour[1], colour[2]);
    m.title->setY(as.screen.top / 2 + m.title->contentHeight() / 2 + 10);
    return m;
}

double bottomOf(const platform::DisplayObject& o) { return o.contentBounds().yMax; }

// The spinner behind a subject, at its centre.
void spinnerBehind(const platform::GroupPtr& g, double x, double y) {
    auto s = platform::display::newImage(g, kSpinner);
    s->setPosition(x, y);
    s->toBack();
    // the background stays at the very back
    if (g->numChildren() > 1) g->child(2)->toBack();
}

}  // namespace

bool shareEggHatched(const Value& options) {
    auto egg = options["egg"].as<data::models::modelEgg>();
    auto m = beginMoment(kHatchBackdrop, L("REFERRAL_HATCHED"), 45, kViolet, 0.8);
    if (!m) return false;
    auto& as = AS();
    auto critter = egg ? data::critters::getCritterPortraitFromEgg(egg.get(), true) : nullptr;
    std::string critterId = critter ? critter->portraitId() : "";
    // The title names the personality already ("Sweet Puffling"); the personality's word before it repeated it.
    auto subtitle = wrapped(m->picture, util::formatv("%s!", L("critTitle_" + critterId)),
                            as.content.centerX, 0, "BangoPro", 60, 0.8 * as.content.width, kViolet[0], kViolet[1], kViolet[2]);
    subtitle->setY(bottomOf(*m->title) + 8 + subtitle->contentHeight() / 2);
    spinnerBehind(m->picture, as.content.centerX, as.content.centerY);
    platform::Bounds body = platform::Bounds::box(as.content.centerX, as.content.centerY, as.content.centerX, as.content.centerY);
    if (auto image = critter ? critter->portraitImage() : nullptr) {
        m->picture->insert(image);
        critter->portraitStandAt(as.content.centerX, as.content.centerY);
        body = image->contentBounds();
    }
    auto badge = platform::display::newImage(m->picture, gradeBadgeImage(options["hatchbadge"]["final"]["grade"].toString()));
    badge->setAnchor(0, 1);
    badge->setPosition(body.xMax + 16, body.empty() ? as.content.centerY : body.yMax);
    addCommonShareScreenElements(m->picture, "zaru", m->code);
    finish(m->picture, kHatching, m->message, options["view"]);
    return true;
}

bool shareUnlocks(const Value& options) {
    const std::string product = options["unlocks"][1].toString();
    auto m = beginMoment(kHatchBackdrop, L("REFERRAL_UNLOCKED"), 45, kViolet, 0.8);
    if (!m) return false;
    auto& as = AS();
    auto name = wrapped(m->picture, L("itm_" + product), as.content.centerX, 0, "BangoPro", 60, 0.8 * as.content.width,
                        kViolet[0], kViolet[1], kViolet[2]);
    name->setY(bottomOf(*m->title) + 8 + name->contentHeight() / 2);
    const std::string type = data::stats::stattables::getEggType(product);
    std::shared_ptr<data::EggPortrait> actor;
    auto& makeActor = data::eggPortraitMaker();
    if (!type.empty() && makeActor) {
        actor = makeActor(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(m->picture))},
                                                {"eggtype", type},
                                                {"bodyTextureId", 1},
                                                {"showGrowthStage", data::stats::stattables::getNumGrowthStages(type)},
                                                {"nospinner", true}}));
        // The body's centre half its height below the content centre, clear of the name above,
        // yet no lower than keeps the body whole above the strip (a tall egg); the actor stands
        // on its origin, under the body's centre by half the body's height.
        const double bodyHeight = actor->portraitBodyHeight();
        const double lowest = as.content.bottom - kStripHeight - kStripGap - bodyHeight / 2;
        const double highest = bottomOf(*name) + kStripGap + bodyHeight / 2;
        const double centre = std::max(highest, std::min(as.content.centerY + bodyHeight / 2, lowest));
        actor->portraitStandAt(as.content.centerX, centre + bodyHeight / 2);
        spinnerBehind(m->picture, as.content.centerX, centre);
    }
    addCommonShareScreenElements(m->picture, "zaru", m->code);
    // The actor goes once its picture is written.
    finish(m->picture, kUnlocks, m->message, options["view"], [actor] {
        if (actor) actor->portraitDestroy();
    });
    return true;
}

bool shareWizardGifts(const Value& options) {
    // Without the actor's kind there is no egg to wear the gifts.
    auto& makeActor = data::eggPortraitMaker();
    if (!makeActor) return false;
    auto m = beginMoment(kHatchBackdrop, L("REFERRAL_GIFTS"), 40, kInk, 0.8);
    if (!m) return false;
    auto& as = AS();
    // A plain egg wearing the gifts; only the gifts show.
    auto actor = makeActor(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(m->picture))},
                                                 {"eggtype", "normal"},
                                                 {"bodyTextureId", 1},
                                                 {"showGrowthStage", 2},
                                                 {"nospinner", true},
                                                 {"noShadow", true}}));
    const double actorY = as.content.centerY + 80;
    actor->portraitStandAt(as.content.centerX, actorY);
    actor->portraitScale(0.8);
    auto app = game::context();
    auto db = app && app->items ? app->items : comps::dbmanager::instance();
    const Value rewards = options["rewards"];
    for (size_t i = 1; rewards.isTable() && i <= rewards.length(); ++i) {
        const Value id = rewards[static_cast<int>(i)]["item"];
        if (!id.isString()) continue;
        auto found = db->loadDatabaseForId(id.str());
        if (auto item = found.def.isNil() ? nullptr : db->getById(id.str(), found.table)) actor->portraitWear(item);
    }
    actor->portraitPropsOnly();
    spinnerBehind(m->picture, as.content.centerX, actorY - actor->portraitBodyHeight() / 2);
    auto host = addCommonShareScreenElements(m->picture, "zaru", m->code);
    auto bubble = widgets::InfoBubble::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(m->picture))},
                                                   {"x", as.content.centerX},
                                                   {"y", actorY + 30},
                                                   {"width", 320},
                                                   {"keepvisibleontouch", true}}));
    if (bubble) {
        bubble->setText(L("REFERRAL_GIFTS_LIMITED"));
        if (host) bubble->setTipTarget(Value(std::static_pointer_cast<platform::Object>(host)));
        bubble->ui()->setVisible(true);
        bubble->ui()->setAlpha(1);
    }
    // The actor and the bubble go once their picture is written: the write waits for the loading
    // overlay, so a timer of its own would take them away too soon.
    finish(m->picture, kWizardGifts, m->message, options["view"], [actor, bubble] {
        if (bubble && !bubble->removed()) bubble->removeSelf();
        if (actor) actor->portraitDestroy();
    });
    return true;
}

bool shareAchievement(const Value& options) {
    auto m = beginMoment(kHatchBackdrop, L("REFERRAL_BADGE"), 55, kInk, 0.6);
    if (!m) return false;
    auto& as = AS();
    spinnerBehind(m->picture, as.content.centerX, as.content.centerY);
    auto badge = platform::display::newImage(m->picture, options["badgeicon"].toString());
    badge->setPosition(as.content.centerX, as.content.centerY);
    badge->setScale(2, 2);
    addCommonShareScreenElements(m->picture, "rezidida", m->code);
    finish(m->picture, kAchievement, m->message, options["view"]);
    return true;
}

bool shareLakeGift(const Value& options) {
    auto m = beginMoment("art/nestara/rainbowlake/bg_rainbowlake.png", L("REFERRAL_RAINBOW_LAKE"), 35, kInk, 0.6);
    if (!m) return false;
    auto& as = AS();
    constexpr const char* common = "art/nestara/nestara_common";
    if (auto sheet = art::newSheet(common)) {
        if (auto idx = art::getFrameIndex(art::loadTable(common), "peegofthelake")) {
            auto pig = platform::display::newImage(m->picture, sheet, *idx);
            pig->setPosition(as.content.centerX + 14, as.content.centerY - 92);
        }
    }
    spinnerBehind(m->picture, as.content.centerX, as.content.centerY);
    // An unknown item leaves the picture without an icon.
    auto app = game::context();
    const Value gift = options["gift"];
    if (app && app->items && gift["itemid"].isString()) {
        auto found = app->items->loadDatabaseForId(gift["itemid"].str(), gift["db"].toString(""));
        if (auto item = found.def.isNil() ? nullptr : app->items->getById(gift["itemid"].str(), found.table)) {
            if (auto icon = item->getIcon(m->picture)) icon->setPosition(as.content.centerX, as.content.centerY);
        }
        if (!found.loaded.empty()) app->items->unload(found.loaded);
    }
    addCommonShareScreenElements(m->picture, "none", m->code, common, "bx_scroll");
    finish(m->picture, kLakeGift, m->message, options["view"]);
    return true;
}

}  // namespace util::sharePictures
