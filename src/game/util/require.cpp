/*
 * Lays data overrides over game modules and derives the keys that encrypted overrides use. Given a
 * module name, require takes the platform's cached table, looks for an override through
 * findOverride and the two readers, merges the newer data in and stores the outcome as the loaded
 * module. Reading and writing encrypted files both go through overeasy, which calls overhard on a
 * file name and adds tables from the keygen slot. That slot is filled by installRequire or on
 * first use.
 */
#include "game/util/require.h"

#include <algorithm>
#include <unordered_set>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/core/system.h"
#include "platform/crypto/crypto.h"
#include "platform/value/json.h"
#include "framework/qvl1100/qvFileOps.h"
#include "framework/qvl1100/qvSessionManager.h"
#include "game/util/iox.h"
#include "game/util/random.h"

namespace util {

using platform::Table;
using platform::TablePtr;
using platform::Value;
using qvl1100::qvSessionManager;
namespace crypto = platform::crypto;

namespace {

struct LoaderState {
    std::unordered_set<std::string> seen;
    bool installed = false;
};
LoaderState& loaderState() {
    static LoaderState s;
    return s;
}

std::optional<KeygenSettings>& keygenSlot() {
    static std::optional<KeygenSettings> s;
    return s;
}

// This order is shared with the phrase lengths in parseKeygen, the two arrays of the settings and
// the index in overeasy. Changing it in one place would pair a model with another model's tables.
constexpr const char* kModelNames[3] = {"egg", "session", "default"};

bool whole(const Value& v, double lo, double hi) {
    return v.isNumber() && v.isInteger() && v.toNumber() >= lo && v.toNumber() <= hi;
}

bool printable(const std::string& s, size_t len) {
    return s.size() == len && std::all_of(s.begin(), s.end(), [](char c) { return c >= 32 && c <= 126; });
}

bool fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

// Leading blanks, then at least one digit and nothing else.
std::optional<size_t> lengthField(std::string_view f) {
    size_t i = 0;
    while (i < f.size() && f[i] == ' ') ++i;
    if (i == f.size()) return std::nullopt;
    size_t n = 0;
    for (; i < f.size(); ++i) {
        if (f[i] < '0' || f[i] > '9') return std::nullopt;
        // The caller passes eight characters, so n cannot pass 99999999 or overflow; four blanks
        // and "1234" give 1234.
        n = n * 10 + static_cast<size_t>(f[i] - '0');
    }
    return n;
}

std::optional<int> version3(std::string_view b, size_t pos) {
    if (b.size() < pos + 3) return std::nullopt;
    int v = 0;
    for (size_t i = pos; i < pos + 3; ++i) {
        if (b[i] < '0' || b[i] > '9') return std::nullopt;
        v = v * 10 + (b[i] - '0');
    }
    return v;
}

// Both "a.b.eggs" and "c.eggs" give "eggs". Keys are derived from this part alone, so two such
// modules share a key.
std::string lastPart(const std::string& name) {
    auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

std::optional<Value> decodeOverride(std::string_view text) {
    Value v;
    platform::JsonError e;
    if (!platform::jsonDecode(text, v, &e)) {
        Log::debug("Decode failed at {} : {}", static_cast<double>(e.position), e.message);
        return std::nullopt;
    }
    if (!v.isTable()) return std::nullopt;
    return v;
}

// The override file of a module with an extension: documents first, then the resources.
std::optional<std::string> findOverride(const std::string& name, const char* ext) {
    std::string rel = platform::Modules::dataFileName(name);
    if (rel.empty()) return std::nullopt;
    // Four characters go and the dot stays: "a/b.json" becomes "a/b." and then "a/b.pzd".
    rel = rel.substr(0, rel.size() - 4) + ext;  // "json" -> ext
    for (platform::Folder f : {platform::Folder::Documents, platform::Folder::Resources}) {
        std::string path = platform::pathFor(rel, f);
        if (!iox::access(path)) continue;
        std::string bytes;
        // The first folder with an accessible file decides. A failed read ends the search, and the
        // resources are not tried for this extension.
        if (!qvl1100::fileops::readAll(*qvl1100::qvFileOps::current(), path, bytes, nullptr)) return std::nullopt;
        return bytes;
    }
    return std::nullopt;
}

// Writes into target in place: {a={x=1}} with source {a={y=2}} becomes {a={x=1, y=2}}, while a
// plain value in source replaces what target has under that key. visited records source tables, so
// one that contains itself cannot recurse forever.
void merge(const TablePtr& target, const TablePtr& source, std::unordered_set<const Table*>& visited) {
    if (!visited.insert(source.get()).second) return;
    source->forEach([&](const Value& k, const Value& v) {
        if (v.isTable()) {
            Value t = target->get(k);
            if (!t.isTable()) {
                t = Value(Table::make());
                target->set(k, t);
            }
            merge(t.table(), v.table(), visited);
        } else {
            target->set(k, v);
        }
    });
}

double versionOf(const Value& v) { return v.get("version").toNumber(0); }

}  // namespace

// Values are collected in a local s and moved to out at the very end, so a refused document leaves
// out as it was. The first bad field ends the check and is named in the error.
bool parseKeygen(std::string_view json, KeygenSettings& out, std::string* error) {
    Value doc;
    platform::JsonError je;
    if (!platform::jsonDecode(json, doc, &je) || !doc.isTable())
        return fail(error, "not a JSON map (at byte " + std::to_string(je.position) + ": " + je.message + ")");
    KeygenSettings s;
    if (!whole(doc["seed"], 1000000, 9999999)) return fail(error, "seed must be a whole number of seven digits");
    s.seed = doc["seed"].toNumber();
    const size_t phraseLen[3] = {14, 15, 16};
    for (size_t i = 0; i < 3; ++i) {
        const std::string name = kModelNames[i];
        Value l = doc["legacy"][name.c_str()];
        qvl1100::qvLegacyKeyTable lt;
        for (int j = 0; j < 4; ++j) {
            // List indexes start at 1: entries 1 to 4 are the shifts, 5 is the filler count and 6
            // the phrase.
            if (!whole(l[j + 1], 0, 999)) return fail(error, "legacy." + name + ": shifts are whole numbers up to 999");
            lt.shifts[static_cast<size_t>(j)] = static_cast<int>(l[j + 1].toInt());
        }
        if (!whole(l[5], 0, 999)) return fail(error, "legacy." + name + ": the filler count is a whole number up to 999");
        lt.filler = static_cast<int>(l[5].toInt());
        if (!l[6].isString() || !printable(l[6].str(), phraseLen[i]))
            return fail(error, "legacy." + name + ": the phrase must be " + std::to_string(phraseLen[i]) +
                                   " printable characters");
        lt.phrase = l[6].str();
        s.legacy[i] = {name, lt};

        Value c = doc["current"][name.c_str()];
        qvl1100::qvCurrentKeyTable ct;
        for (int j = 0; j < 5; ++j) {
            if (!whole(c[j + 1], 0, 9999)) return fail(error, "current." + name + ": numbers are whole numbers up to 9999");
            ct.numbers[static_cast<size_t>(j)] = static_cast<int>(c[j + 1].toInt());
        }
        if (!c[6].isString() || !printable(c[6].str(), 8))
            return fail(error, "current." + name + ": the cipher key must be 8 printable characters");
        ct.key = c[6].str();
        s.current[i] = {name, ct};
    }
    out = std::move(s);
    return true;
}

// The slot changes only after the whole text has passed parseKeygen, so a failed reload keeps the
// settings already held.
bool loadKeygen(std::string* error) {
    std::string path = platform::pathFor(kKeygenFile, platform::Folder::Resources);
    std::string text, why;
    if (path.empty() || !platform::readFile(path, text, &why))
        return fail(error, std::string("cannot read ") + kKeygenFile + ": " + (why.empty() ? "no resources folder" : why));
    KeygenSettings s;
    if (!parseKeygen(text, s, &why)) return fail(error, std::string(kKeygenFile) + ": " + why);
    keygenSlot() = std::move(s);
    return true;
}

void setKeygen(std::optional<KeygenSettings> settings) { keygenSlot() = std::move(settings); }

// Loads on demand. A failure is not remembered, so the next call reads the file again. The pointer
// leads into the slot and must not be kept across setKeygen or loadKeygen.
const KeygenSettings* keygen() {
    auto& slot = keygenSlot();
    if (!slot) {
        std::string why;
        if (!loadKeygen(&why)) {
            Log::fatal("key generator: {}", why);
            return nullptr;
        }
    }
    return &*slot;
}

// Both checks come before setLoader, so a false return leaves the current loader in place.
// Settings already in the slot are used without reading the file.
bool installRequire(std::string* error) {
    std::string why;
    if (!qvSessionManager::ciphersReady(&why)) return fail(error, "Hatchwell cannot start: " + why);
    if (!keygenSlot() && !loadKeygen(&why)) return fail(error, "Hatchwell cannot start: " + why);
    platform::modules().setLoader([](const std::string& name, std::string* err) { return require(name, err); });
    loaderState().installed = true;
    return true;
}

void uninstallRequire() {
    platform::modules().setLoader(nullptr);
    loaderState() = LoaderState{};
}

void resetRequireSentinels() { loaderState().seen.clear(); }

Value _applyData(const Value& target, const Value& source) {
    if (!target.isTable() || !source.isTable()) return target;
    std::unordered_set<const Table*> visited;
    merge(target.table(), source.table(), visited);
    return target;
}

std::optional<Value> readJsonOverride(std::string_view bytes) { return decodeOverride(bytes); }

// Byte layout: 0 to 17 header, 18 to 20 version, 21 to 52 HMAC in hex, 53 to 60 length, cipher
// text from 61. The header and version are tested first, so an unrelated file is refused before
// any key is derived.
std::optional<Value> readEncryptedOverride(std::string_view bytes, const std::string& moduleName) {
    constexpr size_t kLengthAt = 53, kCipherAt = 61;
    if (bytes.size() <= kCipherAt) return std::nullopt;
    if (qvSessionManager::r2d2(bytes.substr(0, 18)) != kOverrideHeader) return std::nullopt;
    std::optional<int> v = version3(bytes, 18);
    if (!v || *v < 150) return std::nullopt;
    std::optional<qvl1100::qvKeySet> ks = overeasy(lastPart(moduleName) + ".json");
    if (!ks) return std::nullopt;
    std::string plain;
    if (!crypto::decrypt(crypto::Cipher::Rc2_64_Cbc, ks->key, bytes.substr(kCipherAt), plain) || plain.empty())
        return std::nullopt;
    std::optional<size_t> len = lengthField(bytes.substr(kLengthAt, 8));
    if (!len) return std::nullopt;
    // The HMAC was made over the text at its written size, so extra bytes at the end must go
    // before it is computed. A length above the decrypted size changes nothing.
    if (*len < plain.size()) plain.resize(*len);
    if (qvSessionManager::r2d2(bytes.substr(21, 32)) != crypto::hmacMd5Hex(ks->key, plain)) return std::nullopt;
    return decodeOverride(plain);
}

std::optional<std::string> writeEncryptedOverride(const Value& value, const std::string& moduleName) {
    if (!value.isTable()) return std::nullopt;
    std::optional<qvl1100::qvKeySet> ks = overeasy(lastPart(moduleName) + ".json");
    if (!ks) return std::nullopt;
    std::string plain = platform::jsonEncode(value);
    // The length field has eight digits. With a longer number, 8 - len.size() below would wrap
    // round, as size_t is unsigned. A size of 1234 is written as "00001234".
    if (plain.size() > 99999999) return std::nullopt;
    std::string cipher;
    if (!crypto::encrypt(crypto::Cipher::Rc2_64_Cbc, ks->key, plain, cipher)) return std::nullopt;
    std::string len = std::to_string(plain.size());
    len.insert(0, 8 - len.size(), '0');
    // The reader applies r2d2 to these same two fields, so a round trip works only while applying
    // it twice gives the text back.
    return qvSessionManager::r2d2(kOverrideHeader) + "150" + qvSessionManager::r2d2(crypto::hmacMd5Hex(ks->key, plain)) +
           len + cipher;
}

// An encrypted file that is refused does not end the search, and the plain JSON is tried next. No
// versions are compared here.
std::optional<Value> findOverrideData(const std::string& name) {
    if (!platform::Modules::validPath(name)) return std::nullopt;
    if (auto bytes = findOverride(name, "pzd"))
        if (auto v = readEncryptedOverride(*bytes, name)) return v;
    if (auto bytes = findOverride(name, "json")) return readJsonOverride(*bytes);
    return std::nullopt;
}

// Three cases part early. A game module not seen since the last reset gets the full search.
// Otherwise a cached table without a version is returned at once, while one with a version is
// compared with the override files on every call.
Value require(const std::string& name, std::string* error) {
    platform::Modules& m = platform::modules();
    if (!platform::Modules::validPath(name)) {
        std::string e = "module '" + name + "': invalid module path";
        Log::error("{}", e);
        if (error) *error = e;
        return {};
    }
    LoaderState& st = loaderState();
    const Value found = m.loaded(name);
    Value loaded = found;
    Value copy;
    const std::string ns = kGameNamespace;
    const bool inNamespace = name.compare(0, ns.size(), ns) == 0;
    if (!st.seen.count(name) && inNamespace) {
        // With the entry dropped, a simulator run without an override loads the module afresh
        // through defaultLoad.
        if (platform::isSimulator()) m.clearLoaded(name);
        if (loaded.isTable()) copy = Value(loaded.table()->shallowCopy());
    } else if (loaded.isTable() && !loaded.table()->has("version")) {
        return loaded;
    } else if (!loaded.isTable()) {
        loaded = Value();
    }
    st.seen.insert(name);

    std::optional<Value> override;
    if (auto bytes = findOverride(name, "pzd")) override = readEncryptedOverride(*bytes, name);
    if (!override) {
        if (auto bytes = findOverride(name, "json")) override = readJsonOverride(*bytes);
    }

    Value result;
    if (override) {
        // An override must be strictly newer: against a loaded version 3, an override at 3 is
        // passed over and one at 4 is used. With no loaded table the override is taken whatever
        // its version, and defaultLoad is not called.
        result = loaded.isTable() && versionOf(loaded) >= versionOf(*override) ? loaded : *override;
    } else {
        Value cached = m.loaded(name);
        std::string e;
        result = cached.isNil() ? m.defaultLoad(name, &e) : cached;
        if (result.isNil()) {
            // Puts back the entry that the simulator branch may have cleared, so a failed load
            // does not lose it.
            if (!found.isNil()) m.setLoaded(name, found);
            if (error) *error = e.empty() ? "module '" + name + "' not found" : e;
            return {};
        }
    }

    if (!copy.isNil() && loaded.isTable() && result == loaded) loaded = copy;
    if (!loaded.isNil() && loaded != result) {
        if (loaded.isTable() && result.isTable()) {
            // {version=1, a=1, b=2} with {version=2, a=5} gives {version=2, a=5, b=2}: keys the
            // newer data lacks stay.
            _applyData(loaded, result);
            result = loaded;
        } else {
            loaded = result;
        }
    }
    // Other code may hold the table that was cached at the start, so the entries are written back
    // into it and it stays the module's value.
    if (loaded.isTable() && found.isTable() && loaded != found) {
        const TablePtr& into = found.table();
        loaded.table()->forEach([&](const Value& k, const Value& v) { into->set(k, v); });
        loaded = found;
    }
    Value entry = loaded.isNil() ? result : loaded;
    m.setLoaded(name, entry);
    return entry;
}

// Squares of the name's bytes are added to the seed: 1000000 and "a" give 1000000 + 97 * 97 =
// 1009409. A first run from that sum makes an id and a second seed, and the second run gives the
// numbers, then the key. One draw more or fewer, or in another order, changes the keys, and files
// already written could not be read. Without settings the key comes back empty.
Derivation overhard(std::string_view name, const Value&) {
    Derivation d;
    const KeygenSettings* s = keygen();
    if (!s) return d;
    // The game's generator, so keys are what they have always been; when a stand-in is installed
    // the same algorithm runs on a state of its own.
    util::Random local;
    qvl1000::RandomGenerator& shared = qvl1000::rng();
    qvl1000::RandomGenerator& g = dynamic_cast<util::Random*>(&shared) ? shared : local;
    const double kept = g.scurr();

    double acc = s->seed;
    for (unsigned char b : name) acc += static_cast<double>(b) * b;
    g.randomseed(acc);
    static const char kHex[] = "0123456789ABCDEF";
    std::string id(36, '-');
    for (int pos = 1; pos <= 36; ++pos) {
        if (pos == 9 || pos == 14 || pos == 19 || pos == 24) continue;
        if (pos == 15) {
            id[14] = '4';
            continue;
        }
        id[static_cast<size_t>(pos - 1)] = kHex[static_cast<int>(g.random(1, 16)) - 1];
    }
    std::string mix = id + std::string(name);
    for (unsigned char b : mix) acc += static_cast<double>(b) * g.random(0, 255);
    g.randomseed(acc);
    for (double& n : d.numbers) n = g.random(0, 1024);
    for (int i = 0; i < 8; ++i) d.key.push_back(static_cast<char>(static_cast<int>(g.random(0, 93)) + 33));

    // No return may be added between the first randomseed and this line, or the game's own random
    // sequence would shift.
    g.randomseed(kept);
    return d;
}

// Derives the key twice per round until both agree, for at most ten rounds; after that it logs and
// goes on with the last result. The model chooses only the legacy and current tables, and an
// unknown modelname gets the "default" ones.
std::optional<qvl1100::qvKeySet> overeasy(std::string_view name, const Value& model) {
    const KeygenSettings* s = keygen();
    if (!s) return std::nullopt;
    Derivation a, b;
    bool same = false;
    for (int round = 0; round < 10 && !same; ++round) {
        a = overhard(name, model);
        b = overhard(name, model);
        same = a.key == b.key;
    }
    if (!same) Log::debug("GENERATION ERROR");
    qvl1100::qvKeySet ks;
    ks.numbers = a.numbers;
    ks.key = a.key;
    std::string modelname = model.get("modelname").isString() ? model.get("modelname").str() : "";
    size_t idx = 2;  // "default"
    for (size_t i = 0; i < 3; ++i)
        if (modelname == kModelNames[i]) idx = i;
    ks.legacy = s->legacy[idx].second;
    ks.current = s->current[idx].second;
    return ks;
}

}  // namespace util
