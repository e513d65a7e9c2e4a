#pragma once
// The file source: one model per file in the documents folder, named after the model kind and the
// record's id with ".pzd" (an egg Ab3x_ is eggAb3x_.pzd), in the current session-file format,
// encrypted with the key set of the file's name and the model's kind, written through the shadow
// file. No model of the running game is kept this way any more; the cloud save still collects such
// files when it finds any.

#include <functional>
#include <memory>
#include <string>

#include "game/data/sources/sourceBase.h"

namespace data::sources {

class sourceFile : public sourceBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.data.sources.sourceFile";
    static constexpr const char* kSpecialEvent = "ZaririSpecial";

    static std::shared_ptr<sourceFile> create(const platform::Value& options = {}) {
        return make<sourceFile>(options);
    }
    const char* typeName() const override { return "sourceFile"; }

    // Whether the application is exiting (start-up sets it to the application object's isExiting);
    // saves then answer at once instead of from a timer that would never run.
    static inline std::function<bool()> isExiting;

    // Files are stored encrypted unless set (nothing in the game sets it).
    bool nocrypt = false;

    sourceFile();

    // The storage file of a model and an id: modelname, id and ".pzd"; empty for an id that is no
    // plain file name (empty, or holding a slash, a backslash or a NUL byte).
    static std::string fileNameFor(const std::string& modelname, const std::string& id);

    // Writes the model's record to its file (through the shadow file). Answers {filename}; a write
    // that failed answers "<code>: <text>" of the file writer as the error.
    void save(const ModelPtr& model, SourceCallback callback) override;
    // args: _id (load this id instead of the record's), nocreate (never rewrite the file in the
    // current format). The file's record becomes the model's. Answers the record, or an error
    // "<code>: <text>" ("Missing ID" without an id). True when a record was read.
    bool load(const ModelPtr& model, const platform::Value& args, SourceCallback callback) override;
    // Removes the model's file and its shadow file; no answer.
    void delete_(const ModelPtr& model, const platform::Value& args) override;

private:
    // The writer's options for a file: key set (or nocrypt), filename.
    platform::Value writerOptions(const std::string& name, const ModelPtr& model, std::string* error) const;
};

}  // namespace data::sources
