#pragma once
// What the egg and house models reach outside themselves: the owner of the live models (the egg
// manager, `APP.manager`) and the application's session (`APP.session.user`, `APP:sessionHouse()`).
//
// The egg manager derives from modelOwner and publishes itself with setOwner when it is made; the
// models look it up on every call (owner()), so a model without an owner, a test or a tool, answers
// with its neutral values instead of failing. The maps are the manager's own: `eggs` (egg id to
// egg model) and `houses` (house id to house model), swapped for the visited player's while a visit
// runs.
//
// The house keeps no wallet or inventory of its own: it passes every coin and item change to the
// current user through adjustUserItem, updateUserItem and adjustUserCoins, which call the user
// model's operations of the same names (a subclass may stand in for them).

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/value/value.h"

namespace addons {
class addonEggPrefs;
}

namespace data::models {

class modelEgg;
class modelHouse;
class modelUser;

// What the manager asks of its egg-request engine (the egg-prefs add-on implements it).
class RequestEngine {
public:
    virtual ~RequestEngine() = default;
    // The player entered the care or the nursery scene: the requests that are due are checked.
    virtual void checkRequests() = 0;
    // The egg left for good (hatched, died): its active request ends.
    virtual void expireRequest(const std::shared_ptr<modelEgg>& egg) = 0;
    // The manager is torn down.
    virtual void stop() = 0;
};

class modelOwner {
public:
    virtual ~modelOwner() = default;

    std::map<std::string, std::shared_ptr<modelEgg>> eggs;
    std::map<std::string, std::shared_ptr<modelHouse>> houses;
    std::shared_ptr<modelUser> currentuser;
    // The egg-request service, installed by addonEggPrefs::apply.
    std::shared_ptr<addons::addonEggPrefs> eggPrefs;
    // The same engine as the manager reaches it.
    std::shared_ptr<RequestEngine> requestEngine;

    // The player (`APP.session.user`): the current user unless a subclass says otherwise.
    virtual std::shared_ptr<modelUser> sessionUser() const { return currentuser; }
    // The session user's house of the user's house type (`APP:sessionHouse()`): the first id of
    // the user's `houses` list whose live model has the user's `houseType` ("standard" when
    // unset); null when there is none.
    virtual std::shared_ptr<modelHouse> sessionHouse() const;
    // While the player visits another player's house.
    virtual bool isVisiting() const { return false; }

    std::shared_ptr<modelEgg> getEggById(const std::string& id) const;
    std::shared_ptr<modelHouse> getHouseById(const std::string& id) const;
    // The house whose id is the egg record's house_id; null (debug log) when none.
    std::shared_ptr<modelHouse> getHouseByEgg(const modelEgg& egg) const;

    // Hooks of the egg manager; they do nothing here.
    // The session record's map named by the reason ("hatched", "died") receives the egg's record,
    // and its active request ends.
    virtual void addEggToInactiveList(const std::shared_ptr<modelEgg>& egg, const std::string& reason) {}
    // Sends the eggs to the companion watch.
    virtual void syncEggsWithWatch() {}
    // The watch's "eggs" table (by egg id); nil here.
    virtual platform::Value watchEggs() const { return {}; }
    // The application's flag that a house became the player's (`APP.newHousePurchased`).
    virtual void setNewHousePurchased() {}
    // A local setting of the session record (the scrapbook's attention icon).
    virtual void setLSItem(const std::string& key, const platform::Value& value) {}
    // An analytics event (`APP:AT`); field values are plain values.
    virtual void AT(const std::string& name, const platform::Value& fields) {}
    // One write of the session file at the end of this frame (the manager coalesces the requests).
    virtual void requestSessionWrite() {}

    // The shift of worn clothes from records before version 1010: for each visual entry of a
    // clothing item (HAT, HAIR, EYEWEAR, ONSIE, ACC or STICKER) in the loaded "clothes" table, the
    // scale becomes 1 and the offsets move back by the item's dx/dy and its slot's spot, then on by
    // dx - olddx / dy - olddy when the item has them. Changes the list in place.
    virtual void fixPre1010Visuals(const platform::Value& visuals);

    // The session user's wallet and inventory: the user model's adjustItem, updateItem,
    // adjustCoins, showCoins and syncCoinsWithWatch. Without a user they change nothing: no entry
    // and false, a total of 0.
    virtual std::pair<platform::Value, bool> adjustUserItem(const platform::Value& options);
    virtual std::pair<platform::Value, bool> updateUserItem(const platform::Value& options);
    virtual double adjustUserCoins(const platform::Value& options);
    virtual void showUserCoins(double delayMs);
    virtual void syncUserCoinsWithWatch();
};

// The published owner, or null.
std::shared_ptr<modelOwner> owner();
void setOwner(std::shared_ptr<modelOwner> o);

// A value of the tuning table `B` (modelUser::B, which start-up sets): the stored number when it is
// a finite number, else the fallback.
double tuning(const char* key, double fallback);
platform::Value tuningValue(const char* key);
// A tuning value that must be a positive number: the stored one when it is, else the shipped
// value; anything else (missing included) is logged once for each key and value, naming `who`.
double positiveTuning(const char* key, double shipped, const char* who = "tuning");

// The online-world user name of the session user ("" without one).
std::string currentUserName();

// A list's element at a 1-based position, also when a JSON round trip turned the list into a
// map with text keys ("7" for 7).
platform::Value listAt(const platform::Value& list, int pos);

}  // namespace data::models
