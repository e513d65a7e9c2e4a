#pragma once
// The sprite-sheet manager addon: stores the process's one sprite-sheet manager on the
// application object under the option `name` ("ssman").
//
// The manager: factories registered by sprite name run lazily, once each, on the first getSprite
// of their name; what they made is cached until purge.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"

namespace qvl1000 {

class qvSpriteSheetManager : public platform::Object {
public:
    const char* typeName() const override { return "qvSpriteSheetManager"; }

    // What a factory makes: the sheet (one image sheet, or a list of them) and the sprite set
    // built on it.
    struct Made {
        platform::Value sheet;
        platform::Value set;
    };
    using Factory = std::function<Made(const platform::Value& argument)>;

    std::map<std::string, Factory> sheets;
    std::map<std::string, Made> created;

    // The one manager of the process, whatever application or name it is stored under.
    static const std::shared_ptr<qvSpriteSheetManager>& instance();

    // Stores the factory under the name; a name already registered keeps its first factory.
    // False when nothing was stored (taken, or no factory).
    bool registerSprite(const std::string& name, Factory factory);
    // The same with a function value returning the list {sheet, set}.
    bool registerSprite(const std::string& name, const platform::Value& factory);
    // Nil for an unregistered name; the cached set when made before (the argument is then
    // ignored); else runs the factory with the argument, caches what it made and returns the set.
    platform::Value getSprite(const std::string& name, const platform::Value& argument = {});
    // Releases every created sheet (each one of a list) and forgets what was made; registrations
    // stay.
    void purge();

    // How a sheet is released. The platform frees an image sheet with its last holder, so by
    // default the manager only lets go of it; a renderer that caches textures can hook in here.
    static std::function<void(const platform::Value& sheet)>& releaseSheet();
};

namespace qvAOSpriteSheetManager {

inline constexpr const char* kModulePath = "com.qorvath.qvl1000.addons.qvAOSpriteSheetManager";
inline constexpr const char* kDefaultName = "ssman";

void apply(const std::shared_ptr<qvClassBase>& app, const platform::Value& options);

}  // namespace qvAOSpriteSheetManager
}  // namespace qvl1000
