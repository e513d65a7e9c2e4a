#pragma once
// The neighbourhood (`views.vNhood`) as the parts below the scenes see it: the popups and the
// visitors that stand in the scene on show find it by this interface, not by its class.

#include <memory>

#include "platform/display/display.h"

namespace data::models {
class modelHouse;
}

namespace game {

class NhoodScene {
public:
    virtual ~NhoodScene() = default;
    // Moving house: the old house still on show.
    virtual bool nhoodMoving() const = 0;
    // The world group the visitors stand in, the first island, the house on show and its record
    // (each null before the scene has built it).
    virtual platform::GroupPtr nhoodWorld() const = 0;
    virtual platform::ImageObjectPtr nhoodFirstIsland() const = 0;
    virtual platform::ImageObjectPtr nhoodHouseObject() const = 0;
    virtual std::shared_ptr<data::models::modelHouse> nhoodHouse() const = 0;
    // Taps on the house held back while a visitor stands in front of it.
    virtual void blockHouse(bool blocked) = 0;
};

}  // namespace game
