#pragma once
// A loaded user with fresh links (no houses, eggs or session yet), a fresh watch service and a
// recorder of the global events the user raises.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "addons/addonWatch.h"
#include "comps/dbmanager.h"
#include "data/data_fixture.h"
#include "data/models/modelBase.h"
#include "data/models/modelLinks.h"
#include "data/models/modelUser.h"
#include "platform/core/runtime.h"
#include "qvl1000/qvGlobals.h"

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

struct UserFixture : DataFixture {
    std::shared_ptr<data::models::modelUser> user;

    void SetUp() override {
        DataFixture::SetUp();
        data::models::resetLinks();
        addons::addonWatch::setInstance(nullptr);
        qvl1000::resetGlobals();
        user = data::models::modelUser::create(platform::tbl({{"ornew", true}, {"_id", "U1"}}));
        ASSERT_TRUE(user->loadFromTable());
        user->dirty = false;
        lines.clear();
    }
    void TearDown() override {
        user.reset();
        data::models::resetLinks();
        addons::addonWatch::setInstance(nullptr);
        qvl1000::resetGlobals();
        DataFixture::TearDown();
    }

    // The user becomes the session's user.
    void inSession() { data::models::links().session.set("user", platform::Value(user)); }

    // A loaded house model of a type, registered with the egg manager's houses.
    std::shared_ptr<data::models::modelBase> addHouse(const std::string& id, const std::string& type,
                                                      const std::string& state = "normal") {
        auto h = data::models::modelBase::create(platform::tbl({{"new", true}, {"_id", id}}));
        h->data.set("housetype", type);
        h->data.set("state", state);
        data::models::links().houses.set(id, platform::Value(h));
        return h;
    }

    static double coins(const data::models::modelUser& u) { return u.data["coins"].toNumber(); }
    platform::Value entry(const std::string& id) const { return user->getItem(id, true); }
    platform::Value nestara(const char* key) const { return user->data["nestara"][key]; }
};

}  // namespace testdata
