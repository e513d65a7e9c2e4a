/*
 * Runs models through the file source against a real folder under /tmp. A save writes a shadow
 * file, the record's name with "tmp" added, and the next load promotes it to the plain name. The
 * work is done during the call itself, but the callback normally comes from a timer, so the tests
 * look at the files first and call step() before they look at the answer. Corrupt files and old
 * formats are also announced through a runtime event, which the fixture collects.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/data/data_fixture.h"
#include "game/data/models/modelBase.h"
#include "game/data/sources/sourceFile.h"
#include "platform/core/files.h"
#include "platform/crypto/crypto.h"
#include "platform/value/json.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1100/qvSessionManager.h"
#include "framework/qvl1100/utils/qvUTable.h"
#include "game/util/require.h"

using namespace platform;
using data::sources::SourcePtr;
using data::sources::sourceFile;
using testdata::kNow;

namespace {

// The modelname is the front of the file name, "egg" + _id + ".pzd", and also goes into the key. A
// different value would look for other files and could not read the present ones.
struct EggModel : data::models::modelBase {
    EggModel() {
        name = "Egg Model";
        modelname = "egg";
        version = 3;
        default_ = tbl({{"name", "Pip"}, {"food", 36000}});
    }
    static std::shared_ptr<EggModel> create(const Value& o = {}) { return make<EggModel>(o); }
};

// Holds what a callback was given. The count tells a missing answer from a repeated one, which the
// last values alone would not show.
struct Answer {
    int count = 0;
    SourcePtr source;
    Value error, result;
};

struct SourceFileTest : testdata::DataFixture {
    std::string root;
    std::vector<Value> specials;

    void SetUp() override {
        DataFixture::SetUp();
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char templ[] = "/tmp/hw-sourcefile-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        root = templ;
        setDataDir(root + "/docs");
        runtime().addEventListener(sourceFile::kSpecialEvent, [this](const Value& e) {
            specials.push_back(e);
            return Value();
        });
        // The hook is static and outlives a test; one left behind would make later saves answer at
        // once.
        sourceFile::isExiting = nullptr;
        std::string why;
        // The old format needs a cipher that a crypto library may lack. Checking here stops the
        // test with the reason instead of an odd read failure later.
        ASSERT_TRUE(qvl1100::qvSessionManager::ciphersReady(&why)) << why;
    }
    void TearDown() override {
        sourceFile::isExiting = nullptr;
        // The folders are set back before the directory goes, so no path still leads into it.
        resetFolders();
        std::filesystem::remove_all(root);
        DataFixture::TearDown();
    }
    std::string doc(const std::string& name) { return pathFor(name, Folder::Documents); }
    // Keeps a reference to the Answer, which therefore has to live until the step() that delivers
    // the callback.
    static data::sources::SourceCallback into(Answer& a) {
        return [&a](const SourcePtr& s, const Value& e, const Value& r) {
            ++a.count;
            a.source = s;
            a.error = e;
            a.result = r;
        };
    }
    std::vector<std::string> docsFiles() {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(root + "/docs")) out.push_back(e.path().filename());
        // A directory is listed in no fixed order, so the names are sorted before they are
        // compared.
        std::sort(out.begin(), out.end());
        return out;
    }
    // An F3 file of version 140 around a record: derived key for the cipher, digest of the key under
    // the plain text.
    static std::string f3v140(const std::string& fileName, const std::string& plain) {
        // The key depends on the file name, so the result has to be stored under exactly the name
        // given here.
        auto keys = util::overeasy(fileName, tbl({{"modelname", "egg"}}));
        std::string cipher;
        EXPECT_TRUE(crypto::encrypt(crypto::Cipher::Rc2_64_Cbc, keys->key, plain, cipher));
        using qvl1100::qvSessionManager;
        // The order is header, three version digits, digest, cipher text. Header and digest go
        // through r2d2, the other two do not.
        return qvSessionManager::r2d2(qvSessionManager::HEADER) + "140" +
               qvSessionManager::r2d2(crypto::hmacMd5Hex(plain, keys->key)) + cipher;
    }
};

}  // namespace

TEST_F(SourceFileTest, SaveThenLoadInAnotherModel) {
    auto egg = EggModel::create(tbl({{"new", true}, {"_id", "Ab3x_"}}));
    auto src = sourceFile::create();
    EXPECT_EQ(src->name, "File Source");
    EXPECT_FALSE(src->nocrypt);
    Answer saved;
    src->save(egg, into(saved));
    EXPECT_EQ(saved.count, 0) << "the answer comes 1 ms later";
    EXPECT_EQ(egg->filename, "eggAb3x_.pzd");
    EXPECT_TRUE(fileExists(doc("eggAb3x_.pzdtmp"))) << "written to the shadow file";
    step();
    ASSERT_EQ(saved.count, 1);
    EXPECT_EQ(saved.source.get(), src.get());
    EXPECT_TRUE(saved.error.isNil());
    EXPECT_EQ(saved.result["filename"].str(), "eggAb3x_.pzd");

    // The stored bytes are the current encrypted format, not the JSON text.
    std::string bytes;
    ASSERT_TRUE(readFile(doc("eggAb3x_.pzdtmp"), bytes));
    // The version digits follow an 18-byte header; the old-format test reads them at the same
    // place.
    EXPECT_EQ(bytes.substr(18, 3), "150");
    EXPECT_EQ(bytes.find("Pip"), std::string::npos);

    auto again = EggModel::create(tbl({{"_id", "Ab3x_"}}));
    Answer loaded;
    // Returns true with the record already in the model; only the callback waits for the timer.
    EXPECT_TRUE(src->load(again, tbl(), into(loaded)));
    EXPECT_EQ(loaded.count, 0);
    step();
    ASSERT_EQ(loaded.count, 1);
    EXPECT_TRUE(loaded.error.isNil());
    EXPECT_EQ(loaded.result, again->data);
    EXPECT_EQ(again->data["name"].str(), "Pip");
    // The two models hold separate tables, so they are compared by content.
    EXPECT_TRUE(qvl1100::qvUTable::compare_table(again->data, egg->data));
    EXPECT_EQ(docsFiles(), std::vector<std::string>{"eggAb3x_.pzd"}) << "the shadow was promoted";
    EXPECT_TRUE(specials.empty());
}

TEST_F(SourceFileTest, SaveGivesARecordWithoutIdOneAndAnswersAtOnceWhileExiting) {
    auto egg = EggModel::create(tbl({{"new", true}}));
    // Takes away any id the new model has, so that save has to make one, both for the record and
    // for the file name.
    egg->data.set("_id", Value());
    sourceFile::isExiting = [] { return true; };
    Answer a;
    sourceFile::create()->save(egg, into(a));
    // There is no step() before this check: a timer might not fire again once the program is
    // exiting.
    EXPECT_EQ(a.count, 1);
    std::string id = egg->data["_id"].str();
    EXPECT_EQ(id.size(), 5u);
    EXPECT_EQ(egg->filename, "egg" + id + ".pzd");
    EXPECT_TRUE(fileExists(doc(egg->filename + "tmp")));
}

TEST_F(SourceFileTest, AFailedWriteIsAnErrorAndLeavesTheModelDirty) {
    auto egg = EggModel::create(tbl({{"new", true}, {"_id", "Zz9_-"}}));
    ASSERT_TRUE(makeDir(doc("eggZz9_-.pzdtmp/blocker")));  // nothing can replace a non-empty folder
    egg->addSource(Value(sourceFile::create()));
    int done = 0;
    // The return value says that the save was started, not that it worked. The dirty flag is
    // cleared at once and set again when the error arrives with step().
    EXPECT_EQ(egg->save(false, [&] { ++done; }), true);
    EXPECT_FALSE(egg->dirty);
    step();
    // The completion callback runs after a failed save too, so it is no proof of success.
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(egg->dirty) << "not saved: the next save tries again";
    EXPECT_TRUE(logged("could not save eggZz9_-.pzd: 1001: Unable to write file: "));
    // The record could still not be written, so destroy has to hold back; going on would lose the
    // only copy.
    egg->destroy();
    step();
    EXPECT_FALSE(egg->destroyed()) << "the unsaved record is kept";
    EXPECT_TRUE(egg->data.isTable());
}

TEST_F(SourceFileTest, LoadFailures) {
    ASSERT_TRUE(makeDir(root + "/docs"));
    struct Case {
        const char* what;
        Value args;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"no id", tbl({{"_id", Value()}}), "Missing ID"},
        {"an id that leaves the folder", tbl({{"_id", "/../../etc/x"}}), "Invalid ID: /../../etc/x"},
        {"no file", tbl({{"_id", "nofile"}}), "1000: Unable to open file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto egg = EggModel::create(tbl({{"_id", "keep1"}}));
        // For "no id" the model's own id has to go as well, because load could otherwise fall back
        // on "keep1".
        if (c.args["_id"].isNil()) egg->data.set("_id", Value());
        Value before = egg->data;
        Answer a;
        // Failure shows at once in the return value, while its reason comes with the callback.
        EXPECT_FALSE(sourceFile::create()->load(egg, c.args, into(a)));
        EXPECT_EQ(a.count, 0);
        step();
        ASSERT_EQ(a.count, 1);
        EXPECT_EQ(a.error.str(), c.error);
        EXPECT_TRUE(a.result.isNil());
        EXPECT_EQ(egg->data, before) << "the model keeps its record";
        // A missing file is not a damaged one: reset stays false and no special event is sent,
        // unlike for a corrupt file.
        EXPECT_FALSE(egg->reset);
    }
    EXPECT_TRUE(specials.empty());
}

TEST_F(SourceFileTest, ACorruptFileIsKeptAsideAndReported) {
    ASSERT_TRUE(makeDir(root + "/docs"));
    ASSERT_TRUE(writeFile(doc("eggBad01.pzd"), "not a session file at all"));
    auto egg = EggModel::create(tbl({{"_id", "Bad01"}}));
    egg->dirty = false;
    Answer a;
    EXPECT_FALSE(sourceFile::create()->load(egg, tbl(), into(a)));
    // The reset flag and the event come during the call, before the answer. The dirty flag changes
    // only when the answer is delivered.
    EXPECT_TRUE(egg->reset);
    ASSERT_EQ(specials.size(), 1u);
    EXPECT_EQ(specials[0]["corruptFile"].str(), "eggBad01.pzd");
    EXPECT_TRUE(logged("Corrupted file detected : eggBad01.pzdSending event"));
    EXPECT_FALSE(egg->dirty);
    step();
    ASSERT_EQ(a.count, 1);
    EXPECT_EQ(a.error.str().rfind("6000: ", 0), 0u) << a.error.str();
    EXPECT_TRUE(egg->dirty);
    // The record is lost but the id stays, so a default saved later goes to the same file name.
    EXPECT_EQ(egg->_id, "Bad01");
    // The player's bytes are still there, out of the way of the default record.
    auto files = docsFiles();
    // Exactly one file means that the damaged one was renamed and not copied, and that no default
    // has been written yet.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind("eggBad01.pzd.damaged-", 0), 0u);
    std::string kept;
    ASSERT_TRUE(readFile(root + "/docs/" + files[0], kept));
    EXPECT_EQ(kept, "not a session file at all");
    // The owner then loads the default record, which the next save writes.
    EXPECT_TRUE(egg->loadFromTable());
    EXPECT_EQ(egg->data["name"].str(), "Pip");
}

TEST_F(SourceFileTest, AnOldFormatIsAnnouncedAndRewritten) {
    ASSERT_TRUE(makeDir(root + "/docs"));
    const std::string plain = jsonEncode(tbl({{"_id", "Old14"}, {"name", "Grandpa"}}));
    for (bool nocreate : {false, true}) {
        SCOPED_TRACE(nocreate);
        specials.clear();
        // The first pass leaves a rewritten shadow. It would be promoted over the old file, and
        // the second pass would then find version 150.
        std::filesystem::remove(doc("eggOld14.pzdtmp"));
        ASSERT_TRUE(writeFile(doc("eggOld14.pzd"), f3v140("eggOld14.pzd", plain)));
        auto egg = EggModel::create(tbl({{"_id", "Old14"}}));
        egg->dirty = false;
        Answer a;
        EXPECT_TRUE(sourceFile::create()->load(egg, tbl({{"nocreate", nocreate}}), into(a)));
        ASSERT_EQ(specials.size(), 1u);
        EXPECT_EQ(specials[0]["detectedFileVersion"].toNumber(), 140);
        EXPECT_EQ(egg->data["name"].str(), "Grandpa");
        // With nocreate the old record is read and announced, but the model stays unmarked and
        // nothing is written.
        EXPECT_EQ(egg->dirty, !nocreate);
        EXPECT_EQ(fileExists(doc("eggOld14.pzdtmp")), !nocreate) << "rewritten in the current format";
        if (!nocreate) {
            std::string bytes;
            ASSERT_TRUE(readFile(doc("eggOld14.pzdtmp"), bytes));
            EXPECT_EQ(bytes.substr(18, 3), "150");
            EXPECT_TRUE(logged("Detected old file version, marking as dirty : eggOld14.pzd"));
        }
        step();
        EXPECT_EQ(a.count, 1);
        EXPECT_TRUE(a.error.isNil());
    }
}

TEST_F(SourceFileTest, DeleteRemovesTheFileAndItsShadow) {
    auto egg = EggModel::create(tbl({{"new", true}, {"_id", "Del01"}}));
    auto src = sourceFile::create();
    // A null callback is accepted; the save itself does not depend on one.
    src->save(egg, nullptr);
    auto reader = EggModel::create(tbl({{"_id", "Del01"}}));
    src->load(reader, tbl(), nullptr);  // promotes the shadow
    src->save(egg, nullptr);            // a newer shadow beside the file
    ASSERT_EQ(docsFiles(), (std::vector<std::string>{"eggDel01.pzd", "eggDel01.pzdtmp"}));
    // Both names have to go. A shadow left behind would be promoted by the next load and bring the
    // record back.
    src->delete_(egg, tbl());
    EXPECT_TRUE(docsFiles().empty());
    EXPECT_TRUE(logged("INFO: File removed! eggDel01.pzd, true,"));
    // Clears the log so that the message checked next can come only from the second delete, which
    // finds no file and merely reports it.
    lines.clear();
    src->delete_(egg, tbl());
    EXPECT_TRUE(logged("INFO: Failed to remove file eggDel01.pzd, false,"));
    // A deleted record does not come back.
    Answer a;
    src->load(EggModel::create(tbl({{"_id", "Del01"}})), tbl(), into(a));
    step();
    EXPECT_EQ(a.error.str(), "1000: Unable to open file.");
}

TEST_F(SourceFileTest, ModelsUseTheFileSourceThroughADescriptor) {
    platform::modules().reset(true);
    // The source is given by its module path instead of as an object; the model finds the class
    // through that name.
    auto egg = EggModel::create(
        tbl({{"new", true}, {"_id", "Dsc01"}, {"sources", arr({tbl({{"source", sourceFile::kModulePath}})})}}));
    int done = 0;
    EXPECT_EQ(egg->save(false, [&] { ++done; }), true);
    step();
    EXPECT_EQ(done, 1);
    // After a save that worked, the flag stays clear once the answer is in.
    EXPECT_FALSE(egg->dirty);
    EXPECT_EQ(egg->filename, "eggDsc01.pzd");
    EXPECT_TRUE(fileExists(doc("eggDsc01.pzdtmp")));
    egg->delete_();
    // Only a shadow existed, as nothing had loaded the record yet, and deleting through the model
    // removes it too.
    EXPECT_FALSE(fileExists(doc("eggDsc01.pzdtmp")));
    // The short path the cloud save uses names the same class.
    auto other = EggModel::create(tbl({{"new", true}, {"_id", "Dsc02"}}));
    other->addSource(tbl({{"source", "data.sources.sourceFile"}}));
    other->save();
    EXPECT_TRUE(fileExists(doc("eggDsc02.pzdtmp")));
}
