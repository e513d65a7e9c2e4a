/*
 * Fetches the scene and speech tables from the module loader and hands on only what passes its
 * checks. The sceneRecords without arguments loads the scene table and gives it to the other form,
 * which tests the records one by one, completes settings, camera and cloud image records, and
 * gathers them in a new list in their old order. speechLine asks for its own table on each call.
 * Nothing is kept here between calls, and unusable input comes back as nil or an empty optional.
 */
#include "game/intro/introdata.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/art/sheets.h"
#include "game/intro/introscene.h"
#include "game/util/l10n.h"
#include "platform/core/modules.h"

namespace intro::introdata {

using platform::tbl;
using platform::Value;

namespace {

constexpr const char* kSceneModule = "data.tutorialintrodata";
constexpr const char* kSpeechModule = "data.tutorialintrospeech";
constexpr const char* kCloudSheet = "art/tut/clouds.png";
// Records beyond this count are left out without a log line.
constexpr size_t kMaxRecords = 4096;

// isNumber alone would let NaN and the infinities through, and NaN would also slip past the order
// test in pathOk.
bool finiteNumber(const Value& v) { return v.isNumber() && std::isfinite(v.toNumber()); }

// A list of up to three finite numbers (a position or a path key's value).
bool triple(const Value& v) {
    // Shorter lists pass, the empty one included, so a reader of the value cannot count on three
    // entries.
    if (!v.isTable() || v.length() > 3) return false;
    for (size_t i = 1; i <= v.length(); ++i)
        if (!finiteNumber(v[static_cast<int>(i)])) return false;
    return true;
}

// A path is nil or a list of keys {time, triple}. Times may repeat but not fall: 0, 500, 500
// passes, 0, 500, 400 does not.
bool pathOk(const Value& p) {
    if (p.isNil()) return true;
    if (!p.isTable()) return false;
    // Starting below every finite number lets the first key have any time, a negative one too.
    double last = -INFINITY;
    for (size_t i = 1; i <= p.length(); ++i) {
        Value k = p[static_cast<int>(i)];
        if (!k.isTable() || !finiteNumber(k[1]) || k[1].toNumber() < last || !triple(k[2])) return false;
        last = k[1].toNumber();
    }
    return true;
}

// Why a record cannot be loaded; empty when it can.
std::string fault(const Value& r) {
    if (!r.isTable()) return "not a record";
    // typeCodeOf answers 0 for a name it does not know. The string test comes first, since str()
    // is read right after it.
    if (!r["type"].isString() || typeCodeOf(r["type"].str()) == 0) return "unknown type";
    if (!r["pos"].isNil() && !triple(r["pos"])) return "bad position";
    // editscale alone may be either one number or a triple.
    for (const char* k : {"x", "y", "z", "editscale"})
        if (!r[k].isNil() && !finiteNumber(r[k]) && !(std::string(k) == "editscale" && triple(r[k]))) return std::string("bad ") + k;
    for (const char* k : {"path", "scalepath", "rotatepath"})
        if (!pathOk(r[k])) return std::string("bad ") + k;
    return {};
}

// Changes only records whose sheet is the cloud sheet and which name their frame; others, and all
// of them when the table cannot be loaded, stay as they are.
void linkCloudFrame(const Value& r) {
    Value sheet = r["imagesheet"];
    if (!sheet.isTable() || sheet["filename"].toString() != kCloudSheet || !r["framename"].isString()) return;
    Value table = art::loadTable("art/tut/clouds");
    if (!table.isTable()) return;
    if (!sheet["options"].isTable()) sheet.set("options", art::sheetOptions(table));
    // A name the sheet does not have leaves the record's own frame in place.
    if (auto f = art::getFrameIndex(table, r["framename"].str())) r.set("frame", *f);
}

}  // namespace

Value sceneRecords(const Value& table) {
    if (!table.isTable() || !table["tutorialIntroScene"].isTable()) return {};
    Value records = table["tutorialIntroScene"];
    Value out = platform::Table::make();
    const size_t n = std::min(records.length(), kMaxRecords);
    for (size_t i = 1; i <= n; ++i) {
        Value r = records[static_cast<int>(i)];
        // Must run before the type is read below, as it proves that r is a table with a string
        // type.
        if (auto why = fault(r); !why.empty()) {
            Log::error("{}tutorialintrodata: record {} skipped ({})", kLogPrefix, i, why);
            continue;
        }
        const std::string type = r["type"].str();
        if (type == "settings") {
            // What the record carries itself wins; the table's shared entries only fill gaps.
            if (r["editorinfo"].isNil() && table["editordata"].isTable()) r.set("editorinfo", table["editordata"]);
            if (r["remapinfo"].isNil() && table["timeremap"].isTable()) r.set("remapinfo", table["timeremap"]);
            if (r["sfxinfo"].isNil() && table["sfxdata"].isTable()) r.set("sfxinfo", table["sfxdata"]);
        } else if (type == "camera") {
            // fault saw only the record's own path, so the shared one is checked here before it is
            // lent.
            if (r["path"].isNil() && pathOk(table["camerapath"])) r.set("path", table["camerapath"]);
        } else if (type == "image") {
            linkCloudFrame(r);
        }
        // Appending at length + 1 closes the gaps of skipped records: if record 2 of 3 is bad,
        // records 1 and 3 end up at 1 and 2.
        out.set(static_cast<int>(out.length() + 1), r);
    }
    return out;
}

Value sceneRecords() {
    std::string err;
    Value table = platform::modules().require(kSceneModule, &err);
    if (!table.isTable()) {
        Log::error("{}{} unreadable: {}", kLogPrefix, kSceneModule, err);
        return {};
    }
    return sceneRecords(table);
}

std::optional<SpeechLine> speechLine(int number, const std::string& eggName) {
    std::string err;
    Value table = platform::modules().require(kSpeechModule, &err);
    Value lines = table["speech"];
    // The test against 1 has to stand beside the cast one, because 0 would pass the latter.
    if (!lines.isTable() || number < 1 || static_cast<size_t>(number) > lines.length()) return std::nullopt;
    Value line = lines[number];
    if (!line.isTable() || !line["text"].isString()) return std::nullopt;
    SpeechLine out;
    out.delay = line["delay"].toNumber(0);
    const std::string text = L(line["text"].str());
    // Translation comes before the name goes in, so the lookup uses the text as it stands in the
    // table. Without withname the text is not run through the formatter at all.
    out.text = line["withname"].truthy() ? util::formatv(text, eggName) : text;
    return out;
}

}  // namespace intro::introdata
