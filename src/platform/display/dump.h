#pragma once
// The display tree as data, for tests, tools and `--dump-tree`: each object's type, name, image
// (file of an image or a sprite's sheet), x, y, width, height, alpha, isVisible, text, and the
// children of groups; for a screen's checker the content bounds, a touch or tap listener, and of
// texts the size, colour, box and whether the box cut lines off, of shapes their fill colour.

#include <string>

#include "platform/display/object.h"

namespace platform::display {

// {type, name?, image?, missing?, sequence?, frame?, text?, fontSize?, color?, box?, cut?, fill?, x, y,
//  width, height, xScale?, yScale?, alpha, isVisible, bounds?, touchable?, children?}
Value describeTree(const DisplayObject& root);
// Of the stage, as indented JSON.
std::string treeJson();
// The first object of that name, depth first from root (root included); null when none.
DisplayObjectPtr findByName(const DisplayObjectPtr& root, const std::string& name);

}  // namespace platform::display
