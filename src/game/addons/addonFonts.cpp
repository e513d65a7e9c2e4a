/*
 * Gives the application object its font names at start-up and, off Android, first tests that the
 * desktop can draw them. registerAddon hands apply to the framework, apply runs checkFaces before
 * it stores the record, and fonts reads the current record back. The check only logs and returns
 * its findings, so the record is stored whatever it reports.
 */
#include "game/addons/addonFonts.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/addons/qvAddons.h"
#include "framework/qvl1000/addons/qvAppFields.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppConsts.h"
#include "game/data/fontNames.h"
#include "platform/text/fonts.h"

namespace addons::addonFonts {

using platform::Value;

namespace {

struct Face {
    const char* role;
    const char* name;     // the desktop font table's name
    const char* file;     // part of the file name the face comes from
    const char* family;   // for the message
    const char* package;  // the Debian package that installs it
};

// Both Quicksand rows look for the same file name part, so a Quicksand file of either weight
// satisfies them.
constexpr Face kFaces[] = {
    {"BangoPro", "BangoPro", "ComicNeue", "Comic Neue Bold", "fonts-comic-neue"},
    {"Andes", "Andes", "Quicksand", "Quicksand Medium", "fonts-quicksand"},
    {"AndesExtraBold", "Andes-ExtraBold", "Quicksand", "Quicksand Bold", "fonts-quicksand"},
};

}  // namespace

Value fontsRecord(bool android) { return data::fontNames::record(android); }

// A face counts as present when the resolved file name contains its part, matched
// case-sensitively; an empty name therefore counts as missing. A fileOf passed in replaces only
// this lookup: the CJK test below still asks the platform's own font table.
std::vector<std::string> checkFaces(FontFileFn fileOf) {
    if (!fileOf) fileOf = platform::text::fontFile;
    std::vector<std::string> lines;
    for (const Face& f : kFaces) {
        if (fileOf(f.name).find(f.file) != std::string::npos) continue;
        lines.push_back(std::string("Unable to load font '") + f.role + "' (" + f.family +
                        "): install the Debian package " + f.package + "; the system font stands in");
    }
    // Japanese and Chinese characters come from a fallback face.
    auto g = platform::text::glyphFor(platform::text::resolveFont("Andes"), 0x3042);
    // 0x3042 is a hiragana letter, used as a sample character. Glyph 0 is by font convention the
    // missing-character box, so finding a face is not enough.
    if (g.face < 0 || g.glyph == 0)
        lines.push_back("No CJK font found: install the Debian package fonts-droid-fallback (or fonts-wqy-microhei); "
                        "Chinese and Japanese draw as boxes");
    for (const std::string& l : lines) Log::error("{}", l);
    return lines;
}

// Anything but a table with a string key falls back to the default key. Without a CONST global the
// platform counts as not Android, so CONST has to be published before this runs on Android.
Value apply(const std::shared_ptr<qvl1000::qvClassBase>& app, const Value& options) {
    const std::string key = options.isTable() && options["key"].isString() ? options["key"].str() : kDefaultKey;
    auto consts = qvl1000::global("CONST").as<qvl1000::qvAppConsts>();
    bool android = consts && consts->ANDROID;
    if (!android) checkFaces();
    Value r = fontsRecord(android);
    qvl1000::setAppField(app, key, r);
    return r;
}

Value fonts() { return data::fontNames::current(); }

void registerAddon() {
    qvl1000::registerAddon(kModulePath, [](const std::shared_ptr<qvl1000::qvClassBase>& app, const Value& options) {
        apply(app, options);
    });
}

}  // namespace addons::addonFonts
