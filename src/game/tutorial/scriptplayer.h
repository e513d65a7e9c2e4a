#pragma once
// The script player in its first form: a script is a plain list of steps played in order, one
// step per update. A step is {call = function(record)} (run, then the next step) or
// {wait = event name} (registers the event and waits until it is raised). The record shared with
// the script gets cancel = false and the player; destroy sets cancel and drops the handlers, and a
// cancelled record ends the script at its next step.

#include <memory>
#include <set>
#include <string>

#include "platform/value/value.h"

namespace tutorial {

class scriptplayer : public platform::Object {
public:
    const char* typeName() const override { return "scriptplayer"; }
    // Options: script (the step list), eventHandler, touchHandler, scriptargs (the shared record).
    static std::shared_ptr<scriptplayer> create(const platform::Value& options);
    platform::Value script, scriptargs, eventHandler, touchHandler;
    size_t next = 1;  // the step to play (from 1)
    bool finished = false;

    void registerEvent(const std::string& name) { registered_.insert(name); }
    // True when the script had registered the event (it is then taken off the list).
    bool raiseEvent(const std::string& name);
    bool waitingFor(const std::string& name) const { return waiting_ == name; }
    void update();
    void destroy();

private:
    std::set<std::string> registered_, raised_;
    std::string waiting_;
};

}  // namespace tutorial
