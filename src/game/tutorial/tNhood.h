#pragma once
// The neighbourhood's tutorial machine in its first form: made with its host scene when the
// user's "tutHood" progress is not "done", started at the stored step ("welcome" when none) and
// destroyed with the scene. Its one lesson so far is the welcome: the first tap on the house
// finishes it, which stores "enterhouse" as the user's progress. It shows no figures yet; the
// reward step, which switches the host's house taps off (`disablehouse`), comes with the
// tutorial's rule engine.

#include <memory>
#include <string>

namespace tutorial {

class tNhood {
public:
    static constexpr const char* kProgressKey = "tutHood";
    static constexpr const char* kWelcome = "welcome";
    static constexpr const char* kEnterHouse = "enterhouse";

    explicit tNhood(std::weak_ptr<void> host) : host_(std::move(host)) {}
    // Starts at the step given ("welcome" when empty).
    void start(const std::string& step = "");
    // A step was done: "welcome" stores "enterhouse" as the user's progress (saved with the
    // user's next save) and moves on to it; other steps are kept as they are.
    void finished(const std::string& step);
    void destroy() { destroyed_ = true; }
    const std::string& step() const { return step_; }
    bool destroyed() const { return destroyed_; }

private:
    std::weak_ptr<void> host_;
    std::string step_;
    bool destroyed_ = false;
};

}  // namespace tutorial
