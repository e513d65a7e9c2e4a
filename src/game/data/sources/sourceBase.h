#pragma once
// Storage sources: where a model's record is saved, loaded and deleted. Every source answers
// through a callback with itself, an error text (or nil) and the result (the record for a load, a
// map with `filename` for a save), never at once but from a one-shot timer, so the caller's code
// after the call runs first.

#include <functional>
#include <memory>
#include <string>

#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"

namespace data::models {
class modelBase;
}

namespace data::sources {

class sourceBase;
using SourcePtr = std::shared_ptr<sourceBase>;
using ModelPtr = std::shared_ptr<data::models::modelBase>;
using SourceCallback =
    std::function<void(const SourcePtr& source, const platform::Value& error, const platform::Value& result)>;

class sourceBase : public qvl1000::qvClassBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.data.sources.sourceBase";

    static std::shared_ptr<sourceBase> create(const platform::Value& options = {}) {
        return make<sourceBase>(options);
    }
    const char* typeName() const override { return "sourceBase"; }

    std::string name = "Source Base";
    bool initd = false;

    void init(const platform::Value& options) override;

    // Here: answers "No method to save implemented." 1 ms later.
    virtual void save(const ModelPtr& model, SourceCallback callback);
    // Here: does nothing and never answers; false.
    virtual bool load(const ModelPtr& model, const platform::Value& args, SourceCallback callback);
    // `delete` of the game (a keyword here). Here: nothing.
    virtual void delete_(const ModelPtr& model, const platform::Value& args);

protected:
    SourcePtr self();
    // Runs the callback from a one-shot timer of 1 ms; the source stays alive until then.
    void answerLater(SourceCallback callback, platform::Value error, platform::Value result);
};

// Registers the source classes under their module paths (idempotent); model descriptors name them.
void registerSources();

}  // namespace data::sources
