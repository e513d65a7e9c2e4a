#pragma once
// The nursery's tutorial machine in its first form: made with its host scene, started in a state
// ("intro" when none is given) and destroyed with the scene. It drives nothing yet: the
// game-start tutorial's steps come with the tutorial; until then the scene enables its own input.
// With no lessons it never holds the scene: a new player's first visit passes the nursery's step
// at once ("tutNursery" becomes "doneStage1", as touching the tutorial egg marks it), so the
// nursery starts as it does after that step, with its basket and its adopt button.

#include <memory>
#include <string>

namespace data::models {
class modelUser;
}

namespace tutorial {

class tNursery {
public:
    explicit tNursery(std::weak_ptr<void> host) : host_(std::move(host)) {}
    void start(const std::string& state = "");
    // Before the scene decides whether its start tutorial is done: marks the nursery's step passed
    // for a user in the game-start tutorial who has not passed it; true when it marked it.
    static bool passStartStep(data::models::modelUser& user);
    void destroy() { destroyed_ = true; }
    const std::string& state() const { return state_; }
    bool destroyed() const { return destroyed_; }

private:
    std::weak_ptr<void> host_;
    std::string state_;
    bool destroyed_ = false;
};

}  // namespace tutorial
