/*
 * Builds the report card first and then opens a popup template around it, passing the card's
 * display group as the popup's body and the egg's name as its title. Once the popup stands,
 * ownership is rearranged: the popup's user data keeps the card alive, and the descriptions that
 * were used to build it let go of the group.
 */
#include "game/popups/ReportCardWrapper.h"

#include "framework/Lumarind/lmLog.h"
#include "game/art/sheets.h"
#include "game/comps/dialogs/ReportCard.h"
#include "game/data/models/modelEgg.h"
#include "game/widgets/popups/layout.h"

namespace popups::ReportCardWrapper {

using platform::tbl;
using platform::Value;

namespace {
// Keeps the card (and the fresh actor it holds) alive as long as the popup.
struct Holder : platform::Object {
    std::shared_ptr<comps::ReportCard::Card> card;
    const char* typeName() const override { return "reportCardHolder"; }
};
}  // namespace

// Returns null at three points: no egg, no card or card group, and a template that does not open.
// The steps after the opening need the finished popup, so their order matters.
PopupPtr create(const Value& a) {
    auto egg = a["egg"].as<data::models::modelEgg>();
    if (!egg) {
        Log::error("Must pass the egg in as args.egg");
        return nullptr;
    }
    auto card = comps::ReportCard::create(tbl({{"egg", Value(egg)}}));
    if (!card || !card->group) return nullptr;
    // The copy lets the keys below be set and cleared without changing the caller's table.
    Value args = Value(a.table()->shallowCopy());
    // The card was already made from the egg, so the template's arguments need not carry it.
    args.set("egg", Value());
    args.set("body", tbl({{"group", Value(std::static_pointer_cast<platform::Object>(card->group))}}));
    Value titleGroup = tbl({{"title", tbl({{"text", egg->data["name"].toString("")}})}});
    auto sheet = art::newSheet(comps::ReportCard::kSheet);
    auto frame = art::getFrameIndex(art::loadTable(comps::ReportCard::kSheet), "frame_title");
    // The frame is optional: without the sheet or the named frame the popup still opens, with the
    // egg's name alone as its title.
    if (sheet && frame) {
        auto holder = platform::display::newGroup();
        titleGroup.set("titleframe", tbl({{"image", Value(std::static_pointer_cast<platform::Object>(
                                                          platform::display::newImage(holder, sheet, *frame)))}}));
    }
    args.set("titleGroup", titleGroup);
    args.set("useGroupAsTouchEater", true);
    auto p = openTemplate(kTemplate, args);
    if (!p) return nullptr;
    // The card's group is a child now; its description must not hold it as well (a cycle).
    if (auto body = p->childNamed("body"))
        if (Value d = argsOf(*body); d.isTable()) d.set("group", Value());
    // The popup's own arguments also lead to a body description, so the group is cleared there
    // too; one reference left behind would keep the cycle.
    if (Value d = p->args["body"]; d.isTable()) d.set("group", Value());
    auto h = std::make_shared<Holder>();
    h->card = card;
    // From here the popup owns the holder and the holder owns the card; without this the card
    // would be freed when this function returns.
    p->userData().set("_card", Value(std::static_pointer_cast<platform::Object>(h)));
    return p;
}

}  // namespace popups::ReportCardWrapper
