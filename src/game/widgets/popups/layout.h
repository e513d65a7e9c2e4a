#pragma once
// The build of a layout description into a display group: the named children by type, the anchor
// layout (targets named by sibling, chains and cycles positioned once), the centring of the content
// on the group's origin, the optional clamping to the screen and the drawing order by layer.
//
// A description is a table from names to values; an entry is a child when its value is a table
// with a `type`. String names become fields of the group (`field(group, "title")`); numeric names
// place the child at that position of the drawing order. Every built child and its placed display
// object carry the child's description (`argsOf`) and reach their popup through the display tree
// (`popupOf`). Sizes and creation callbacks are functions in descriptions made by code; data names a
// hook of the registry instead (`"width": {"hook": "bodyWidth"}` or `"onCreated": "longText"`).

#include <functional>
#include <memory>
#include <string>

#include "platform/display/display.h"
#include "platform/value/value.h"

namespace popups {

class Popup;

// ---- Named children ----
// The built child stored under a name of a group (a display object or a component), or nil.
platform::Value field(const platform::DisplayObject& group, const std::string& name);
void setField(platform::DisplayObject& group, const std::string& name, const platform::Value& built);
// The display object of a built child (a component's `ui`), or null.
platform::DisplayObjectPtr displayOf(const platform::Value& built);
// field() as a display object.
platform::DisplayObjectPtr child(const platform::DisplayObject& group, const std::string& name);
// The description a built child or group was built from (its `args`), or nil.
platform::Value argsOf(const platform::Value& built);
platform::Value argsOf(const platform::DisplayObject& obj);
// The popup a display object belongs to (itself or the nearest popup above it), or null.
std::shared_ptr<Popup> popupOf(const platform::DisplayObject& obj);
// The child's `startDisabled`, read now (callers may set it after the build).
bool startDisabled(const platform::DisplayObject& obj);
void setStartDisabled(platform::DisplayObject& obj, bool on);

// ---- Hooks named by data ----
// A size: called with the group being built and the hook's record ({"hook": name, ...}).
using SizeHook = std::function<double(const platform::GroupPtr& group, const platform::Value& params)>;
// After creation: the built child, the hook's record and the group being built.
using CreatedHook = std::function<void(const platform::Value& built, const platform::Value& params,
                                       const platform::GroupPtr& group)>;
void registerSizeHook(const std::string& name, SizeHook hook);
void registerCreatedHook(const std::string& name, CreatedHook hook);
bool hasSizeHook(const std::string& name);
bool hasCreatedHook(const std::string& name);
// The hooks the library and the templates name (idempotent).
void registerStandardHooks();

// ---- Parts made above the kit ----
// A child type whose component lies above the kit (the reward icon draws shelf items): its maker,
// registered by type at start, makes the component from the description (its `parent` the group
// being built). Without a maker the type is unsupported, as any unknown type.
using PartMaker = std::function<platform::Value(const platform::Value& desc)>;
void registerPartMaker(const std::string& type, PartMaker maker);
bool hasPartMaker(const std::string& type);

// ---- Build ----
// Fills the group from the description, lays it out and orders it. False, with *error holding the
// message, when a child cannot be made (an unknown type or hook, "between" with fewer than two
// targets, a bad digit text); the group may then hold the children made so far.
bool buildLayout(const platform::GroupPtr& group, const platform::Value& description, std::string* error);

// Sizes the layout uses: the child's visibleWidth/Height, else its description's, else its drawn
// size in the group's coordinates (an empty group counts as 0 by 0).
platform::Bounds layoutBox(const platform::DisplayObject& obj);

// The text colour and the other colours of the library.
constexpr double kTextColor[3] = {0.212, 0.196, 0.478};

}  // namespace popups
