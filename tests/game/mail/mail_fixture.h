/*
 * Puts the mail tests between a started game and its online side. SetUp starts the app, then
 * routes online requests through one handler that logs each in sent before answering from reply,
 * and empties the message list. Tests then insert messages, open scenes and look at the active
 * popup, the scene and the log. TearDown takes the hooks out before the app goes.
 */
#pragma once
// The mailbox on the started game: messages put into the player's own list, the scenes opened as
// the game opens them, online answers from the test library, and the saved record read back.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/qvl1100/qvSessionManager.h"
#include "game/dialogs/app_fixture.h"
#include "game/data/models/modelEgg.h"
#include "game/online/invitationAccept.h"
#include "game/widgets/popups/base.h"
#include "game/util/require.h"
#include "platform/value/json.h"
#include "support/online_test_library.h"

namespace testmail {

using platform::tbl;
using platform::Value;

struct MailFixture : testdialogs::AppFixture {
    std::vector<std::pair<std::string, Value>> sent;
    std::function<Value(const std::string&, const Value&)> reply;
    bool connected = true;

    bool startsInCare() const override { return false; }
    void SetUp() override {
        AppFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the lines below would run on a half-started app.
        if (HasFatalFailure()) return;
        testonline::answer([this](const char* kind, const Value& req) -> Value {
            sent.emplace_back(kind, req);
            return reply ? reply(kind, req) : tbl({{"resultcode", 0}});
        });
        // Answers within the call itself and reads connected at that moment, so a test may flip it
        // midway.
        online::invitationAccept::connectionProbe() = [this](std::function<void(bool)> done) { done(connected); };
        user()->data["nestara"].set("userName", "Rowan");
        user()->data.set("messages", platform::arr({}));
    }
    void TearDown() override {
        // Both hooks capture this fixture and would dangle if they outlived it.
        online::invitationAccept::connectionProbe() = nullptr;
        testonline::answer(nullptr);
        AppFixture::TearDown();
    }
    static double now() { return data::models::modelEgg::now(); }
    // A message of a kind, inserted by the user model (checked as every message is).
    Value message(const std::string& type, const std::string& subject, Value extra = {}) {
        Value m = tbl({{"type", type},
                       {"subject", subject},
                       {"sender", "Hatchwell News"},
                       {"content", "Hello " + subject},
                       {"viewed", 0},
                       {"items", platform::arr({})},
                       {"timestamp", now()},
                       {"stickied", 0}});
        // Runs after the defaults, so a field of the same name replaces one: stickied 1 overrides
        // the 0 above, while expiry is simply added.
        if (extra.isTable())
            extra.table()->forEach([&](const Value& k, const Value& v) {
                m.set(k.str().c_str(), v);
                return true;
            });
        user()->insertMessage(tbl({{"message", m}}));
        return m;
    }
    size_t count(const std::string& kind) const {
        size_t n = 0;
        for (auto& [k, r] : sent) n += k == kind;
        return n;
    }
    // Searches from the newest entry back; nil means no request of that kind was logged.
    Value lastSent(const std::string& kind) const {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->first == kind) return it->second;
        return {};
    }
    std::shared_ptr<popups::Popup> active() const { return std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup()); }
    std::string activeTitle() const {
        auto p = active();
        return p ? p->args["title"]["text"].toString("") : "";
    }
    void closePopups() {
        // The limit of five rounds keeps a popup that will not close from hanging the test.
        for (int i = 0; i < 5 && active(); ++i) {
            if (auto p = active(); p && p->close) p->close(Value());
            run(400);
        }
    }
    void open(const std::string& view, const Value& args = {}) {
        app->gotoView(view, args);
        run(800);
    }
    template <class T>
    std::shared_ptr<T> scene() const {
        // Null when the current view is of another type, so callers assert the result first.
        return std::dynamic_pointer_cast<T>(app->getCurrentView());
    }
};

}  // namespace testmail
