#pragma once
// The creatures on one screen, for the developer gallery's "Creatures" row and the showcase test:
// idle, the cheering frame of idle2, away on a task, shiny, the still picture, the two small
// creatures and the tutorial one, a ready and a growing yard tree with its bubble, and a task
// bubble. A tap on the screen closes it.

#include <memory>
#include <vector>

#include "platform/display/group.h"

namespace data::models {
class modelUser;
}
namespace comps {
class critter;
class critterBubble;
class harvestObject;
}

namespace game::views::creatureGallery {

struct Shown {
    platform::GroupPtr group;
    std::vector<std::shared_ptr<comps::critter>> critters;
    std::vector<std::shared_ptr<comps::harvestObject>> trees;
    std::shared_ptr<comps::critterBubble> bubble;
};

// Lays the screen out in a new group of parent. The user keeps the trees' stamps (a growing tree
// needs one); without a user a scratch record stands in, never saved.
std::shared_ptr<Shown> show(const platform::GroupPtr& parent, std::shared_ptr<data::models::modelUser> user = nullptr);
// Adds the "Creatures" row to the developer gallery.
void addGalleryRow();

}  // namespace game::views::creatureGallery
