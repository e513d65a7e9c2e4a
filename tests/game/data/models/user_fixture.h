#pragma once
// A loaded user, the session's user of a test egg manager (modelOwner) that has no houses or eggs
// yet, a fresh session table and watch service, and a recorder of the global events the user
// raises.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/addons/addonWatch.h"
#include "game/data/items/dbmanager.h"
#include "game/data/data_fixture.h"
#include "game/data/models/modelBase.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "platform/core/runtime.h"
#include "framework/qvl1000/qvGlobals.h"

namespace testdata {

// Records the named global events while it lives.
class EventRecorder {
public:
    explicit EventRecorder(std::vector<std::string> names) {
        for (const auto& n : names)
            ids_.push_back(platform::runtime().addEventListener(n, [this](const platform::Value& e) {
                events.push_back(e);
                return platform::Value();
            }));
    }
    ~EventRecorder() {
        for (auto id : ids_) platform::runtime().removeEventListener(id);
    }
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    std::vector<platform::Value> named(const std::string& name) const {
        std::vector<platform::Value> out;
        for (const auto& e : events)
            if (e["name"].str() == name) out.push_back(e);
        return out;
    }
    std::vector<platform::Value> events;

private:
    std::vector<platform::ListenerId> ids_;
};

// The egg manager as the models see it: the session's user takes the houses' coin and item changes.
struct TestOwner : data::models::modelOwner {
    bool visiting = false;
    int newHousePurchased = 0;
    std::vector<platform::Value> analytics;  // {name, fields}

    bool isVisiting() const override { return visiting; }
    void AT(const std::string& name, const platform::Value& fields) override {
        analytics.push_back(platform::tbl({{"name", name}, {"fields", fields}}));
    }
    void setNewHousePurchased() override { ++newHousePurchased; }
    std::pair<platform::Value, bool> adjustUserItem(const platform::Value& o) override {
        auto u = sessionUser();
        return u ? u->adjustItem(o) : modelOwner::adjustUserItem(o);
    }
    std::pair<platform::Value, bool> updateUserItem(const platform::Value& o) override {
        auto u = sessionUser();
        return u ? u->updateItem(o) : modelOwner::updateUserItem(o);
    }
    double adjustUserCoins(const platform::Value& o) override {
        auto u = sessionUser();
        return u ? u->adjustCoins(o) : modelOwner::adjustUserCoins(o);
    }
};

struct UserFixture : DataFixture {
    std::shared_ptr<data::models::modelUser> user;
    std::shared_ptr<TestOwner> owner;

    void SetUp() override {
        DataFixture::SetUp();
        data::models::resetAppSession();
        owner = std::make_shared<TestOwner>();
        data::models::setOwner(owner);
        addons::addonWatch::setInstance(nullptr);
        qvl1000::resetGlobals();
        user = data::models::modelUser::create(platform::tbl({{"ornew", true}, {"_id", "U1"}}));
        ASSERT_TRUE(user->loadFromTable());
        user->dirty = false;
        owner->currentuser = user;
        lines.clear();
    }
    void TearDown() override {
        user.reset();
        owner.reset();
        data::models::setOwner(nullptr);
        data::models::resetAppSession();
        addons::addonWatch::setInstance(nullptr);
        qvl1000::resetGlobals();
        DataFixture::TearDown();
    }

    // A loaded house model of a type (ids of types other than standard begin with the type),
    // registered with the egg manager's houses.
    std::shared_ptr<data::models::modelHouse> addHouse(const std::string& id, const std::string& type,
                                                       const std::string& state = "normal") {
        auto h = data::models::modelHouse::create(platform::tbl({{"new", true}, {"_id", id}}));
        h->data.set("housetype", type);
        h->data.set("state", state);
        owner->houses[id] = h;
        return h;
    }
    std::shared_ptr<data::models::modelEgg> addEgg(const std::string& id) {
        auto e = data::models::modelEgg::create(platform::tbl({{"new", true}, {"_id", id}}));
        owner->eggs[id] = e;
        return e;
    }

    static double coins(const data::models::modelUser& u) { return u.data["coins"].toNumber(); }
    platform::Value entry(const std::string& id) const { return user->getItem(id, true); }
    platform::Value nestara(const char* key) const { return user->data["nestara"][key]; }
};

}  // namespace testdata
