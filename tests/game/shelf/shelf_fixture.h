#pragma once
// The inventory shelf on the started game, over the care scene's stand-in, with the food, hygiene
// and books tables loaded and a player who owns a few items.

#include "game/data/items/dbmanager.h"
#include "game/comps/shelf/inventory.h"
#include "game/data/tuning/TweakUI.h"
#include "game/data/minigamedata.h"
#include "game/dialogs/app_fixture.h"
#include "framework/utils/InputFocusManager.h"
#include "platform/display/dump.h"
#include "platform/display/touch.h"

#include "game/views/care/vGame.h"

namespace testshelf {

using platform::arr;
using platform::tbl;
using platform::Value;
namespace display = platform::display;

struct ShelfFixture : testdialogs::AppFixture {
    std::shared_ptr<comps::inventory> shelf;
    std::vector<Value> events;  // shelf and runtime events, in order
    std::vector<platform::ListenerId> runtimeListeners;

    void SetUp() override {
        AppFixture::SetUp();
        // The tests' own shelf is the only one: the care scene's goes.
        if (auto scene = std::dynamic_pointer_cast<game::views::vGame>(app->currentView)) scene->destroyInvPanel();
        app->manager->setLSItem("gamesSeen", Value());  // what the scene's shelf counted
        data::TweakUI::reset();
        data::minigamedata::setList(Value());
        comps::dbmanager::instance()->load(std::vector<std::string>{"food", "hygene", "books", "medicine"});
        for (const char* n : {"drag", "evtInventoryOpened", "evtInventoryClosed"})
            runtimeListeners.push_back(platform::runtime().addEventListener(n, [this, n](const Value& e) -> Value {
                events.push_back(tbl({{"name", std::string("runtime:") + n}, {"e", e}}));
                return {};
            }));
    }
    void TearDown() override {
        for (auto id : runtimeListeners) platform::runtime().removeEventListener(id);
        if (shelf) shelf->destroy();
        shelf = nullptr;
        AppFixture::TearDown();
    }
    // Saves, ends the game and starts it again on the same documents, with the shelf's tables.
    void restart() {
        AppFixture::restart();
        comps::dbmanager::instance()->load(std::vector<std::string>{"food", "hygene", "books", "medicine"});
    }
    void give(const std::string& id, const std::string& src, double n) {
        user()->adjustItem(tbl({{"id", id}, {"src", src}, {"count", n}}));
    }
    std::shared_ptr<comps::inventory> makeShelf(const Value& menu, Value options = tbl({})) {
        options.set("parent", Value(app->currentView->group()));
        shelf = comps::inventory::create(options);
        for (const char* n : {"drag", "dropped", "statechange", "evtItemInfoPopupOpened", "evtItemInfoPopupClosed"})
            shelf->ui->addEventListener(n, [this, n](const Value& e) -> Value {
                events.push_back(tbl({{"name", n}, {"e", e}}));
                return {};
            });
        shelf->setMenu(menu);
        return shelf;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            platform::engine().stepFrames(1);
            if (shelf) shelf->update();
        }
    }
    static void touch(display::TouchPhase p, double x, double y) { display::input().touch(p, x, y, 1); }
    // A touch from a to b in steps, then released (or not).
    void drag(double x0, double y0, double x1, double y1, int steps, bool release = true) {
        touch(display::TouchPhase::Began, x0, y0);
        frames(1);
        for (int i = 1; i <= steps; ++i) {
            touch(display::TouchPhase::Moved, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
            frames(1);
        }
        if (release) touch(display::TouchPhase::Ended, x1, y1);
        frames(1);
    }
    // Content point of an icon's centre.
    static platform::Point centre(const comps::InventoryItemPtr& icon) {
        return icon->ui->localToContent(icon->dw / 2, icon->dh / 2);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : events) {
            std::string n = e["name"].str();
            if (n == "drag") {
                if (e["e"]["started"].truthy()) n += ":started";
                else if (e["e"]["ended"].truthy()) n += ":ended";
            }
            if (n == "runtime:drag" && e["e"]["dragOut"].truthy()) n += ":dragOut";
            out.push_back(n);
        }
        return out;
    }
    int count(const std::string& n) const {
        auto v = names();
        return static_cast<int>(std::count(v.begin(), v.end(), n));
    }
};

}  // namespace testshelf
