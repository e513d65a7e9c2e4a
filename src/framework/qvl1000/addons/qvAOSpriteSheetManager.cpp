/*
 * Holds sprite factories by name and runs them on demand, caching the sheet and set each one
 * makes. A lookup tries the cache, then the factories; purging empties the cache but keeps the
 * factories, so the next lookup makes the sprite again. The addon part stores the single shared
 * manager on the application, so its registrations and cache are common to all holders.
 */
#include "framework/qvl1000/addons/qvAOSpriteSheetManager.h"

#include "framework/Lumarind/lmLog.h"
#include "platform/display/image.h"
#include "framework/qvl1000/addons/qvAppFields.h"
#include "framework/qvl1000/qvOptions.h"

namespace qvl1000 {

using platform::Value;

const std::shared_ptr<qvSpriteSheetManager>& qvSpriteSheetManager::instance() {
    static const std::shared_ptr<qvSpriteSheetManager> one = std::make_shared<qvSpriteSheetManager>();
    return one;
}

std::function<void(const Value& sheet)>& qvSpriteSheetManager::releaseSheet() {
    static std::function<void(const Value&)> f;
    return f;
}

bool qvSpriteSheetManager::registerSprite(const std::string& name, Factory factory) {
    // The first registration wins, and a refusal for a taken name is silent.
    if (!factory || sheets.count(name)) return false;
    sheets.emplace(name, std::move(factory));
    return true;
}

bool qvSpriteSheetManager::registerSprite(const std::string& name, const Value& factory) {
    if (!factory.isFunction()) {
        Log::error("qvSpriteSheetManager:registerSprite: \"{}\" needs a function", name);
        return false;
    }
    // The script function is wrapped as a native factory; its result list is unpacked by position,
    // 1 for the sheet and 2 for the set.
    return registerSprite(name, Factory([factory](const Value& arg) {
                              Value r = factory.call({arg});
                              return Made{r.get(1), r.get(2)};
                          }));
}

Value qvSpriteSheetManager::getSprite(const std::string& name, const Value& argument) {
    auto made = created.find(name);
    if (made != created.end()) return made->second.set;
    auto f = sheets.find(name);
    if (f == sheets.end()) return {};
    Factory factory = f->second;  // the factory may register others
    Made m = factory(argument);
    // The result is cached even when its set is nil, so such a factory is not run again before a
    // purge.
    created[name] = m;
    return m.set;
}

void qvSpriteSheetManager::purge() {
    // The cache is emptied before any release call, so a hook that asks for a sprite fills a fresh
    // cache and does not disturb this loop.
    auto all = std::move(created);
    created.clear();
    auto& release = releaseSheet();
    for (auto& [name, m] : all) {
        // Without a hook nothing is called; the references go when the local map ends.
        if (!release) continue;
        bool isList = m.sheet.isTable();
        if (isList) {
            for (size_t i = 1, n = m.sheet.length(); i <= n; ++i) release(m.sheet.get(static_cast<int>(i)));
        } else if (!m.sheet.isNil()) {
            release(m.sheet);
        }
    }
}

namespace qvAOSpriteSheetManager {

void apply(const std::shared_ptr<qvClassBase>& app, const Value& options) {
    std::string name = kDefaultName;
    opt::string(options, "name", name);
    setAppField(app, name, Value(qvSpriteSheetManager::instance()));
}

}  // namespace qvAOSpriteSheetManager
}  // namespace qvl1000
