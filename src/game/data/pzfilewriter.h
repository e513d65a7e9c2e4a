#pragma once
// pzfilewriter (module "data.pzfilewriter"): the session manager on a file named by the caller, in
// the documents folder. The file source keeps one model per file with it, and the cloud save writes
// plain copies (nocrypt) and restores them encrypted.

#include <memory>

#include "framework/qvl1100/qvSessionManager.h"

class pzfilewriter : public qvl1100::qvSessionManager {
public:
    static constexpr const char* TEXT_NO_FILENAME = "pzsessionfw: no filename provided!";

    const char* typeName() const override { return "pzfilewriter"; }

    // Options: filename (required), default, and those of qvSessionManager.
    static std::shared_ptr<pzfilewriter> create(const platform::Value& options = {}) {
        return make<pzfilewriter>(options);
    }

    // Without a filename nothing is read and err says so.
    void init(const platform::Value& options) override;

protected:
    platform::Value classDefault() const override;
};
