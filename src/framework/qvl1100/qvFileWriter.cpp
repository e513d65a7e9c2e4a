#include "framework/qvl1100/qvFileWriter.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

#include "framework/Lumarind/lmLog.h"
#include "platform/value/json.h"
#include "platform/core/engine.h"
#include "framework/qvl1100/qvSaveWriter.h"

namespace qvl1100 {

using platform::Folder;
using platform::Value;

namespace {

std::string reason(int e) { return e ? std::string(std::strerror(e)) : std::string("unknown error"); }

// "20240131-235959" in UTC, from the injected wall clock.
std::string stamp() {
    double secs = platform::engine().clock.wallSeconds();
    std::time_t t = static_cast<std::time_t>(std::floor(secs));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

}  // namespace

void qvFileWriter::init(const Value& options) {
    initd = true;
    default_ = options.get("default");
}

void qvFileWriter::setError(int code, std::string text) {
    errc = code;
    err = std::move(text);
}

std::optional<std::string> qvFileWriter::decrypt(const std::string& text, bool) { return text; }

Value qvFileWriter::postread(const std::string& text) {
    Value v;
    if (!platform::jsonDecode(text, v) || !v.isTable()) return {};
    return v;
}

std::string qvFileWriter::prewrite(const Value&) {
    if (!data.isTable()) return "";
    return platform::jsonEncode(data);
}

std::optional<std::string> qvFileWriter::encrypt(const std::string& text) { return text; }

std::optional<std::string> qvFileWriter::readfromdisk(const std::string& name, Folder folder) {
    std::string path = platform::pathFor(name, folder);
    if (path.empty()) return std::nullopt;
    std::string content;
    int e = 0;
    if (!fileops::readAll(*ops_, path, content, &e)) {
        setError(ERR_OPEN, TEXT_OPEN);
        Log::warn("Unable to open file: {}", reason(e));
        // Anything but a missing file means the bytes are there and were not judged.
        if (e != ENOENT && ops_->exists(path)) {
            unreadablePath = path;
            unreadableReason = reason(e);
        }
        return std::nullopt;
    }
    if (content.empty()) {
        setError(ERR_CORRUPT, TEXT_CORRUPT);
        return std::nullopt;
    }
    return content;
}

bool qvFileWriter::writetodisk(const std::string& text, const std::string& name, Folder folder) {
    std::string path = platform::pathFor(name, folder);
    if (path.empty()) {
        std::string why = platform::lastFileError().empty() ? "no path for " + name : platform::lastFileError();
        setError(ERR_WRITE, TEXT_WRITE + why);
        Log::warn("Unable to write file: {}", why);
        return false;
    }
    int e = 0;
    if (!fileops::writeAtomic(*ops_, path, text, &e)) {
        setError(ERR_WRITE, TEXT_WRITE + reason(e));
        Log::warn("Unable to write file: {}", reason(e));
        return false;
    }
    return true;
}

bool qvFileWriter::keepAside(const std::string& name, Folder folder) {
    qvSaveWriter::shared().wait();  // a write in progress may be renaming in the same folder
    std::string path = platform::pathFor(name, folder);
    if (path.empty()) return false;
    std::string aside = path + ".damaged-" + stamp();
    for (int n = 2; ops_->exists(aside); ++n) aside = path + ".damaged-" + stamp() + "-" + std::to_string(n);
    int e = 0;
    if (!fileops::renameDurable(*ops_, path, aside, &e)) {
        Log::error("qvFileWriter: cannot keep the damaged file {} aside: {}", name, reason(e));
        return false;
    }
    Log::warn("qvFileWriter: kept the damaged file {} aside as {}", name, aside);
    return true;
}

Value qvFileWriter::readfile(const std::string& name, Folder folder) {
    // A read finds what the saves handed to the save writer left, never a half-done write.
    qvSaveWriter::shared().wait();
    // Each read judges its own steps: an error left from an earlier call must not make a valid
    // shadow look damaged.
    err.clear();
    errc = 0;
    terr.clear();
    terrc = 0;
    unreadablePath.clear();
    unreadableReason.clear();

    const std::string shadow = name + "tmp";
    if (platform::pathFor(name, folder).empty()) {
        setError(ERR_OPEN, TEXT_OPEN);
        return {};
    }
    Value record;
    std::string shadowPath = platform::pathFor(shadow, folder);
    if (!shadowPath.empty() && ops_->exists(shadowPath)) {
        std::optional<std::string> text = readfromdisk(shadow, folder);
        if (errc == 0 && text && !text->empty()) text = decrypt(*text, false);
        if (errc == ERR_CIPHER || errc == ERR_USAGE) return {};  // nothing can be judged: touch nothing
        if (errc == 0 && text && !text->empty()) {
            record = postread(*text);
            // A shadow is promoted only when it holds a record: a shadow that decodes to anything
            // else must not replace the file.
            if (!record.isTable()) setError(ERR_CORRUPT, TEXT_CORRUPT);
        } else if (errc == 0) {
            setError(ERR_CORRUPT, TEXT_CORRUPT);
        }
        if (unreadable()) {
            // The shadow is there but could not be read: it may well be the newest record. It stays
            // where it is, and the older file must not stand in for it (the next save would
            // replace the shadow), so the read stops here.
            Log::debug("  TMP file unreadable : {}", shadow);
            return {};
        } else if (errc == ERR_OPEN) {
            Log::debug("  TMP file gone, using the file : {}", shadow);
        } else if (record.isTable() && errc == 0) {
            Log::debug("  read TMP file successfully : {}", shadow);
            int e = 0;
            std::string path = platform::pathFor(name, folder);
            if (path.empty() || !fileops::renameDurable(*ops_, shadowPath, path, &e))
                Log::debug("Failed to rename saved file - {}({})", reason(e), name);
        } else {
            record = Value();
            Log::debug("  TMP file corrupted, ignoring : {}", shadow);
            keepAside(shadow, folder);
        }
    }
    if (record.isTable()) return record;

    terr = err;
    terrc = errc;
    err.clear();
    errc = 0;
    std::optional<std::string> text = readfromdisk(name, folder);
    if (errc == 0 && text && !text->empty()) text = decrypt(*text, false);
    if (errc == 0 && (!text || text->empty())) setError(ERR_CORRUPT, TEXT_CORRUPT);
    if (errc != 0) {
        terr.clear();
        terrc = 0;
        return {};
    }
    record = postread(*text);
    // Text that decodes but holds no record is a damaged file as well, so its owner keeps it aside
    // instead of silently putting a default in its place.
    if (!record.isTable()) {
        setError(ERR_CORRUPT, TEXT_CORRUPT);
        terr.clear();
        terrc = 0;
        return {};
    }
    return record;
}

bool qvFileWriter::writefile(const Value& record, const std::string& name, Folder folder, const Value& options) {
    std::string text;
    bool have = false;
    Value pre = options.get("prewrite");
    if (pre.isFunction()) {
        Value out = pre.call({record});
        if (!out.isNil()) {
            text = out.isString() ? out.str() : out.toString();
            have = true;
        }
    }
    if (!have) text = prewrite(record);
    if (text.empty()) return true;
    std::optional<std::string> stored = encrypt(text);
    if (!stored) return false;
    return writetodisk(*stored, name + "tmp", folder);
}

}  // namespace qvl1100
