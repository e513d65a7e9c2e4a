#pragma once
// The care scene's handling of its egg's care results and requests, and its gauges: which result
// fulfils the active request (and the fulfilled transition with its growth cloud), leading the
// player to the request's room and shelf tab from the bubble, holding back an expiry while the
// request's room is open, the egg's reactions, its status and lock events, the lock notice and
// the attribute icons the care meters ask for. `installCareGauges` plugs the growth ruler and
// care funnel into vGame::meterMaker; the scene answers the request engine's expiry question
// (vGame::delayRequestExpiry) through these handlers.
//
// Every result event that names an egg counts only for the scene's egg; the expiry hold answers
// only for the scene's egg.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/value/value.h"

namespace data::models {
class modelEgg;
}
namespace comps {
class CareFunnel;
}

namespace game::views {

class vGame;

class careEvents : public std::enable_shared_from_this<careEvents> {
public:
    static std::shared_ptr<careEvents> create(vGame& host);

    std::weak_ptr<vGame> host;
    // {itemid, timestamp} of the last fulfilled clothing request, or nil.
    platform::Value lastClothingFulfilled;
    platform::Value particleCounter;  // nil until the first attribute-particle event
    int fulfilledTransitions = 0;
    std::string lastEffectLevel;

    // True when the event fulfils the request (the table of results against requests).
    static bool matches(const std::string& eventName, const platform::Value& event, const platform::Value& request);
    // The jealousy kind of a result that did not match ("" for none).
    static std::string jealousyKind(const std::string& eventName);
    // {room, tab}: "" and 0 when the kind has no room; tab 0 for none.
    static std::pair<std::string, int> getRoomAndTabForRequest(const platform::Value& request, const platform::Value& requestRooms);
    // " 1 days 01 hours" ...: the remaining time of the lock notice, with its leading blank.
    static std::string lockTimeText(double remainingSeconds);
    // "low", "medium" or "high" for the growth a fulfilment granted.
    static std::string effectLevelFor(double growthGain);

    void fulfilmentCheck(const std::string& eventName, const platform::Value& event);
    void startFulfilledTransition();
    bool delayRequestExpiry(const std::shared_ptr<data::models::modelEgg>& egg);
    void bubbleTap(const platform::Value& event);
    // The risky popup's answer {state, eggDied} (forced: the developer's kill).
    void riskyDone(const platform::Value& result, bool forced);
    void riskyRequestToast(const platform::Value& request);
    void fulfilledReaction(const platform::Value& event);
    void dismissedReaction(const platform::Value& event);
    void clothingRemoved(const platform::Value& event);
    void correctRoom(const platform::Value& event);
    void status(const platform::Value& event);
    void updateEggLock(bool locked, bool quiet);
    void attributeParticles(const platform::Value& event);
    std::shared_ptr<comps::CareFunnel> funnel() const;
    void destroy();

private:
    std::shared_ptr<vGame> scene() const;
    bool forSceneEgg(const platform::Value& event) const;
    std::vector<platform::ListenerId> listeners_;
};

// The gauges and handlers above as the care scene's seams (called once at start-up).
void installCareGauges();

}  // namespace game::views
