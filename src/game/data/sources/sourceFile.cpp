/*
 * Keeps a model's record in a file of its own through pzfilewriter. fileNameFor turns the model's
 * name and an id into the file name, writerOptions adds the keys that belong to that name, and
 * save, load and delete_ build on them. Failures of save and load travel to the callback as an
 * error text, while delete_ just logs. load calls save itself when the file's format is old, after
 * it has put the record into the model.
 */
#include "game/data/sources/sourceFile.h"

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelBase.h"
#include "game/data/pzfilewriter.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "framework/qvl1000/utils/qvMath.h"
#include "game/util/require.h"

namespace data::sources {

using platform::tbl;
using platform::Value;

namespace {

std::string codeText(int code, const std::string& text) { return std::to_string(code) + ": " + text; }

bool exiting() {
    if (sourceFile::isExiting) return sourceFile::isExiting();
    return platform::engine().exited();
}

void special(const char* field, const Value& value) {
    platform::runtime().dispatchEvent(tbl({{"name", sourceFile::kSpecialEvent}, {field, value}}));
}

}  // namespace

sourceFile::sourceFile() { name = "File Source"; }

std::string sourceFile::fileNameFor(const std::string& modelname, const std::string& id) {
    // The length 3 is spelled out because the literal holds a NUL byte, where a plain C string
    // would end. An id such as "a/b" gives an empty name, which the callers report as an invalid
    // id.
    if (id.empty() || id.find_first_of(std::string("/\\\0", 3)) != std::string::npos) return {};
    std::string n = modelname + id + ".pzd";
    return platform::isSafeRelativeName(n) ? n : std::string();
}

Value sourceFile::writerOptions(const std::string& fileName, const ModelPtr& model, std::string* error) const {
    Value o = tbl({{"filename", fileName}});
    if (nocrypt) {
        o.set("nocrypt", true);
        return o;
    }
    // The keys are made from the file name and the model's kind, so reading needs the same pair as
    // writing. On failure the options come back nil and error is set; callers test error before
    // they use the options.
    auto keys = util::overeasy(fileName, tbl({{"modelname", model->modelname}}));
    if (!keys) {
        *error = "Unable to make the file key.";
        return {};
    }
    o.set("enckey", keys->toValue());
    o.set("key", keys->key);
    return o;
}

void sourceFile::save(const ModelPtr& model, SourceCallback callback) {
    std::string fileName = model->filename;
    std::string error;
    // A model that already has a filename keeps it. Otherwise the name comes from the record's id,
    // and a record without a text id gets a new one, stored before the write so that the file
    // holds the id it is named after.
    if (fileName.empty() && model->data.isTable()) {
        Value id = model->data["_id"];
        std::string rid = id.isString() && !id.str().empty() ? id.str() : qvl1000::qvMath::makeRID(5);
        if (!id.isString() || id.str().empty()) model->data.set("_id", rid);
        fileName = fileNameFor(model->modelname, rid);
        if (fileName.empty()) error = "Invalid ID: " + rid;
        else model->filename = fileName;
    }
    if (error.empty() && !model->data.isTable()) error = "No record to save.";
    if (error.empty()) {
        Value options = writerOptions(fileName, model, &error);
        if (error.empty()) {
            // This writer is for output, so it skips the read that load's writer does on creation.
            options.set("noload", true);
            auto writer = pzfilewriter::create(options);
            if (writer->errc != 0 || !writer->save(model->data)) {
                error = codeText(writer->errc, writer->err);
                Log::error("File Source: could not save {}: {}", fileName, error);
            }
        }
    }
    Value err = error.empty() ? Value() : Value(error);
    // The file name is answered along with an error too, so a caller must test the error and not
    // the result.
    Value result = tbl({{"filename", fileName}});
    if (exiting()) {
        if (callback) callback(self(), err, result);
        return;
    }
    answerLater(std::move(callback), err, result);
}

bool sourceFile::load(const ModelPtr& model, const Value& args, SourceCallback callback) {
    // An id in args wins over the record's own, which lets a model without a record be loaded by
    // id.
    Value idv = args["_id"].isString() ? args["_id"] : model->data["_id"];
    std::string id = idv.isString() ? idv.str() : std::string();
    if (id.empty()) {
        answerLater(std::move(callback), Value("Missing ID"), Value());
        return false;
    }
    std::string fileName = fileNameFor(model->modelname, id);
    if (fileName.empty()) {
        answerLater(std::move(callback), Value("Invalid ID: " + id), Value());
        return false;
    }
    std::string error;
    Value options = writerOptions(fileName, model, &error);
    if (!error.empty()) {
        answerLater(std::move(callback), Value(error), Value());
        return false;
    }
    auto writer = pzfilewriter::create(options);  // reads at once: the shadow first, then the file

    if (writer->detectedFileVersion == 140) {
        Log::debug("Version 140 file detected : {} Sending event", fileName);
        special("detectedFileVersion", 140);
    }
    bool rewrite = false;
    // No detected version, or one below the writer's, marks the file for a rewrite unless
    // args.nocreate forbids it. The flag takes effect only past the error checks below.
    if ((!writer->detectedFileVersion || *writer->detectedFileVersion < writer->version) &&
        !args["nocreate"].truthy()) {
        rewrite = true;
        if (writer->errc == pzfilewriter::ERR_OPEN) Log::debug("New file created : {}", fileName);
        else Log::debug("Detected old file version, marking as dirty : {}", fileName);
    }

    if (writer->errc == pzfilewriter::ERR_CORRUPT) {
        Log::debug("Corrupted file detected : {}Sending event", fileName);
        special("corruptFile", fileName);
        // The player's file goes aside before a default record can be written in its place.
        writer->keepAside(fileName, platform::Folder::Documents);
        // The callback may give the model another id, so the present one is remembered and put
        // back afterwards.
        std::string keptId = model->_id;
        model->reset = true;
        std::weak_ptr<data::models::modelBase> weak = model;
        SourcePtr me = self();
        Value err(codeText(writer->errc, writer->err));
        // A timer of its own instead of answerLater, because dirty and _id must be set after the
        // callback and also when there is none. The model is held weakly: if it is gone by then,
        // the callback still runs and the rest is skipped.
        platform::engine().timers.performWithDelay(1, [weak, me, callback, err, keptId](const Value&) {
            if (callback) callback(me, err, Value());
            auto m = weak.lock();
            if (!m) return;
            m->dirty = true;
            m->_id = keptId;
        });
        return false;
    }
    // A read without an error code that still yields no table is reported as corrupt, but here the
    // file stays in place and the model is not marked for reset.
    if (writer->errc != 0 || !writer->data.isTable()) {
        int code = writer->errc != 0 ? writer->errc : pzfilewriter::ERR_CORRUPT;
        std::string text = writer->errc != 0 ? writer->err : std::string(pzfilewriter::TEXT_CORRUPT);
        answerLater(std::move(callback), Value(codeText(code, text)), Value());
        return false;
    }

    model->data = writer->data;
    if (rewrite) {
        model->dirty = true;
        // save writes model->data, so the record has to be assigned first. With no callback a
        // failed rewrite is just logged, and the load still answers the record.
        save(model, nullptr);  // in the current format
    }
    answerLater(std::move(callback), Value(), model->data);
    return true;
}

void sourceFile::delete_(const ModelPtr& model, const Value&) {
    Value idv = model->data["_id"];
    // The name is built from the record's id, not taken from model->filename; the record in memory
    // stays as it is.
    std::string fileName = fileNameFor(model->modelname, idv.isString() ? idv.str() : std::string());
    if (fileName.empty()) {
        Log::info("Failed to remove file {}, {},{}", model->modelname, false, "no valid id");
        return;
    }
    // The shadow goes too: left behind, the next read would bring the deleted record back.
    std::string shadow = platform::pathFor(fileName + "tmp", platform::Folder::Documents);
    if (!shadow.empty() && platform::fileExists(shadow)) {
        std::string why;
        if (!platform::removeFile(shadow, &why)) Log::info("Failed to remove file {}, {},{}", fileName + "tmp", false, why);
    }
    std::string why;
    std::string path = platform::pathFor(fileName, platform::Folder::Documents);
    bool ok = !path.empty() && platform::removeFile(path, &why);
    if (ok) Log::info("File removed! {}, {},{}", fileName, ok, why);
    else Log::info("Failed to remove file {}, {},{}", fileName, ok, why);
}

}  // namespace data::sources
