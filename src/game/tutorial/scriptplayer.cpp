#include "game/tutorial/scriptplayer.h"

namespace tutorial {

using platform::Value;

std::shared_ptr<scriptplayer> scriptplayer::create(const Value& options) {
    auto p = std::make_shared<scriptplayer>();
    p->script = options["script"];
    p->scriptargs = options["scriptargs"].isTable() ? options["scriptargs"] : Value(platform::Table::make());
    p->eventHandler = options["eventHandler"];
    p->touchHandler = options["touchHandler"];
    p->scriptargs.set("cancel", false);
    p->scriptargs.set("player", Value(std::static_pointer_cast<platform::Object>(p)));
    p->scriptargs.set("eventHandler", p->eventHandler);
    p->scriptargs.set("touchHandler", p->touchHandler);
    return p;
}

bool scriptplayer::raiseEvent(const std::string& name) {
    if (!registered_.erase(name)) return false;
    raised_.insert(name);
    return true;
}

void scriptplayer::update() {
    if (finished) return;
    if (scriptargs["cancel"].truthy() || !script.isTable() || next > script.length()) {
        finished = true;
        return;
    }
    Value step = script[static_cast<int>(next)];
    if (step["wait"].isString()) {
        std::string name = step["wait"].str();
        if (waiting_ != name) {
            waiting_ = name;
            registerEvent(name);
        }
        if (!raised_.erase(name)) return;
        waiting_.clear();
    } else if (step["call"].isFunction()) {
        step["call"].call({scriptargs});
    }
    ++next;
}

void scriptplayer::destroy() {
    scriptargs.set("cancel", true);
    scriptargs.set("eventHandler", Value());
    scriptargs.set("touchHandler", Value());
    scriptargs.set("player", Value());
    eventHandler = touchHandler = Value();
    finished = true;
}

}  // namespace tutorial
