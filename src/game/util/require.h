#pragma once
// The overlay loader (module "util.require") and the run-time key generator.
//
// `require` stands in front of the platform's module loader: for a module name it looks for an
// override file, encrypted (".pzd") or plain JSON (".json"), named by the module path, in the
// documents folder first and then in the resources, and lays an override with a higher `version`
// over the module's table in place (a deep merge), so every holder of the table sees the change.
// `resetRequireSentinels` makes it look again. Override files are data: never run, and their names
// come from validated module paths, so they never leave their folders.
//
// `overhard` derives a key from a file name with the game's random generator (whose sequence it
// leaves as it was), and `overeasy` gives the key set every encrypted file is read and written with.
// The seed and the key tables are settings: assets/config/keygen.json, read from the resources only
// (never overridable by downloads).

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/value/value.h"
#include "framework/qvl1100/qvKeySet.h"

namespace util {

constexpr const char* kGameNamespace = "com.vantorel.zariri";
// The header literal of encrypted overrides (stored rotated).
constexpr const char* kOverrideHeader = "hbENvbXBsZXRlZCI6M";
constexpr const char* kKeygenFile = "config/keygen.json";

// The key generator's settings.
struct KeygenSettings {
    double seed = 0;  // seven decimal digits
    // By model name: "egg", "session" and "default".
    std::array<std::pair<std::string, qvl1100::qvLegacyKeyTable>, 3> legacy;
    std::array<std::pair<std::string, qvl1100::qvCurrentKeyTable>, 3> current;
};

// Reads and checks the settings (form and lengths); false with the reason in *error.
bool parseKeygen(std::string_view json, KeygenSettings& out, std::string* error = nullptr);
// Loads config/keygen.json from the resources and makes it the generator's settings.
bool loadKeygen(std::string* error = nullptr);
// Tests: other settings, or none (the next use loads the file).
void setKeygen(std::optional<KeygenSettings> settings);
const KeygenSettings* keygen();

// Start-up: checks that the ciphers of the saved game can run (OpenSSL's legacy provider), loads the
// key generator's settings and installs the overlay loader in front of the platform's. False with a
// reason in *error: the game must stop then (it could neither read nor write its files).
bool installRequire(std::string* error = nullptr);
// Tests: puts the platform's own loader back and forgets the seen set.
void uninstallRequire();

// Loads a module through the overlay (what the installed loader does on every call).
platform::Value require(const std::string& name, std::string* error = nullptr);
void resetRequireSentinels();

struct Derivation {
    std::array<double, 5> numbers{};
    std::string key;  // 8 characters from "!" to "~"
};
// One derivation for a name; the model is not used.
Derivation overhard(std::string_view name, const platform::Value& model = {});
// The key set of a file name and a model (a map with `modelname`, or nil: "default"). None when
// the key generator's settings cannot be loaded.
std::optional<qvl1100::qvKeySet> overeasy(std::string_view name, const platform::Value& model = {});

// The deep merge: source into target, adding and replacing, never removing; each source map is
// merged once per call. Returns target.
platform::Value _applyData(const platform::Value& target, const platform::Value& source);

// The override readers, on the file's bytes (none for anything that is not a valid override).
std::optional<platform::Value> readEncryptedOverride(std::string_view bytes, const std::string& moduleName);
std::optional<platform::Value> readJsonOverride(std::string_view bytes);
// The override of a module name as a value, without loading or merging anything: ".pzd" then
// ".json", each in the documents folder and then the resources. None when there is no readable one.
std::optional<platform::Value> findOverrideData(const std::string& name);
// Writes an encrypted override of a value for a module (the tool side: the game never writes them).
std::optional<std::string> writeEncryptedOverride(const platform::Value& value, const std::string& moduleName);

}  // namespace util
