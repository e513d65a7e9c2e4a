#pragma once
// The nursery's tutorial machine in its first form: made with its host scene, started in a state
// ("intro" when none is given) and destroyed with the scene. It drives nothing yet: the
// game-start tutorial's steps come with the tutorial; until then the scene enables its own input.
// While it has no lessons it never holds the scene: the nursery starts as it does once its start
// step is passed, with the tutorial basket and its adopt button, and the flags stay as they are
// (the title still sends a new player here until an egg is adopted).

#include <memory>
#include <string>


namespace tutorial {

class tNursery {
public:
    explicit tNursery(std::weak_ptr<void> host) : host_(std::move(host)) {}
    void start(const std::string& state = "");
    // Whether the machine teaches the nursery's start step (false until its lessons exist); while
    // it does not, the scene does not wait for it.
    static bool& hasLessons();
    void destroy() { destroyed_ = true; }
    const std::string& state() const { return state_; }
    bool destroyed() const { return destroyed_; }

private:
    std::weak_ptr<void> host_;
    std::string state_;
    bool destroyed_ = false;
};

}  // namespace tutorial
