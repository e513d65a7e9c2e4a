#pragma once
// The nursery's tutorial machine in its first form: made with its host scene, started in a state
// ("intro" when none is given) and destroyed with the scene. It drives nothing yet: the
// game-start tutorial's steps come with the tutorial; until then the scene enables its own input.

#include <memory>
#include <string>

namespace tutorial {

class tNursery {
public:
    explicit tNursery(std::weak_ptr<void> host) : host_(std::move(host)) {}
    void start(const std::string& state = "");
    void destroy() { destroyed_ = true; }
    const std::string& state() const { return state_; }
    bool destroyed() const { return destroyed_; }

private:
    std::weak_ptr<void> host_;
    std::string state_;
    bool destroyed_ = false;
};

}  // namespace tutorial
