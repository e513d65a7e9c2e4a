#pragma once
// The care microgames' particles: soap bubbles of hygiene items ("particles.bubbles"), food crumbs
// ("parts.partfood", a picture drawn from pargs.partimgs) and chewing spit ("parts.partspit").
// Each fades out over its life and dies then (or when it leaves the screen).

#include <memory>

#include "framework/qvl1000/ui/particles/qv2DParticle.h"

namespace fx {

class partcare : public qvl1000::qv2DParticle {
public:
    // The sheets the particles draw a random frame of: four bubbles, three crumbs of spit.
    static constexpr const char* kBubbles = "art/particles/partbubble";
    static constexpr const char* kSpit = "art/particles/partspit";
    static std::shared_ptr<partcare> create(const platform::Value& options = {}) { return make<partcare>(options); }
    const char* typeName() const override { return "partcare"; }
    double life = 800, born = 0;
    void init(const platform::Value& options) override;
    void update() override;
    // The picture and life of a kind ("bubble", "food", "spit").
    std::string kind = "bubble";
};

// Registers the three classes under their module paths (once).
void registerCareParticles();

}  // namespace fx
