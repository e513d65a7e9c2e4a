/*
 * Builds a picture for a minigame score or a referral code, saves it to a file and opens the share
 * sheet with it. Both entry points refuse to start while a share is pending, draw into a group
 * placed at the back, and pass it to finish. From there a timer saves the picture, removes it and
 * calls the share service, whose listener reports the outcome and allows the next share. Work
 * outside the drawing goes through the replaceable functions in services.
 */
#include "game/util/sharePictures.h"

#include <algorithm>
#include <memory>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/Application.h"
#include "game/art/sheets.h"
#include "game/util/textHelpers.h"
#include "game/data/models/modelUser.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/native/share.h"
#include "platform/render/capture.h"

namespace util::sharePictures {

using platform::tbl;
using platform::Value;

namespace {

// Holds the picture from finish until its timer has run, which is what lastPicture returns in
// between; afterwards it is null.
platform::GroupPtr& lastSlot() {
    static platform::GroupPtr g;
    return g;
}

// True from the start of a share until the share listener runs. Apart from resetServices nothing
// else clears it, so a share service has to call the listener even when the player cancels.
bool& waiting() {
    static bool w = false;
    return w;
}

// Each function that needs the application looks it up when called and copes with there being
// none: the friend code is then empty, and the other calls do nothing.
Services defaults() {
    Services s;
    s.friendCode = [] {
        auto app = game::APP();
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
    s.hideLoad = [] {
        if (auto app = game::APP()) app->hideLoad();
    };
    s.analytics = [](const std::string& e, const Value& d) {
        if (auto app = game::APP()) app->AT(e, d);
    };
    return s;
}

platform::TextObjectPtr line(const platform::GroupPtr& g, const std::string& s, double x, double y, const char* font,
                             double size) {
    auto t = platform::display::newText(g, s, x, y, font, size);
    t->setFillColor(0.19, 0.18, 0.46);
    return t;
}

// The flow every picture shares, from the built picture on.
void finish(const platform::GroupPtr& picture, const std::string& file, const std::string& message, const Value& view) {
    lastSlot() = picture;
    // The captures are copies because the caller has returned by the time the timer fires. The
    // shared pointer keeps the group alive through the delay.
    platform::engine().timers.performWithDelay(100, [picture, file, message, view](const Value&) {
        // Fetched when the timer fires, so a service replaced during the delay is the one used.
        Services& s = services();
        bool saved = s.save(picture, file);
        // Must follow the save, which draws from this group.
        picture->removeSelf();
        // The slot is cleared only if it still holds this picture, so a newer one set in the
        // meantime is kept.
        if (lastSlot() == picture) lastSlot().reset();
        s.hideLoad();
        Value options = tbl({{"message", Value(message)}});
        // A failed save does not stop the share: the sheet then opens with the message alone.
        if (saved) options.set(Value("image"), tbl({{"filename", Value(file)}, {"baseDir", Value("documents")}}));
        options.set(Value("listener"), Value(platform::NativeFunction([view](const platform::Args& a) {
                        Value e = a.empty() ? Value() : a[0];
                        // sent is true only for the action "sent"; a call without arguments is
                        // reported as not sent.
                        services().analytics("share_button", tbl({{"view", view}, {"sent", Value(e["action"].str() == "sent")}}));
                        waiting() = false;
                        return Value();
                    })));
        s.share(options);
    });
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

// Adds its parts in drawing order: frame, the two lines, the figure if there is one, then the
// logo. The figure is returned for the hosts "zaru" and "rezidida", and for another host the
// result is null.
platform::DisplayObjectPtr addCommonShareScreenElements(const platform::GroupPtr& g, const std::string& host,
                                                        const std::string& code) {
    auto& as = AS();
    auto frame = platform::display::newImageRect(g, "art/menus/hatch/bx_hatch_bonus.png", 620, 150);
    frame->setPosition(as.content.centerX, as.content.bottom - frame->contentHeight() / 2);
    auto first = line(g, L("REFERRAL_EMBED"), frame->x(), frame->y(), "Andes", 28);
    auto second = line(g, code, frame->x(), frame->y(), "Andes-ExtraBold", 40);
    double total = first->contentHeight() + second->contentHeight();
    // Both lines start at the frame's centre and are moved once their heights are known. With
    // heights 30 and 44, the first goes to 37 - 15 = 22 above the centre and the second to 30 + 3
    // = 33 below the first, which is 11 below the centre.
    first->setY(frame->y() - total / 2 + first->contentHeight() / 2);
    second->setY(first->y() + first->contentHeight() + 3);
    platform::DisplayObjectPtr figure;
    if (host == "zaru" || host == "rezidida") {
        bool z = host == "zaru";
        auto img = platform::display::newImageRect(
            g, z ? "art/npc/mrpeeg/zaru_wizard_bust_celebrate_still.png" : "art/npc/rezidida/still1.png", 260, 300);
        img->setScale(z ? 0.85 : 0.9, z ? 0.85 : 0.9);
        img->setRotation(z ? 15 : 11);
        // The content sizes are read after the scale and rotation are set, so keep these calls in
        // this order.
        img->setPosition(as.content.left + 0.22 * img->contentWidth(), as.content.bottom - (z ? 0.45 : 0.3) * img->contentHeight());
        figure = img;
    }
    auto logo = platform::display::newImage(g, "art/splash/logo.png");
    logo->setScale(0.43, 0.43);
    logo->setPosition(as.content.right - logo->contentWidth() / 2, as.content.bottom - logo->contentHeight() / 2);
    return figure;
}

platform::GroupPtr lastPicture() { return lastSlot(); }

// An unknown name gives an empty key, which the caller passes to L as it is.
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

// A tile of the minigame sheet with a picture on it and a caption under it.
void tile(const platform::GroupPtr& g, double x, double y, const std::string& onTop, bool onTopIsFrame,
          const std::string& caption) {
    auto sheet = art::newSheet("art/minigames/minigames");
    Value table = art::loadTable("art/minigames/minigames");
    auto frameOf = [&](const std::string& name) -> platform::ImageObjectPtr {
        auto idx = art::getFrameIndex(table, name);
        // Needs both the sheet and a frame of that name; if either is missing, a separate image
        // file is drawn at 150 by 150.
        if (sheet && idx) return platform::display::newImage(g, sheet, *idx);
        return platform::display::newImageRect(g, "art/minigames/" + name + ".png", 150, 150);
    };
    auto base = frameOf("bx_reward_unearned");
    base->setPosition(x, y);
    auto top = onTopIsFrame ? frameOf(onTop) : platform::display::newImageRect(g, onTop, 100, 100);
    top->setPosition(x, y);
    // The caption's centre lies 26 below the tile's lower edge: for a tile 150 high, 75 + 8 + 18 =
    // 101 below its centre. Its width of two tiles leaves room for longer translations to stay on
    // fewer lines.
    wrapped(g, caption, x, y + base->contentHeight() / 2 + 8 + 18, "Andes", 30, 2 * base->contentWidth(), 0.19, 0.18, 0.46);
}

}  // namespace

bool shareMinigameScore(const Value& options) {
    if (waiting()) return false;
    // Set before the picture is built, so a second call during the delay or while the sheet is
    // open is turned away.
    waiting() = true;
    std::string code = services().friendCode();
    std::string message = util::format(L("REFERRAL_PLAY_PROMPT"), {Value(code)});
    auto& as = AS();
    auto picture = platform::display::newGroup();
    picture->toBack();
    auto bg = platform::display::newImageRect(picture, "art/menus/hatch/bghatch.jpg", as.content.width, as.content.height);
    bg->setPosition(as.content.centerX, as.content.centerY);
    // the shipped text names the score itself
    std::string score = util::textHelpers::format_num(options["score"].toNumber(), 0);
    auto title = wrapped(picture, util::format(L("REFERRAL_MINIGAME_SCORE"), {Value(score)}), as.content.centerX,
                         as.content.top + 70, "BangoPro", 45,
                         0.8 * as.content.width, 0.19, 0.18, 0.46);
    auto box = platform::display::newImageRect(picture, "art/menus/hatch/bx_hatch_rewards.png", 300, 110);
    double titleBottom = title->y() + title->contentHeight() / 2;
    // The box starts 20 above the title's lower edge, so it moves down when a translated title
    // takes more lines. With the edge at 200 and a box 110 high, its centre is at 200 - 20 + 55 =
    // 235.
    box->setPosition(as.content.centerX, titleBottom - 20 + box->contentHeight() / 2);
    wrapped(picture, score, box->x(), box->y() + 12, "BangoPro", 50,
            0.8 * box->contentWidth(), 0.44, 0.49, 0.72);
    std::string view = options["view"].toString();
    std::string diff = options["difficulty"].toString();
    double step = 150;  // a tile's width
    // A known difficulty adds a second tile, and the pair sits 150 to either side of the centre.
    // With another value the game's tile stands alone in the middle.
    bool two = diff == "easy" || diff == "medium" || diff == "hard";
    tile(picture, as.content.centerX - (two ? step : 0), as.content.centerY, "art/global_assets/icon/icon_" + view + ".png", false,
         L(minigameNameKey(view)));
    if (two) {
        // The sheet shortens only the medium name; easy and hard are used as they come.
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
    // the photos are portrait pictures; a missing one draws as a stand-in of that size
    auto photo = platform::display::newImageRect(
        picture, broke ? "art/menus/referral/mrpeeg_referral_broke.jpg" : "art/menus/referral/mrpeeg_referral_selfie.jpg",
        kPhotoWidth, kPhotoHeight);
    platform::TextOptions t;
    t.text = util::format(L(broke ? "REFERRAL_FRIEND_HELP_MESSAGE" : "REFERRAL_FRIEND_CODE_MESSAGE"), {Value(code)});
    t.font = "Andes";
    t.fontSize = 40;
    t.width = 0.9 * photo->contentWidth();
    t.align = "left";
    auto text = platform::display::newText(picture, t);
    text->setFillColor(0.357, 0.063, 0.22);
    // The photo is centred on the group's origin, so this is measured up from its lower edge: a
    // photo 1600 high would give 800 - 685 = 115 below the centre.
    text->setPosition(0, photo->contentHeight() / 2 - 685);
    // The smaller ratio fits the whole photo on the screen: for a width ratio of 0.5 and a height
    // ratio of 0.6 it is 0.5. It is worked out before the group is scaled, while the photo still
    // has its own size.
    double scale = std::min(as.content.width / photo->contentWidth(), as.content.height / photo->contentHeight());
    picture->setPosition(as.content.centerX, as.content.centerY + as.content.top / 2);
    picture->setScale(scale, scale);
    finish(picture, kReferral, message, options["view"]);
    return true;
}

}  // namespace util::sharePictures
