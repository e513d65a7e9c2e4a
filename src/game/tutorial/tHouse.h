#pragma once
// Two complete tutorial machines no scene creates yet: `tHouse` (a new house's nursery, phases 1
// to 4: the empty nursery, the free second basket, the egg shop, the coins for an egg) and
// `tAdoption` (the egg shop's one step). Their question mark replays the step they are in.

#include <memory>
#include <string>

#include "game/tutorial/tBase.h"

namespace game::views {
class vNursery;
}

namespace tutorial {

class tHouse : public tBase {
public:
    static std::shared_ptr<tHouse> create(const std::shared_ptr<game::views::vNursery>& host);
    void onStart(const std::string&) override {}
    void onQMark() override { enter(state); }
    void phase(int n) { enter("phase" + std::to_string(n)); }

private:
    std::weak_ptr<game::views::vNursery> nursery_;
    void build();
};

class tAdoption : public tBase {
public:
    static std::shared_ptr<tAdoption> create(const std::shared_ptr<game::views::vNursery>& host);
    void onStart(const std::string&) override {}
    void onQMark() override { enter(state); }
    void onFinished(const std::string& id) override;
    void phase1() { enter("phase1"); }

private:
    std::weak_ptr<game::views::vNursery> nursery_;
    void build();
};

}  // namespace tutorial
