#pragma once
// The reference tracker (APP.reftracker): keeps images and image sheets loaded between scenes.
// Each reference holds one hidden image (a sheet's first frame) in an invisible group, so the
// texture stays in memory until the reference is released. References carry category bits saying
// which parts of the game need them; views release what they no longer need by category.

#include <memory>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"

namespace addons {

// Category sets: whole numbers of one bit per category.
namespace categories {
constexpr double GLOBAL = 1, NURSERY = 2, GAME = 4, MINIGAME = 8, BACKYARD = 16, NESTARA = 32, STORE = 64,
                 NEIGHBORHOOD = 128, TEMP = 256, ALL = 511;
// Bit value to lower-case name and back.
platform::Value VALUENAMES();
platform::Value NAMEVALUES();
// The names of the set's bits, each after one blank.
std::string ValuesToNames(const platform::Value& set);
// Words split at white space, lower-cased; unknown words are skipped.
double NamesToValue(const platform::Value& text);
double AddValue(double a, double b);
double CheckValue(double a, double b);
double ClearValue(double a, double b);
}  // namespace categories

class addonReferenceTracker : public qvl1000::qvClassBase {
public:
    static constexpr const char* kModulePath = "addons.addonReferenceTracker";
    static constexpr const char* kDefaultKey = "reftracker";
    static constexpr double TTYPE_IMAGE = 1;
    static constexpr double TTYPE_IMAGESHEET = 2;

    static std::shared_ptr<addonReferenceTracker> create(const platform::Value& options = {}) {
        return make<addonReferenceTracker>(options);
    }
    const char* typeName() const override { return "addonReferenceTracker"; }

    struct Reference {
        double type = 0;
        double categories = 0;
        platform::DisplayObjectPtr image;
        platform::ImageSheetPtr sheet;
        std::string name;
    };
    using ReferencePtr = std::shared_ptr<Reference>;

    platform::GroupPtr container;
    std::vector<ReferencePtr> tracked;
    platform::Value types;       // {TTYPE_IMAGE = 1, TTYPE_IMAGESHEET = 2}
    platform::Value categories;  // {GLOBAL = 1, ...}

    void init(const platform::Value& options) override;

    // source: {filename} or {image} for an image; {imagesheet = {filename, options}} or {sheet}
    // for a sheet (a sheet object is passed as `sheet`). Null when refused or when nothing could
    // be made.
    ReferencePtr createReference(double type, double categories, const platform::Value& source,
                                 const std::string& name = "", const platform::ImageSheetPtr& sheet = nullptr);
    size_t totalTracked() const { return tracked.size(); }
    size_t countTypes(double type) const;
    size_t countCategories(double set) const;
    // Releases one reference (does not take it out of `tracked`).
    void clearReference(const ReferencePtr& ref);
    // cats: one set, or a list of sets ORed together; anything else counts as 0.
    void clearCategories(const platform::Value& cats);
    void keepCategories(const platform::Value& cats);
    void clear();
    bool alreadyTracked(double type, double categories, const std::string& name) const;
    // The report lines (logged at INFO).
    std::vector<std::string> printstats(bool detailed = false) const;
    // A developer self-test over a few references of the game's art; true when the counts agree.
    bool test();

protected:
    void teardown() override;
};

// Stores a new tracker on the application object under options.key ("reftracker").
std::shared_ptr<addonReferenceTracker> applyReferenceTracker(const std::shared_ptr<qvl1000::qvClassBase>& app,
                                                             const platform::Value& options = {});

}  // namespace addons
