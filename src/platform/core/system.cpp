/*
 * Answers locale and device questions from one process-wide state whose optional fields tell "not
 * known yet" from a stored answer. The locale getters fill identifier, language and country
 * together on first use, while setLocale stores its own values and so keeps the environment from
 * being read for them. The device id and the simulator flag are cached in the same state, and the
 * id is also kept in a file so that later runs find it. Host name, kernel release and machine
 * model are asked for again on each call.
 */
#include "platform/core/system.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <random>

#include "platform/core/files.h"
#include "platform/core/log.h"

namespace platform {

namespace {
struct SystemState {
    std::optional<std::string> identifier, language, country, preferred;
    std::optional<bool> simulator;
    std::optional<std::string> deviceId;
};
SystemState& sys() {
    static SystemState s;
    return s;
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

bool allAlpha(const std::string& s, size_t lo, size_t hi) {
    if (s.size() < lo || s.size() > hi) return false;
    // Bytes are taken as unsigned because isalpha is undefined for negative char values, which
    // non-ASCII text can produce.
    for (unsigned char c : s)
        if (!std::isalpha(c)) return false;
    return true;
}

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The identifier stands for all three locale fields, which are set together here and in setLocale,
// so the getters can dereference theirs after this call.
void fromEnvironment() {
    auto& s = sys();
    if (s.identifier) return;
    std::string text;
    // The first non-empty variable decides, even when its text is then rejected: LC_ALL=C with
    // LANG=fr_FR gives en_US.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        text = env(var);
        if (!text.empty()) break;
    }
    std::string id, lang, country;
    if (text.empty() || text == "C" || text == "POSIX" || text.rfind("C.", 0) == 0 || !parseLocale(text, id, lang, country)) {
        id = "en_US";
        lang = "en";
        country = "US";
    }
    s.identifier = id;
    s.language = lang;
    s.country = country;
}

// Accepts just the form deviceId() writes. Uppercase hex digits are refused too, and deviceId()
// replaces a refused id with a new one.
bool validDeviceId(const std::string& id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string trim(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}
}  // namespace

bool parseLocale(const std::string& text, std::string& identifier, std::string& language, std::string& country) {
    // language[_territory][.codeset][@modifier], with '-' accepted in place of '_'.
    std::string t = text;
    if (auto at = t.find('@'); at != std::string::npos) t.resize(at);
    if (auto dot = t.find('.'); dot != std::string::npos) t.resize(dot);
    std::string lang = t, terr, script;
    if (auto sep = t.find_first_of("_-"); sep != std::string::npos) {
        lang = t.substr(0, sep);
        terr = t.substr(sep + 1);
    }
    // A script between language and territory ("zh_Hant_TW", "zh-Hans"): four letters.
    if (terr.size() >= 4 && allAlpha(terr.substr(0, 4), 4, 4) && (terr.size() == 4 || terr[4] == '_' || terr[4] == '-')) {
        // "zh_Hant_TW" gets here with lang "zh" and terr "Hant_TW", and leaves with script "Hant"
        // and terr "TW". With a script alone the territory becomes empty.
        script = terr.substr(0, 4);
        terr = terr.size() > 5 ? terr.substr(5) : "";
    }
    if (!allAlpha(lang, 2, 3)) return false;
    if (!terr.empty() && !allAlpha(terr, 2, 3)) {
        // Region codes may be numeric ("es_419").
        bool digits = terr.size() == 3;
        for (char c : terr) digits = digits && std::isdigit(static_cast<unsigned char>(c));
        if (!digits) return false;
    }
    // The results are written after the last check, so a false return leaves the caller's strings
    // untouched. Case is normalised here: "ZH-hant-tw" gives "zh_Hant_TW".
    language = lower(lang);
    country = upper(terr);
    identifier = language;
    if (!script.empty()) identifier += "_" + std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(script[0])))) +
                                       lower(script.substr(1));
    if (!country.empty()) identifier += "_" + country;
    return true;
}

std::string localeLanguage() {
    fromEnvironment();
    return *sys().language;
}

std::string localeIdentifier() {
    fromEnvironment();
    return *sys().identifier;
}

std::string localeCountry() {
    fromEnvironment();
    return *sys().country;
}

std::string preferredLanguage() {
    auto& s = sys();
    // Only a setter's value is stored in this field; without one, LANGUAGE is read again on each
    // call.
    if (s.preferred) return *s.preferred;
    std::string list = env("LANGUAGE");
    // Without a colon, find gives npos and substr takes the whole text. "pt_BR:en" yields "pt_BR",
    // returned as "pt-BR"; a script is dropped, so "zh_Hant_TW" becomes "zh-TW".
    std::string first = list.substr(0, list.find(':'));
    std::string id, lang, country;
    if (!first.empty() && parseLocale(first, id, lang, country))
        return country.empty() ? lang : lang + "-" + country;
    return localeLanguage();
}

bool setLocale(const std::string& identifier) {
    std::string id, lang, country;
    if (!parseLocale(identifier, id, lang, country)) {
        log(LOG_WARN, "ignored locale \"" + identifier + "\"");
        return false;
    }
    auto& s = sys();
    s.identifier = id;
    s.language = lang;
    s.country = country;
    // The preferred language follows the locale, replacing an earlier setPreferredLanguage.
    s.preferred = country.empty() ? lang : lang + "-" + country;
    return true;
}

void setPreferredLanguage(const std::string& language) { sys().preferred = language; }

std::string platformName() { return "Linux"; }

std::string platformVersion() {
    utsname u{};
    if (::uname(&u) != 0) return "";
    return u.release;
}

std::string deviceName() {
    // The zeroed buffer and the size less one keep the name terminated even when gethostname cuts
    // it short.
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0 || !buf[0]) return "localhost";
    return buf;
}

std::string deviceModel() {
    std::string model;
    if (readFile("/sys/devices/virtual/dmi/id/product_name", model)) {
        model = trim(model);
        if (!model.empty()) return model;
    }
    return "Linux PC";
}

std::string deviceId() {
    auto& s = sys();
    if (s.deviceId) return *s.deviceId;
    std::string path = pathFor("deviceid", Folder::Documents);
    std::string stored;
    if (!path.empty() && readFile(path, stored)) {
        stored = trim(stored);
        if (validDeviceId(stored)) {
            s.deviceId = stored;
            return stored;
        }
        log(LOG_WARN, "device id file " + path + " is damaged; making a new id");
    }
    std::random_device rd;
    static const char hex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 4; ++i) {  // 128 bits
        uint32_t word = rd();
        // Each word gives eight digits, lowest byte first: 0x12345678 becomes "78563412". Four
        // words make the 32 digits validDeviceId expects.
        for (int j = 0; j < 4; ++j) {
            id.push_back(hex[(word >> 4) & 0xf]);
            id.push_back(hex[word & 0xf]);
            word >>= 8;
        }
    }
    std::string err;
    if (path.empty() || !writeFile(path, id + "\n", &err))
        log(LOG_ERROR, "cannot keep the device id" + (err.empty() ? std::string() : ": " + err) + "; it lasts this run only");
    // Cached even when the write failed, so the id stays the same for the rest of the run. The
    // newline written to the file is trimmed off when it is read back.
    s.deviceId = id;
    return id;
}

bool isSimulator() {
    auto& s = sys();
    // The environment is consulted once; a value from setSimulator, before or after, takes
    // precedence.
    if (!s.simulator) s.simulator = env("HW_SIMULATOR") == "1";
    return *s.simulator;
}

void setSimulator(bool on) { sys().simulator = on; }

// The id file stays on disk, so the next deviceId() reads the same id again if it had been saved.
void resetSystemInfo() { sys() = SystemState{}; }

}  // namespace platform
