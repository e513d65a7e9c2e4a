/*
 * Holds references to images and image sheets, each labelled with a set of category bits, until
 * they are released by category or all at once. createReference loads or takes over the asset and
 * appends it to `tracked`; the clear and keep calls compare bit sets, release the matching
 * references and erase them from that list. The helpers in `categories` convert between bits,
 * names and tables. init must run first, because new images go into the hidden group it makes.
 */
#include "game/addons/addonReferenceTracker.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/addons/qvAppFields.h"
#include "platform/value/bits.h"

namespace addons {

using platform::Bits;
using platform::Value;

namespace categories {

namespace {
// One row per single bit. ALL has no row, being the union of the nine: 1 + 2 + 4 and so on up to
// 256 gives 511.
const std::vector<std::pair<const char*, double>>& table() {
    static const std::vector<std::pair<const char*, double>> t = {
        {"global", GLOBAL}, {"nursery", NURSERY}, {"game", GAME},   {"minigame", MINIGAME},         {"backyard", BACKYARD},
        {"nestara", NESTARA}, {"store", STORE},   {"neighborhood", NEIGHBORHOOD}, {"temp", TEMP}};
    return t;
}
// A number is taken as a finished set and a list is ORed together, so {1, 256} gives 257. Anything
// else gives 0, which overlaps with no category.
double setOf(const Value& cats) {
    if (cats.isNumber()) return cats.toNumber();
    if (!cats.isTable()) return 0;
    double set = 0;
    for (size_t i = 1; i <= cats.length(); ++i) set = AddValue(set, cats[static_cast<int>(i)].toNumber(0));
    return set;
}
}  // namespace

Value VALUENAMES() {
    Value t = platform::tbl();
    for (const auto& [name, bit] : table()) t.set(bit, name);
    return t;
}

Value NAMEVALUES() {
    Value t = platform::tbl();
    for (const auto& [name, bit] : table()) t.set(name, bit);
    return t;
}

// The set 257 gives " global temp", in table order and with the leading blank. Bits without a row
// are left out.
std::string ValuesToNames(const Value& set) {
    double s = set.toNumber(0);
    std::string out;
    for (const auto& [name, bit] : table())
        if (Bits::btest(s, bit)) out += std::string(" ") + name;
    return out;
}

// "Store temp" gives 64 | 256 = 320. Text that is not a string counts as empty and gives 0, and a
// repeated word changes nothing because the bits are ORed.
double NamesToValue(const Value& text) {
    std::istringstream in(text.isString() ? text.str() : "");
    std::string word;
    double set = 0;
    while (in >> word) {
        // tolower is defined only for values that fit an unsigned char (and EOF), hence the
        // parameter type.
        std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
        for (const auto& [name, bit] : table())
            if (word == name) set = AddValue(set, bit);
    }
    return set;
}

double AddValue(double a, double b) { return Bits::bor(a, b); }
double CheckValue(double a, double b) { return Bits::band(a, b); }
// Keeps the bits of a that are not in b: clearing 256 from 257 leaves 1.
double ClearValue(double a, double b) { return Bits::band(a, Bits::bnot(b)); }

}  // namespace categories

void addonReferenceTracker::init(const Value& options) {
    container = platform::display::newGroup();
    container->setVisible(false);
    types = platform::tbl({{"TTYPE_IMAGE", TTYPE_IMAGE}, {"TTYPE_IMAGESHEET", TTYPE_IMAGESHEET}});
    // The member and the namespace share a name. Before `::` the compiler considers only
    // namespaces and types, so both can be used side by side here.
    categories = platform::tbl({{"GLOBAL", categories::GLOBAL},
                                {"NURSERY", categories::NURSERY},
                                {"GAME", categories::GAME},
                                {"MINIGAME", categories::MINIGAME},
                                {"BACKYARD", categories::BACKYARD},
                                {"NESTARA", categories::NESTARA},
                                {"STORE", categories::STORE},
                                {"NEIGHBORHOOD", categories::NEIGHBORHOOD},
                                {"TEMP", categories::TEMP},
                                {"ALL", categories::ALL}});
    Log::info("Reference tracker is alive");
}

addonReferenceTracker::ReferencePtr addonReferenceTracker::createReference(double type, double cats, const Value& source,
                                                                           const std::string& name,
                                                                           const platform::ImageSheetPtr& sheetIn) {
    // Type 0, category 0 and a missing source are refused without a warning. The duplicate test
    // comes last, so it logs only for requests that are otherwise acceptable.
    if (type == 0 || cats == 0 || (source.isNil() && !sheetIn) || alreadyTracked(type, cats, name)) return nullptr;
    auto ref = std::make_shared<Reference>();
    ref->type = type;
    ref->categories = cats;
    if (type == TTYPE_IMAGE) {
        auto given = source["image"].as<platform::DisplayObject>();
        std::string file = source["filename"].toString();
        // An image handed in wins over a file name. It moves into the hidden group and belongs to
        // the tracker from then on, since clearReference removes it from the display.
        if (given) {
            container->insert(given);
            ref->image = given;
        } else if (!file.empty()) {
            ref->image = platform::display::newImage(container, file);
        }
        if (!ref->image) {
            Log::warn("Unable to generate reference to image {}", name.empty() ? file : name);
            return nullptr;
        }
        ref->name = !name.empty() ? name : (!file.empty() ? file : "NO NAME");
    } else if (type == TTYPE_IMAGESHEET) {
        // The sheet argument comes first, then source.sheet; a file is loaded only when neither is
        // given.
        auto sheet = sheetIn ? sheetIn : source["sheet"].as<platform::ImageSheet>();
        std::string file = source["imagesheet"]["filename"].toString();
        if (!sheet && !file.empty()) sheet = platform::display::newImageSheet(file, source["imagesheet"]["options"]);
        if (!sheet) {
            Log::warn("Unable to generate reference to imagesheet {}", name.empty() ? file : name);
            return nullptr;
        }
        ref->sheet = sheet;
        ref->image = platform::display::newImage(container, sheet, 1);
        ref->name = !name.empty() ? name : (!file.empty() ? file : "NO NAME");
    } else {
        Log::warn("Tracked type not supported {}", Value(type).toString());
        return nullptr;
    }
    // Reached only when the asset exists. The failing branches return earlier and leave the list
    // as it was.
    tracked.push_back(ref);
    return ref;
}

size_t addonReferenceTracker::countTypes(double type) const {
    return std::count_if(tracked.begin(), tracked.end(), [&](const ReferencePtr& r) { return r->type == type; });
}

// Counts references sharing at least one bit with the set, so one labelled 257 is counted for 1 as
// well as for 256.
size_t addonReferenceTracker::countCategories(double set) const {
    return std::count_if(tracked.begin(), tracked.end(),
                         [&](const ReferencePtr& r) { return categories::CheckValue(r->categories, set) != 0; });
}

// Both pointers are reset, so a second call on the same reference does nothing. Callers erase the
// entry from `tracked` themselves.
void addonReferenceTracker::clearReference(const ReferencePtr& ref) {
    if (!ref) return;
    if (ref->image) ref->image->removeSelf();
    ref->image.reset();
    ref->sheet.reset();
}

// One shared bit is enough: clearing 256 also releases a reference labelled 257, although its bit
// 1 was not named. A set of 0 releases nothing.
void addonReferenceTracker::clearCategories(const Value& cats) {
    double set = categories::setOf(cats);
    for (size_t i = tracked.size(); i-- > 0;) {
        if (categories::CheckValue(tracked[i]->categories, set) == 0) continue;
        clearReference(tracked[i]);
        tracked.erase(tracked.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// The reverse test: a reference stays if it shares at least one bit with the set. A set of 0,
// which is also what nil gives, therefore releases everything.
void addonReferenceTracker::keepCategories(const Value& cats) {
    double set = categories::setOf(cats);
    // Going backwards keeps the indices still to be visited valid after an erase.
    for (size_t i = tracked.size(); i-- > 0;) {
        if (categories::CheckValue(tracked[i]->categories, set) != 0) continue;
        clearReference(tracked[i]);
        tracked.erase(tracked.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void addonReferenceTracker::clear() {
    for (auto& r : tracked) clearReference(r);
    tracked.clear();
}

// The category sets must be equal, not just overlap, so the same name under another set counts as
// a different reference.
bool addonReferenceTracker::alreadyTracked(double type, double cats, const std::string& name) const {
    for (const auto& r : tracked) {
        if (r->type == type && r->categories == cats && r->name == name) {
            Log::info("ALREADY TRACKED");
            return true;
        }
    }
    return false;
}

std::vector<std::string> addonReferenceTracker::printstats(bool detailed) const {
    std::vector<std::string> lines;
    auto typeName = [](double t) -> std::string {
        return t == TTYPE_IMAGE ? "TTYPE_IMAGE" : t == TTYPE_IMAGESHEET ? "TTYPE_IMAGESHEET" : "NO TYPE";
    };
    lines.push_back(std::to_string(tracked.size()) + " assets tracked:");
    if (detailed) {
        for (double t : {TTYPE_IMAGE, TTYPE_IMAGESHEET})
            lines.push_back("Tracking " + std::to_string(countTypes(t)) + " assets of type " + typeName(t));
        // The bit values come from the member table that init fills. A reference in several
        // categories is counted in each, so these lines can add up to more than the total.
        for (const char* c : {"GLOBAL", "NURSERY", "GAME", "MINIGAME", "BACKYARD", "NESTARA", "STORE", "NEIGHBORHOOD", "TEMP"})
            lines.push_back("Tracking " + std::to_string(countCategories(categories[c].toNumber())) +
                            " assets with category " + c);
    }
    for (const auto& r : tracked)
        lines.push_back("Track asset " + (r->name.empty() ? std::string("NO NAME") : r->name) + " with type " +
                        typeName(r->type) + " in category(ies) " + categories::ValuesToNames(Value(r->categories)));
    for (const auto& l : lines) Log::info("{}", l);
    return lines;
}

// Tracks one picture under two names and two category sets, checks the counts, then takes out just
// those two.
bool addonReferenceTracker::test() {
    size_t before = tracked.size();
    auto a = createReference(TTYPE_IMAGE, categories::TEMP, platform::tbl({{"filename", "art/menus/loading/loading.png"}}),
                             "reftracker_test_a");
    auto b = createReference(TTYPE_IMAGE, categories::AddValue(categories::TEMP, categories::GLOBAL),
                             platform::tbl({{"filename", "art/menus/loading/loading.png"}}), "reftracker_test_b");
    // At least 2 rather than exactly 2, because the game may already hold TEMP references of its
    // own.
    bool ok = a && b && tracked.size() == before + 2 && countCategories(categories::TEMP) >= 2;
    printstats(true);
    for (auto& r : {a, b}) {
        auto it = std::find(tracked.begin(), tracked.end(), r);
        // A reference that could not be made is null and is not found in the list, so there is
        // nothing to undo for it.
        if (it == tracked.end()) continue;
        clearReference(r);
        tracked.erase(it);
    }
    return ok && tracked.size() == before;
}

void addonReferenceTracker::teardown() {
    // The images are children of the group, so they are released one by one before the group
    // itself goes.
    clear();
    if (container) container->removeSelf();
    container.reset();
}

std::shared_ptr<addonReferenceTracker> applyReferenceTracker(const std::shared_ptr<qvl1000::qvClassBase>& app,
                                                             const Value& options) {
    auto tracker = addonReferenceTracker::create(options);
    std::string key = options["key"].isString() ? options["key"].str() : addonReferenceTracker::kDefaultKey;
    qvl1000::setAppField(app, key, Value(tracker));
    return tracker;
}

}  // namespace addons
