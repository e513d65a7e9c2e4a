#pragma once
// qvFileWriter: writes one record to one file as JSON text (which a subclass may encrypt) and reads it
// back. Every write goes to the shadow file, the file's name with "tmp" appended; the next read
// promotes a valid shadow over the file by rename and falls back to the file itself when the shadow
// is missing or damaged.
//
// A write never leaves a half-written shadow: the text goes to a temporary file that is flushed to
// disk and then renamed over the shadow, so a crash at any moment leaves the old record or the new
// one readable. A shadow that cannot be read is set aside ("<shadow>.damaged-<time>"), not deleted.
//
// Failures never raise: they stay on the writer in err / errc (and terr / terrc for a rejected
// shadow), and a failed write answers false.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/files.h"
#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"
#include "framework/qvl1100/qvFileOps.h"

namespace qvl1100 {

class qvFileWriter : public qvl1000::qvClassBase {
public:
    // The file cannot be opened for reading (missing, unreadable).
    static constexpr int ERR_OPEN = 1000;
    // The shadow file cannot be written; the text is followed by the system's reason.
    static constexpr int ERR_WRITE = 1001;
    // The file is empty or cannot be decoded.
    static constexpr int ERR_CORRUPT = 6000;
    // The cipher cannot run on this machine (OpenSSL's legacy provider missing): nothing was judged
    // and no file was touched. Never a sign of a damaged file.
    static constexpr int ERR_CIPHER = 7000;
    // The writer was used against its rules (a key set missing or given where none belongs).
    static constexpr int ERR_USAGE = 7001;

    static constexpr const char* TEXT_OPEN = "Unable to open file.";
    static constexpr const char* TEXT_WRITE = "Unable to write file: ";
    static constexpr const char* TEXT_CORRUPT = "Unable to read file - file corruption.";

    const char* typeName() const override { return "qvFileWriter"; }

    static std::shared_ptr<qvFileWriter> create(const platform::Value& options = {}) {
        return make<qvFileWriter>(options);
    }

    // initd, and `default` from the option of that name.
    void init(const platform::Value& options) override;

    // The record, or nil.
    platform::Value readfile(const std::string& name, platform::Folder folder);
    // True when written (or when there was nothing to write). options.prewrite (a function of the
    // record giving text) replaces the writer's own prewrite when it gives a value.
    bool writefile(const platform::Value& record, const std::string& name, platform::Folder folder,
                   const platform::Value& options = {});

    // Steps a subclass may replace.
    virtual std::optional<std::string> decrypt(const std::string& text, bool silent);
    // The record when the text is a JSON map, else nil.
    virtual platform::Value postread(const std::string& text);
    // The JSON text of `data` (empty when there is no record).
    virtual std::string prewrite(const platform::Value& record);
    // The text to store; none when it cannot be made (err says why).
    virtual std::optional<std::string> encrypt(const std::string& text);

    // The whole content, or none (err / errc set, except when the folder gives no path).
    std::optional<std::string> readfromdisk(const std::string& name, platform::Folder folder);
    // Writes the text to the file in one durable step; false with err / errc on failure.
    bool writetodisk(const std::string& text, const std::string& name, platform::Folder folder);

    // Moves a file out of the way under "<name>.damaged-<time>" so nothing overwrites it.
    bool keepAside(const std::string& name, platform::Folder folder);

    void setFileOps(std::shared_ptr<qvFileOps> ops) { ops_ = ops ? std::move(ops) : qvFileOps::current(); }
    qvFileOps& fileOps() { return *ops_; }

    bool initd = false;
    platform::Value default_;
    platform::Value data;
    std::string err;
    int errc = 0;
    std::string terr;
    int terrc = 0;
    // Set with ERR_OPEN when the file (or its shadow) is there but could not be read (permissions,
    // a folder in its place, an I/O error): the path and the system's reason. Such a file is not
    // damaged and is left as it is; it is never replaced by a default. Empty otherwise.
    std::string unreadablePath;
    std::string unreadableReason;
    bool unreadable() const { return errc == ERR_OPEN && !unreadablePath.empty(); }

protected:
    void setError(int code, std::string text);
    void teardown() override {}
    const std::shared_ptr<qvFileOps>& fileOpsPtr() const { return ops_; }

private:
    std::shared_ptr<qvFileOps> ops_ = qvFileOps::current();
};

}  // namespace qvl1100
