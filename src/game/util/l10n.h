#pragma once
// The localiser `qvLocalizer`: text lookup by key (L), numbers with their digits grouped (N) and
// localised pictures by image id (G) in the loaded language.
//
// Tables (assets/data/l10n/ and assets/data/l10g/, see docs/text.md): the text table of a language
// is the data table named by the prefix and the code ("data.l10n.de"), its image table the same name
// with "l10n" replaced by "l10g". Each is shipped in the mirror form {version, data} and takes the
// downloaded override of "data.l10n.<code>" / "data.l10g.<code>" (util::loadDataTable). A language
// without a text table loads English; there is no fallback to English for a single key.
//
// The free functions L, N and G forward to the published localiser (the one made with `global`
// true, which the localisation addon makes at start-up). Before a language is loaded L gives the
// key back and N short texts unchanged, each with the not-initialised error line.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace util {

class qvLocalizer : public platform::Object {
public:
    const char* typeName() const override { return "qvLocalizer"; }
    static constexpr const char* kModulePath = "com.qorvath.qvl1100.utils.qvLocalizer";
    static constexpr const char* kMissingLanguage = "_MISSING_LANG_";

    // Options: `prefix` (required), `lang` (a code to load at once), `global` (exactly true:
    // publish as the target of L, N and G). Null, with the error line, without a prefix.
    static std::shared_ptr<qvLocalizer> create(const platform::Value& options = {});

    std::string name = "Localisation";
    std::string language;    // code of the loaded language; empty until the first load
    bool loaded = false;
    std::string fileprefix;  // name prefix of the text tables
    platform::Value db;      // key -> text
    platform::Value gdb;     // image id -> path

    // Loads a language (nullopt: "_MISSING_LANG_"); false (logged) when not even English loads.
    bool load(std::optional<std::string> code);
    bool reload() { return load(language); }

    std::string L(std::string_view key) const;
    std::string N(const platform::Value& value) const;
    platform::Value G(const platform::Value& id) const;
    // A function of one key giving this localiser's L of it (it keeps the localiser alive).
    std::function<std::string(std::string_view)> getGlobalFn() const;

    // Tables given in code for a language (tests and tools): used instead of the files (the image
    // table still from the files when none is given).
    void setTables(const std::string& code, const platform::Value& texts, const platform::Value& images = {});

private:
    std::map<std::string, std::pair<platform::Value, platform::Value>> given_;
    platform::Value textTable(const std::string& code) const;
    platform::Value imageTable(const std::string& code) const;
};

// The localiser that L, N and G use (null until one is published).
std::shared_ptr<qvLocalizer> localizer();
void publishLocalizer(std::shared_ptr<qvLocalizer> l);

// The game's one text formatting operation: printf-style conversions, widened by the localisation
// addon with ordered placeholders (|n| is the n-th argument; a backslash in front keeps it as text).
// A text put in place of a placeholder is never read as a conversion.
std::string format(std::string_view fmt, const platform::Args& args);
template <class... A> std::string formatv(std::string_view fmt, A&&... a) {
    return util::format(fmt, platform::Args{platform::Value(std::forward<A>(a))...});
}
// Whether ordered placeholders are on (the addon switches them on; tests switch them off).
void setOrderedPlaceholders(bool on);

// The language choice from the device: locale language on Android and in the simulator, else the
// first preferred interface language; Chinese resolved to its script; regions cut off.
// The answer is one of the game's eleven codes (gameLanguage).
std::string deviceLanguage(bool androidOrSimulator);
// One of the eleven codes for a language code or locale ("pt_BR" pt, "zh-TW" zh_Hant, "no" nb);
// English for a language the game does not speak.
std::string gameLanguage(const std::string& code);

namespace l10n {
// Shorthands on the published localiser (one is made with the prefix "data.l10n." when none is).
// A table given for a language; loads it when it is the current one or nothing is loaded yet.
void setTable(const std::string& language, const platform::Value& table);
// Loads a language (through the tables, given or shipped).
void setLanguage(const std::string& language);
// The same; true only when the language's own tables loaded (not the English fallback).
bool load(const std::string& language);
const std::string& language();
bool initialized();
// Forgets the published localiser (tests).
void reset();
}  // namespace l10n

}  // namespace util

// The key's text in the loaded language; the key itself when it has none (console line
// WARN: L10N: cannot find token "KEY" in lang [code].).
std::string L(std::string_view key);
// The value as text with every run of digits grouped in threes (the table's `thousandsMark`, else ",").
std::string N(const platform::Value& value);
// The picture path of an image id (a text holding "/" is a path already); nil when the language has none.
platform::Value G(const platform::Value& id);
