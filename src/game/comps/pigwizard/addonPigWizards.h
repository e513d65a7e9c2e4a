#pragma once
// The pig-wizard visits (APP.pigwizards). From time to time a flying pig wizard visits the
// player's house in the neighbourhood: he flies in, lands beside the house and waits; a tap plays
// his speech pages at the bottom of the screen, then he flies off. Visits ask for a rating or a
// like, deliver an account transfer, hold the badge ceremony (completed badges are presented and
// their rewards collected), and bring a birthday or giveaway present.
//
// One visit is active in the user record's `pigWizardEvents` {activeEvent {name, state}, queue};
// the others wait in the queue. Its state moves by one table (`next`). The visit is presented by a
// tutorial rule of its own ("PigWizardTutorialHandler", the neighbourhood, not while visiting).
// Birthday and giveaway visits are never stored: they are found anew at each entry.
//
// Every gift is given once: a badge is collected only while "completed"; the rating and like
// rewards go with the flag that records the answer (the shelf prompts' pay-once rule); the
// transfer, the birthday year and the giveaway are recorded as they are given, saved at once.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/display/display.h"
#include "platform/value/value.h"

namespace popups {
class Popup;
}
namespace game {
class NhoodScene;
}

namespace addons {

class addonPigWizards : public platform::Object {
public:
    static constexpr const char* kModulePath = "addons.addonPigWizards";
    static constexpr const char* kRule = "PigWizardTutorialHandler";
    static constexpr const char* kCeremony = "PigWizardAchievement";
    static constexpr const char* kBirthday = "PigWizardBirthday";
    static constexpr const char* kGiveaway = "PigWizardGiveaway";
    const char* typeName() const override { return "addonPigWizards"; }

    // The visits stay away while the session's hidePigWizard is set (a move between houses runs).
    static bool heldBack();

    // ---- The stored visit ----
    enum class Change { Triggered, FlewIn, HouseMoved, OwnVisitEnded, OtherVisitEnded, Invalid };
    // The state after a change ("" = no active visit), from the state before ("" none).
    static std::string next(const std::string& state, Change change);
    // The user's record {activeEvent, queue}, made when missing; nil without a user.
    static platform::Value record();
    static void pushQueue(const std::string& name);
    // The first queued name becomes the active visit, "triggered"; nothing when the queue is empty.
    static void popQueue();
    // Makes the visit active when none is, else queues it.
    static void trigger(const std::string& name);
    // Badges in state "completed", oldest completion first.
    static std::vector<std::string> getBadgesForEvent();
    // The data-defined visits ("data.pigWizardEvents").
    static const platform::Value& dataVisits();

    // ---- Birthdays ----
    // A birth date is usable only with a month 1-12 and a day 1-31 (logged otherwise).
    static bool usableBirthDate(const platform::Value& month, const platform::Value& day);
    // [start, end] in wall seconds: local midnight of the year's birthday (29 February in a year
    // without it is 1 March), for `duration` seconds, ending with the year at the latest.
    static std::pair<double, double> birthdayWindow(int year, int month, int day, double duration);
    // The present of the birthday after `collectedYears` collected ones: the gifts cycle.
    static platform::Value birthdayGift(size_t collectedYears, const platform::Value& gifts);

    // ---- The controller ----
    struct Page {
        std::string templ, title, body, icon;
        std::function<void()> ok, cancel, next, onShow;
        bool waitForCallback = false;
        // A choice: the accept page after OK, the decline page after cancel.
        std::shared_ptr<Page> accept, decline;
    };
    struct Visit {
        std::string name, wizard = "zaru";
        bool blocking = true;
        std::vector<Page> pageinfo;
    };

    std::weak_ptr<game::NhoodScene> view;
    platform::SpriteObjectPtr pigwizard;
    Visit eventDef;
    std::shared_ptr<popups::Popup> popup;
    int pagenumber = 0;
    std::shared_ptr<Page> choice;  // the page a choice led to, shown next
    double landX = 0, landY = 0;

    // Listens to the triggering events, registers the visit rule, cleans up the stored visit.
    void setUp();
    // The rule's action in the neighbourhood scene.
    void present(const std::shared_ptr<game::NhoodScene>& scene);
    // The visit to present now: {name, state} (empty name for none).
    std::pair<std::string, std::string> chooseVisit();
    // Builds the visit's pages and the wizard's sprite in the scene.
    void initWizard(const std::shared_ptr<game::NhoodScene>& scene, const std::string& name, const std::string& state);
    // "ok", "cancel" or "next": the next page, or the end of the visit.
    void nextPage(const std::string& button);
    void onPopupClose();
    ~addonPigWizards() override;

private:
    std::vector<platform::ListenerId> listeners_;
    std::vector<std::pair<std::string, platform::ListenerId>> dataListeners_;
    int birthdayYear_ = 0;
    Visit buildVisit(const std::string& name);
    Page pageFrom(const platform::Value& entry);
    void openPage(const Page& page, bool first);
    void flyIn();
};

}  // namespace addons
