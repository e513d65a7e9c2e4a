/*
 * Gives sources their fallback behaviour and their delayed answer, and names the source classes to
 * the class registry. save answers with a fixed error through answerLater, whose timer closure
 * holds a shared pointer to the source until the callback has run; load and delete_ do nothing.
 */
#include "game/data/sources/sourceBase.h"

#include "platform/core/engine.h"

namespace data::sources {

using platform::Value;

void sourceBase::init(const Value& options) {
    qvClassBase::init(options);
    initd = true;
}

SourcePtr sourceBase::self() { return std::static_pointer_cast<sourceBase>(shared_from_this()); }

void sourceBase::answerLater(SourceCallback callback, Value error, Value result) {
    // Without a callback no timer is started, so callers may pass nullptr.
    if (!callback) return;
    SourcePtr me = self();
    platform::engine().timers.performWithDelay(
        1, [me, callback = std::move(callback), error = std::move(error), result = std::move(result)](const Value&) {
            callback(me, error, result);
        });
}

void sourceBase::save(const ModelPtr&, SourceCallback callback) {
    answerLater(std::move(callback), Value("No method to save implemented."), Value());
}

bool sourceBase::load(const ModelPtr&, const Value&, SourceCallback) { return false; }

void sourceBase::delete_(const ModelPtr&, const Value&) {}

}  // namespace data::sources

#include "game/data/sources/sourceFile.h"
#include "framework/qvl1000/ClassRegistry.h"

namespace data::sources {

void registerSources() {
    auto& r = qvl1000::classes();
    // Both names lead to the same class: the full module path and the short one.
    r.add<sourceBase>(sourceBase::kModulePath);
    r.add<sourceBase>("data.sources.sourceBase");
    r.add<sourceFile>(sourceFile::kModulePath);
    r.add<sourceFile>("data.sources.sourceFile");
}

}  // namespace data::sources
