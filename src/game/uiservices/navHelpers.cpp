/*
 * Decides whether a change of view needs a question first, and then carries it out behind the
 * loading overlay. The outside world is reached through the functions in Nav, which defaults ties
 * to the running game and which can be replaced one by one. gotoHouse asks before a move to
 * another house type, and the displayReplay functions ask before an exit ends a recording. Answers
 * may arrive after the asking function has returned, so the closures capture their data by value
 * and call nav() again.
 */
#include "game/uiservices/navHelpers.h"

#include <memory>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/art/sheets.h"
#include "game/data/eggs/eggmanager.h"
#include "game/widgets/popups/base.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/util/l10n.h"
#include "game/uiservices/replays.h"

namespace util::navHelpers {

using platform::Value;

namespace {

constexpr const char* kConfirmCountKey = "recordingConfirmationDisplayCount";

// Each function looks up the game context when it is called, not here, so the table can be built
// before the game exists. Without a context they do nothing or return a neutral value.
Nav defaults() {
    Nav n;
    n.confirm = [](const Question& q) {
        // OK answers yes; any other close (Cancel, a tap outside, the back key) answers no
        auto chosen = std::make_shared<bool>(false);
        // Both flags are shared because the handlers outlive this call. answered makes sure that
        // the caller hears exactly one answer, even if the popup reports its close twice.
        auto answered = std::make_shared<bool>(false);
        auto answer = q.answer;
        // The OK handler only notes the choice; the answer itself is given by onClose, once the
        // popup closes.
        Value ok = platform::tbl({{"onRelease", platform::fn([chosen](const platform::Args&) {
                                       *chosen = true;
                                       return Value();
                                   })}});
        Value buttons = platform::tbl({{"ok", ok}});
        if (q.cancel) buttons.set(Value("cancel"), platform::tbl());
        Value title = platform::tbl({{"text", Value(q.title)}});
        if (!q.banner.empty()) {
            // the house's own banner, its colour, and the title hung 22 above the face's top
            title.set("filename", Value(q.banner));
            title.set("fontColor", platform::arr({q.titleColor[0], q.titleColor[1], q.titleColor[2]}));
            title.set("fontSize", 36);
            title.set("textOffsetY", 6);
            title.set("anchorY", platform::tbl({{"alignment", "top"}, {"objects", platform::arr({"background"})}, {"offset", -22}}));
        }
        Value body = platform::tbl({{"text", Value(q.body)}});
        if (q.centreBody) body.set("align", "center");
        Value args = platform::tbl({{"title", title},
                                    {"body", body},
                                    {"buttons", buttons},
                                    {"onClose", platform::fn([chosen, answered, answer](const platform::Args&) {
                                         if (*answered) return Value();
                                         *answered = true;
                                         if (answer) answer(*chosen);
                                         return Value();
                                     })}});
        // With a sheet, icon is a frame name in it; without one, it is the path of a picture file.
        // A frame that is not found is logged and the question still opens, without a picture.
        if (!q.iconSheet.empty()) {
            Value table = art::loadTable(q.iconSheet);
            auto frame = art::getFrameIndex(table, q.icon);
            if (frame)
                args.set("icon", platform::tbl({{"imagesheet", platform::tbl({{"filename", Value(art::imagePath(q.iconSheet))},
                                                                              {"options", art::sheetOptions(table)}})},
                                                {"frames", platform::arr({*frame})}}));
            else
                Log::error("navHelpers: no frame \"{}\" in {}", q.icon, q.iconSheet);
        } else if (!q.icon.empty()) {
            args.set(Value("icon"), platform::tbl({{"filename", Value(q.icon)}}));
        }
        // A popup that cannot open must still answer, or the caller would wait forever. answered
        // is set before the call, so a late onClose stays silent.
        if (!popups::openTemplate(q.cancel ? "OkCancel" : "Ok", args)) {
            Log::error("navHelpers: cannot ask \"{}\"; taken as Cancel", q.title);
            *answered = true;
            if (answer) answer(false);
        }
    };
    // Without a game there is no overlay to wait for, so the callback runs at once and the change
    // of view still goes on.
    n.showLoad = [](std::function<void()> shown) {
        if (auto app = game::context()) app->showLoad(std::move(shown));
        else if (shown) shown();
    };
    n.hideLoad = [] {
        if (auto app = game::context()) app->hideLoad();
    };
    n.gotoView = [](const std::string& view, const Value& options) {
        if (auto app = game::context()) app->gotoView(view, options);
    };
    n.currentViewName = [] {
        auto app = game::context();
        auto v = app ? app->getCurrentView() : nullptr;
        return v ? v->name : std::string();
    };
    n.isVisiting = [] { return data::models::isVisiting(); };
    n.userHouseType = [] {
        auto user = data::models::sessionUser();
        return user ? user->getHouseType() : std::string("standard");
    };
    // Reading the flag also clears it, so a purchase skips the move question once only.
    n.takeJustPurchasedHouse = [] {
        auto app = game::context();
        if (!app || !app->session["justPurchasedHouse"].truthy()) return false;
        app->session.set(Value("justPurchasedHouse"), Value());
        return true;
    };
    n.clearCareScenePlace = [] {
        if (auto app = game::context())
            for (const char* k : {"room", "inventoryIdx", "inventoryScrollY", "inventoryInfo"}) app->session.set(Value(k), Value());
    };
    n.recording = [] {
        auto app = game::context();
        return app && app->replays && app->replays->isActive();
    };
    n.stopRecording = [] {
        if (auto app = game::context(); app && app->replays) app->replays->stopRecording();
    };
    n.confirmCount = [] {
        auto app = game::context();
        return app && app->manager ? static_cast<int>(app->manager->getLSItem(kConfirmCountKey, 0).toNumber(0)) : 0;
    };
    n.setConfirmCount = [](int c) {
        if (auto app = game::context(); app && app->manager) app->manager->setLSItem(kConfirmCountKey, c);
    };
    // An empty name also stands for no user and for data not there yet; gotoNestara turns each of
    // these into a request to register.
    n.userName = [] {
        auto user = data::models::sessionUser();
        return user && user->data.isTable() ? user->data["nestara"]["userName"].toString("") : std::string();
    };
    return n;
}

}  // namespace

// Built on first use and assigned in place by resetNav, so a reference taken earlier stays valid
// and sees the restored functions.
Nav& nav() {
    static Nav n = defaults();
    return n;
}
void resetNav() { nav() = defaults(); }

// Any type other than "standard" and "haunted" gets the castle's texts, unknown ones included. The
// last three numbers are the title's red, green and blue as fractions of 1.
MoveText moveTextFor(const std::string& t) {
    if (t == "standard")
        return {"CUSTOM_HOUSE_MH_TITLE", "art/neighborhood/dock/banner_mushroom_house.png", "HOUSE_MOVE_TO_MH",
                "island_mushroomhouse", 0.549, 0.439, 0.314};
    if (t == "haunted")
        return {"CUSTOM_HOUSE_HH_TITLE", "art/neighborhood/dock/banner_haunted_house.png", "HOUSE_MOVE_TO_HH",
                "island_hauntedhouse", 0.91, 0.749, 0.412};
    return {"CUSTOM_HOUSE_EC_TITLE", "art/neighborhood/dock/banner_enchanted_castle.png", "HOUSE_MOVE_TO_EC",
            "island_enchantedcastle", 0.588, 0.369, 0.471};
}

namespace {

void enterHouse(const std::function<void()>& makeCurrent, const std::string& view, const std::function<void()>& act,
                const std::string& housetype, Value viewArgs) {
    Nav& n = nav();
    // Read before makeCurrent, which may change the user's house; afterwards the old type could no
    // longer be told to the neighbourhood view.
    std::string old = n.userHouseType();
    if (makeCurrent) makeCurrent();
    // act takes the place of the whole change of view: no overlay, no clearing of the care scene,
    // no gotoView.
    if (act) {
        act();
        return;
    }
    n.showLoad([view, housetype, viewArgs, old]() mutable {
        Nav& n = nav();
        n.clearCareScenePlace();
        Value opts = viewArgs.isTable() ? viewArgs : platform::tbl();
        // Asked before gotoView, so it names the view being left.
        opts.set(Value("fromView"), Value(n.currentViewName()));
        if (view == kNhood) {
            opts.set(Value("housetype"), Value(housetype));
            opts.set(Value("oldhousetype"), Value(old));
        }
        n.gotoView(view, opts);
    });
}

}  // namespace

void gotoHouse(const std::string& houseType, const std::function<void()>& makeCurrent, const std::string& view,
               const std::function<void()>& act, const std::string& housetype, Value viewArgs) {
    Nav& n = nav();
    // The order matters: takeJustPurchasedHouse uses its flag up, so it is asked last, only when
    // the player is at home and the type really differs.
    if (n.isVisiting() || houseType == n.userHouseType() || n.takeJustPurchasedHouse()) {
        enterHouse(makeCurrent, view, act, housetype, viewArgs);
        return;
    }
    MoveText m = moveTextFor(houseType);
    Question q;
    q.title = L(m.title);
    q.banner = m.banner;
    q.body = L(m.body) + "\n\n" + L("HOUSE_NO_WORRY");
    q.icon = m.island;
    q.iconSheet = kIslands;
    q.titleColor[0] = m.r, q.titleColor[1] = m.g, q.titleColor[2] = m.b;
    q.centreBody = true;
    q.answer = [makeCurrent, view, act, housetype, viewArgs](bool ok) {
        if (ok) enterHouse(makeCurrent, view, act, housetype, viewArgs);
        else nav().hideLoad();  // callers may have opened it
    };
    n.confirm(q);
}

// Without a recording the callback runs straight away. With one, the player is asked until the
// count reaches the limit; after that the recording is stopped without a question. At a limit of
// 3, the counts 0, 1 and 2 ask, and the fourth exit does not.
void displayReplayConfirmationAndCallFunction(const std::function<void()>& callback, bool disableCancel,
                                              const std::function<void()>& onCancel) {
    Nav& n = nav();
    if (n.recording()) {
        int count = n.confirmCount();
        if (count < static_cast<int>(data::models::tuning("CONFIRM_STOP_POPUP_COUNT", 3))) {
            // Raised before the question opens, so one that is cancelled counts as well.
            n.setConfirmCount(count + 1);
            Question q;
            q.icon = "art/global_assets/icon/icon_video_error.png";
            // Leaving out the Cancel button does not rule out a no: closing the popup another way
            // still answers false and runs onCancel.
            q.cancel = !disableCancel;
            q.title = L(disableCancel ? "video_record_exit_forced_title" : "video_record_exit_area_title");
            q.body = L(disableCancel ? "video_record_exit_forced_body" : "video_record_exit_area_body");
            q.answer = [callback, onCancel](bool ok) {
                if (ok) {
                    // The recording ends before the callback, so what the callback opens is not
                    // recorded.
                    nav().stopRecording();
                    if (callback) callback();
                } else if (onCancel) {
                    onCancel();
                }
            };
            n.confirm(q);
            return;
        }
        n.stopRecording();
    }
    if (callback) callback();
}

void displayReplayConfirmationAndGotoView(const std::string& view, const Value& viewArgs,
                                          const std::function<void()>& callback, bool disableCancel) {
    // The callback runs once the overlay is up and before the view changes, so it can prepare data
    // the new view reads. A no closes the overlay.
    displayReplayConfirmationAndCallFunction(
        [view, viewArgs, callback] {
            nav().showLoad([view, viewArgs, callback] {
                if (callback) callback();
                nav().gotoView(view, viewArgs);
            });
        },
        disableCancel, [] { nav().hideLoad(); });
}

void gotoNeighborhood(const Value& viewArgs, bool disableCancel) {
    displayReplayConfirmationAndGotoView(kNhood, viewArgs, nullptr, disableCancel);
}

void gotoNestara(Value viewArgs, bool disableCancel) {
    // Arguments that are not a table are replaced by an empty one, so that register can be set on
    // it.
    if (!viewArgs.isTable()) viewArgs = platform::tbl();
    viewArgs.set(Value("register"), Value(nav().userName().empty()));
    displayReplayConfirmationAndGotoView(kNestara, viewArgs, nullptr, disableCancel);
}

}  // namespace util::navHelpers
