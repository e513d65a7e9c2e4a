#pragma once
// The backyard's tutorial machine in its first form: inert steps, only the end that the rest of
// the game relies on. `farewellegg` (true) marks the user's "tutGame" and "tutBackyard" done and
// saves the user at once; the lessons themselves come with the tutorial.

#include <memory>
#include <string>

namespace game::views {
class vBackyard;
}

namespace tutorial {

class tBackyard {
public:
    static std::shared_ptr<tBackyard> create(const std::shared_ptr<game::views::vBackyard>& host);
    // Its first state is "goodbye".
    void start();
    void farewellegg(bool save);
    void destroy();

    std::string state;
    bool destroyed = false;

private:
    std::weak_ptr<game::views::vBackyard> host_;
};

}  // namespace tutorial
