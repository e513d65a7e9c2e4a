/*
 * Looks up texts, groups digits, finds picture paths and fills arguments into texts. One localiser
 * sits in a shared slot: the free L, N and G read it, and the l10n setters create it on demand.
 * Lookups need a successful load(), which takes both tables from those given in code or from the
 * data tables and puts them into db and gdb together. format() does not use the localiser, only
 * the ordered-placeholder switch. deviceLanguage() passes what the platform reports through
 * gameLanguage() to get a code that load() can take.
 */
#include "game/util/l10n.h"

#include <cctype>

#include "framework/Lumarind/lmLog.h"
#include "framework/Lumarind/lmUtil.h"
#include "platform/core/system.h"
#include "platform/value/format.h"
#include "game/util/datatable.h"
#include "game/util/koreanParticles.h"

namespace util {

using platform::Table;
using platform::Value;

namespace {

std::shared_ptr<qvLocalizer>& slot() {
    static std::shared_ptr<qvLocalizer> s;
    return s;
}

bool& orderedOn() {
    static bool on = false;
    return on;
}

// The search resumes behind the inserted text, so replacing "%" by "%%" ends instead of doubling
// its own output. `from` must not be empty, since an empty string is found at every position.
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
    return s;
}

std::string textForm(const Value& v) {
    if (v.isString()) return v.str();
    if (v.isNumber()) return Lumarind::lmUtil::numberText(v.toNumber());
    return Lumarind::lmUtil::tostring(v);
}

bool isConversionLetter(char c) { return std::string_view("cdEefgGiouXxqs").find(c) != std::string_view::npos; }

// An ordered placeholder at i: "|", digits, "|"; its end (one past) and number.
bool placeholderAt(std::string_view f, size_t i, size_t& end, size_t& n) {
    if (f[i] != '|') return false;
    size_t j = i + 1;
    n = 0;
    while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j]))) {
        // The number stops growing at six digits (99999 can still become 999999), so a long run
        // cannot overflow; further digits are passed over but still belong to the placeholder.
        n = n < 100000 ? n * 10 + static_cast<size_t>(f[j] - '0') : n;
        ++j;
    }
    // At least one digit and a closing bar are required: "||" and "|12" stay ordinary text. `end`
    // is set only on success, while `n` may already have changed.
    if (j == i + 1 || j >= f.size() || f[j] != '|') return false;
    end = j + 1;
    return true;
}

}  // namespace

// ---- Localiser ----

std::shared_ptr<qvLocalizer> qvLocalizer::create(const Value& options) {
    Value prefix = options.isTable() ? options.get("prefix") : Value();
    if (!prefix.isString()) {
        Log::error("L10N: localisation needs a path for langauge files! (\"prefix\")");
        return nullptr;
    }
    auto l = std::make_shared<qvLocalizer>();
    l->fileprefix = prefix.str();
    if (options.get("lang").isString()) l->load(options.get("lang").str());
    if (options.get("global") == Value(true)) publishLocalizer(l);
    return l;
}

std::function<std::string(std::string_view)> qvLocalizer::getGlobalFn() const {
    auto self = std::static_pointer_cast<const qvLocalizer>(shared_from_this());
    return [self](std::string_view key) { return self->L(key); };
}

void qvLocalizer::setTables(const std::string& code, const Value& texts, const Value& images) {
    // Texts that are no table become an empty one, so the language still counts as given and does
    // not reach the English fallback for texts. Nothing is loaded here: db changes only at the
    // next load().
    given_[code] = {texts.isTable() ? texts : Value(Table::make()), images.isTable() ? images : Value()};
}

Value qvLocalizer::textTable(const std::string& code) const {
    if (auto it = given_.find(code); it != given_.end()) return it->second.first;
    DataTableResult r = loadDataTable(fileprefix + code, "data.l10n." + code);
    Value texts = r.data.get("data");
    return texts.isTable() ? texts : Value();
}

Value qvLocalizer::imageTable(const std::string& code) const {
    if (auto it = given_.find(code); it != given_.end() && it->second.second.isTable()) return it->second.second;
    DataTableResult r = loadDataTable(replaceAll(fileprefix, "l10n", "l10g") + code, "data.l10g." + code);
    Value images = r.data.get("data");
    return images.isTable() ? images : Value();
}

bool qvLocalizer::load(std::optional<std::string> requested) {
    // Cleared first, so after a failed load L and G refuse lookups even if a language was loaded
    // before. language, db and gdb are assigned only once both tables are found, and keep their
    // former values otherwise.
    loaded = false;
    std::string code = requested ? *requested : kMissingLanguage;
    Value texts = textTable(code);
    if (texts.isNil()) {
        Log::console("Language not found: " + code + "  - defaulting to english");
        code = "en";
        texts = textTable(code);
        if (texts.isNil()) {
            Log::error("Could not find language file: \"{}\"!", fileprefix + code);
            return false;
        }
    }
    Value images = imageTable(code);
    if (images.isNil()) {
        Log::console("Graphics db for language not found: " + code + "  - defaulting to english");
        code = "en";
        images = imageTable(code);
        if (images.isNil()) {
            Log::error("Could not find graphics db file: \"{}\"!", replaceAll(fileprefix, "l10n", "l10g") + code);
            return false;
        }
    }
    language = code;
    db = texts;
    gdb = images;
    Log::console("L10N: loaded language \"" + code + "\"");
    loaded = true;
    return true;
}

std::string qvLocalizer::L(std::string_view key) const {
    if (!loaded) {
        Log::error("L10N: Cannot access l10n until it is initialized!");
        return std::string(key);
    }
    Value text = db.get(Value(key));
    if (text.isString()) return text.str();
    if (text.isNumber()) return textForm(text);
    Log::console("WARN: L10N: cannot find token \"" + std::string(key) + "\" in lang [" + language + "].");
    return std::string(key);
}

std::string qvLocalizer::N(const Value& value) const {
    std::string s = textForm(value);
    if (s.size() <= 3) return s;
    if (!loaded) {
        Log::error("L10N: Cannot access l10n until it is initialized!");
        return s;
    }
    Value m = db.get("thousandsMark");
    const std::string mark = m.isString() ? m.str() : ",";
    std::string out;
    int counter = 0;
    // Works from the last character to the first. For "1234567" the counter reaches 3 after 567,
    // the 4 puts in a mark and restarts it at 1, and the 1 does the same: "1,234,567". Any other
    // character resets it, so "-123456" becomes "-123,456" with no mark behind the sign.
    for (size_t i = s.size(); i-- > 0;) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            if (counter == 3) {
                out.insert(0, mark);
                counter = 1;
            } else {
                ++counter;
            }
        } else {
            counter = 0;
        }
        out.insert(out.begin(), c);
    }
    return out;
}

Value qvLocalizer::G(const Value& id) const {
    if (id.isNil()) {
        Log::error("Invalid graphics ID");
        return {};
    }
    if (!loaded) {
        Log::error("L10G: Cannot access l10g until it is initialized!");
        return {};
    }
    std::string s = textForm(id);
    // Tested after `loaded`, so even an id that is a path already gives nil until a language is
    // loaded.
    if (s.find('/') != std::string::npos) return Value(s);
    Value path = gdb.get(Value(s));
    if (!path.isNil()) return path;
    Log::warn("L10G: cannot find graphics id \"{}\" in lang [{}].", s, language);
    return {};
}

std::shared_ptr<qvLocalizer> localizer() { return slot(); }
void publishLocalizer(std::shared_ptr<qvLocalizer> l) { slot() = std::move(l); }

// ---- Formatting ----

void setOrderedPlaceholders(bool on) { orderedOn() = on; }

// With ordered placeholders on, |n| is replaced first; platform::format then reads the result with
// the full argument list again, so %s counts from the first argument whatever the placeholders
// used. "|2|: %s" with "a" and "50%" becomes "50%%: %s" and then "50%: a". With the switch off,
// the bars are ordinary text.
std::string format(std::string_view fmt, const platform::Args& args) {
    // A Korean particle takes its form from the word put in front of it.
    if (!orderedOn()) return attachParticles(platform::format(fmt, args));
    bool ordered = false, conversion = false;
    for (size_t i = 0; i < fmt.size(); ++i) {
        size_t end = 0, n = 0;
        if (i > 0 && fmt[i - 1] != '\\' && placeholderAt(fmt, i, end, n)) ordered = true;
        if (fmt[i] == '%' && i + 1 < fmt.size() && isConversionLetter(fmt[i + 1])) conversion = true;
    }
    if (ordered && conversion)
        Log::console("WARNING: string formatted with ordered and unordered variables: \"" + std::string(fmt) + "\"");

    std::string out;
    out.reserve(fmt.size());
    for (size_t i = 0; i < fmt.size();) {
        size_t end = 0, n = 0;
        if (placeholderAt(fmt, i, end, n)) {
            // The backslash was already copied to `out` as an ordinary character, so it is taken
            // back before the placeholder is added as text: "\|1|" gives "|1|".
            if (i > 0 && fmt[i - 1] == '\\' && !out.empty()) {
                out.pop_back();
                out.append(fmt.substr(i, end - i));
            } else if (n >= 1 && n <= args.size()) {
                // The argument stays literal: its percent signs are doubled for the conversions.
                out += replaceAll(platform::format("%s", {args[n - 1]}), "%", "%%");
            } else {
                // A number that names no argument, such as |0|, or |5| with two arguments, stays
                // in the text as written.
                out.append(fmt.substr(i, end - i));
            }
            i = end;
            continue;
        }
        out.push_back(fmt[i++]);
    }
    return attachParticles(platform::format(out, args));
}

// ---- Language of the device ----

std::string deviceLanguage(bool androidOrSimulator) {
    std::string code = androidOrSimulator ? platform::localeLanguage() : platform::preferredLanguage();
    if (code.find("zh") != std::string::npos) {
        // The first source that names a script or region decides: with the identifier "zh_TW" the
        // result is zh_Hant and the other two are not examined.
        std::string candidates[3] = {platform::localeIdentifier(), platform::localeLanguage(), platform::preferredLanguage()};
        std::string resolved;
        for (std::string& c : candidates) {
            c = replaceAll(c, "-", "_");
            if (c.find("Hans") != std::string::npos || c.find("CN") != std::string::npos) resolved = "zh_Hans";
            else if (c.find("Hant") != std::string::npos || c.find("TW") != std::string::npos ||
                     c.find("HK") != std::string::npos)
                resolved = "zh_Hant";
            if (!resolved.empty()) break;
        }
        // Chinese without a script or a region that names one reads Simplified.
        code = resolved.empty() ? "zh_Hans" : resolved;
    } else if (code.find_first_of("-_") != std::string::npos) {
        std::string head = code.substr(0, code.find_first_of("-_"));
        size_t k = 0;
        while (k < head.size() && std::isalnum(static_cast<unsigned char>(head[k]))) ++k;
        // Keeps the leading letters and digits: "en.UTF-8" is cut to "en.UTF" at the hyphen and
        // then to "en".
        code = head.substr(0, k);
    }
    Log::console("L10N: got system language of: \"" + code + "\"");
    return gameLanguage(code);
}

std::string gameLanguage(const std::string& code) {
    static const char* const kCodes[] = {"de", "en", "es", "fr", "it", "ja", "ko", "nb", "pt", "zh_Hans", "zh_Hant"};
    std::string c = replaceAll(code, "-", "_");
    for (const char* k : kCodes)
        if (c == k) return c;
    // These prefixes must be tested before the next line, which takes "zh" and any other "zh_"
    // locale as Simplified. A code that merely begins with the same letters, such as "zha", passes
    // both and ends as English.
    if (c.rfind("zh_Hant", 0) == 0 || c.rfind("zh_TW", 0) == 0 || c.rfind("zh_HK", 0) == 0 || c.rfind("zh_MO", 0) == 0) return "zh_Hant";
    if (c.rfind("zh", 0) == 0 && (c.size() == 2 || c[2] == '_')) return "zh_Hans";
    if (c == "zh" || c == "zh_CN" || c == "zh_SG") return "zh_Hans";
    const std::string head = c.substr(0, c.find('_'));
    // Norwegian of either written form reads Bokmål.
    if (head == "nn" || head == "no" || head == "nb") return "nb";
    for (const char* k : kCodes)
        if (head == k && head != "zh") return head;
    return "en";
}

// ---- Shorthands ----

namespace l10n {

namespace {
std::shared_ptr<qvLocalizer> ensure() {
    if (!slot()) slot() = qvLocalizer::create(platform::tbl({{"prefix", "data.l10n."}}));
    return slot();
}
}  // namespace

void setTable(const std::string& lang, const Value& table) {
    auto l = ensure();
    // The empty image table still counts as given, so imageTable() does not go to the files and
    // ids without a slash find no picture in this language.
    l->setTables(lang, table, platform::tbl({}));
    // Reloading the current language is what puts the new table into db. With "en" loaded, a table
    // for "de" is only stored until "de" is loaded.
    if (!l->loaded || l->language == lang) l->load(lang);
}

void setLanguage(const std::string& lang) { ensure()->load(lang); }

bool load(const std::string& lang) {
    auto l = ensure();
    // After a fallback load() still answers true but language is "en"; the comparison tells the
    // two cases apart.
    return l->load(lang) && l->language == lang;
}

const std::string& language() {
    static const std::string none;
    // The reference points into the published localiser, so copy the string if it must outlast
    // reset() or the publishing of another one.
    return slot() ? slot()->language : none;
}

bool initialized() { return slot() && slot()->loaded; }

// Tables given through setTable() belong to the localiser, so the next setter starts without them
// on a new one.
void reset() { slot().reset(); }

}  // namespace l10n

}  // namespace util

std::string L(std::string_view key) {
    if (auto l = util::localizer()) return l->L(key);
    Log::error("L10N: Cannot access l10n until it is initialized!");
    return std::string(key);
}

std::string N(const platform::Value& value) {
    if (auto l = util::localizer()) return l->N(value);
    std::string s = value.isNumber() ? Lumarind::lmUtil::numberText(value.toNumber()) : value.toString();
    if (s.size() > 3) Log::error("L10N: Cannot access l10n until it is initialized!");
    return s;
}

platform::Value G(const platform::Value& id) {
    if (auto l = util::localizer()) return l->G(id);
    Log::error(id.isNil() ? "Invalid graphics ID" : "L10G: Cannot access l10g until it is initialized!");
    return {};
}
