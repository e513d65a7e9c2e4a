/*
 * Checks how the writer stores a record through a shadow, a second file whose name is the record's
 * name plus "tmp". writefile puts the JSON text in the shadow and leaves the file itself alone;
 * the next readfile prefers a valid shadow and makes it the file, or sets a damaged one aside and
 * falls back to the file. Results are reported through `err` and `errc`, and through `terr` and
 * `terrc` for the shadow. Some tests use real files in a temporary folder, others an in-memory
 * file system that can fail at a chosen step.
 */
#include <gtest/gtest.h>

#include "fixtures.h"
#include "memfs.h"
#include "platform/value/json.h"
#include "framework/qvl1100/qvFileWriter.h"

using namespace platform;
using qvl1100::qvFileWriter;
using storagetest::DocsFixture;

namespace {

struct FileWriterTest : DocsFixture {
    std::shared_ptr<qvFileWriter> w = qvFileWriter::create();
    // Sets `data` as well as passing the record, so both hold the same value for the write.
    bool write(const Value& record, const std::string& name = "rec.dat") {
        w->data = record;
        return w->writefile(record, name, Folder::Documents);
    }
};

// What a file holds before the read: None means there is no file, Empty one of zero bytes, Bad a
// JSON text that breaks off.
enum class Content { None, Empty, Bad, Good };

struct ReadCase {
    const char* what;
    Content shadow, file;
    const char* record;  // "S" (the shadow's), "F" (the file's) or nullptr
    // `errc` is the outcome of the read as a whole. `terrc` tells of a damaged shadow when the
    // file could stand in for it: beside a good file the pair is 0 and 6000, with no file it is
    // 1000 and 0.
    int errc, terrc;
};

// 1000 means there was no file to open, 6000 that it was there but held no record. A good shadow
// wins in all three of its rows, whatever state the file is in.
const ReadCase kReadCases[] = {
    {"newer shadow over a good file", Content::Good, Content::Good, "S", 0, 0},
    {"shadow alone", Content::Good, Content::None, "S", 0, 0},
    {"shadow over a damaged file", Content::Good, Content::Bad, "S", 0, 0},
    {"file alone", Content::None, Content::Good, "F", 0, 0},
    {"nothing at all", Content::None, Content::None, nullptr, 1000, 0},
    {"empty file", Content::None, Content::Empty, nullptr, 6000, 0},
    {"file that is no record", Content::None, Content::Bad, nullptr, 6000, 0},
    {"empty shadow beside a good file", Content::Empty, Content::Good, "F", 0, 6000},
    {"damaged shadow beside a good file", Content::Bad, Content::Good, "F", 0, 6000},
    {"damaged shadow and no file", Content::Bad, Content::None, nullptr, 1000, 0},
    {"damaged shadow and an empty file", Content::Bad, Content::Empty, nullptr, 6000, 0},
};

TEST_F(FileWriterTest, ReadPrefersAValidShadowAndFallsBackToTheFile) {
    auto bytes = [](Content c, const char* good) -> std::string {
        switch (c) {
            case Content::Empty: return "";
            case Content::Bad: return "{\"cut off\": ";
            case Content::Good: return good;
            default: return "";
        }
    };
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.what);
        // Each row starts with an empty folder, as a row before it may have left a promoted file
        // or a set-aside shadow that would spoil the counts. The writer is shared by the rows, so
        // readfile must also reset its error codes.
        std::filesystem::remove_all(docs);
        std::filesystem::create_directories(docs);
        const std::string s = "{\"from\":\"shadow\"}", f = "{\"from\":\"file\"}";
        if (c.shadow != Content::None) put("rec.dattmp", bytes(c.shadow, s.c_str()));
        if (c.file != Content::None) put("rec.dat", bytes(c.file, f.c_str()));

        Value r = w->readfile("rec.dat", Folder::Documents);
        if (c.record) {
            ASSERT_TRUE(r.isTable());
            // Turned into a std::string so that the text is compared and not the two pointers.
            EXPECT_EQ(r["from"].str(), std::string(c.record) == "S" ? "shadow" : "file");
        } else {
            EXPECT_TRUE(r.isNil());
        }
        EXPECT_EQ(w->errc, c.errc) << w->err;
        EXPECT_EQ(w->terrc, c.terrc) << w->terr;
        // The shadow never stays: promoted, or set aside when damaged.
        EXPECT_FALSE(exists("rec.dattmp"));
        bool damagedShadow = c.shadow == Content::Empty || c.shadow == Content::Bad;
        EXPECT_EQ(named("rec.dattmp.damaged-").size(), damagedShadow ? 1u : 0u);
        if (c.shadow == Content::Good) {
            EXPECT_EQ(get("rec.dat"), s);
        }
    }
}

TEST_F(FileWriterTest, ErrorTexts) {
    w->readfile("rec.dat", Folder::Documents);
    EXPECT_EQ(w->err, "Unable to open file.");
    put("rec.dat", "");
    w->readfile("rec.dat", Folder::Documents);
    EXPECT_EQ(w->err, "Unable to read file - file corruption.");
}

// The second write replaces the shadow of the first, and the read then renames or copies it into
// place: afterwards the file has the exact bytes of the second record and no ".new" file is left
// from the writing.
TEST_F(FileWriterTest, TwoWritesThenAReadGiveTheSecondRecord) {
    ASSERT_TRUE(write(tbl({{"n", 1}})));
    ASSERT_TRUE(write(tbl({{"n", 2}})));
    EXPECT_FALSE(exists("rec.dat"));  // the file itself is never written
    Value r = w->readfile("rec.dat", Folder::Documents);
    EXPECT_EQ(r["n"].toNumber(), 2);
    EXPECT_FALSE(exists("rec.dattmp"));
    EXPECT_EQ(get("rec.dat"), jsonEncode(tbl({{"n", 2}})));
    EXPECT_EQ(named("rec.dattmp.new").size(), 0u);
}

TEST_F(FileWriterTest, AReadWithoutShadowLeavesTheFileAlone) {
    put("rec.dat", "{\"a\":1}");
    EXPECT_EQ(w->readfile("rec.dat", Folder::Documents)["a"].toNumber(), 1);
    EXPECT_EQ(get("rec.dat"), "{\"a\":1}");
    EXPECT_TRUE(w->terr.empty());
}

TEST_F(FileWriterTest, AnErrorLeftFromAnEarlierCallDoesNotRejectAGoodShadow) {
    put("rec.dat", "{\"n\":1}");
    put("rec.dattmp", "{\"n\":2}");
    // An error is planted by hand, as a failed write would leave it. If readfile judged the shadow
    // by `errc` without clearing it, the good shadow would be thrown out and n would be 1.
    w->err = "Unable to write file: No space left on device";
    w->errc = 1001;
    EXPECT_EQ(w->readfile("rec.dat", Folder::Documents)["n"].toNumber(), 2);
    EXPECT_EQ(get("rec.dat"), "{\"n\":2}");
}

TEST_F(FileWriterTest, PrewriteOptionAndEmptyText) {
    // An empty text from `prewrite` means there is nothing to store: writefile reports success and
    // creates no shadow.
    Value opts = tbl({{"prewrite", fn([](const Args&) { return Value(""); })}});
    w->data = tbl({{"a", 1}});
    EXPECT_TRUE(w->writefile(w->data, "rec.dat", Folder::Documents, opts));
    EXPECT_FALSE(exists("rec.dattmp"));

    // `prewrite` gets the record as its first argument, and its text is stored as it stands.
    opts = tbl({{"prewrite", fn([](const Args& a) { return Value("{\"own\":" + jsonEncode(a[0]) + "}"); })}});
    EXPECT_TRUE(w->writefile(w->data, "rec.dat", Folder::Documents, opts));
    EXPECT_EQ(get("rec.dattmp"), "{\"own\":{\"a\":1}}");

    // A prewrite that gives nothing hands over to the writer's own.
    opts = tbl({{"prewrite", fn([](const Args&) { return Value(); })}});
    EXPECT_TRUE(w->writefile(w->data, "rec.dat", Folder::Documents, opts));
    EXPECT_EQ(get("rec.dattmp"), "{\"a\":1}");
}

TEST_F(FileWriterTest, AFailedWriteIsReportedAndLeavesTheOldShadow) {
    auto fs = std::make_shared<testfs::MemFs>();
    w->setFileOps(fs);
    const std::string shadow = path("rec.dattmp");
    fs->put(shadow, "{\"n\":1}");
    // The file operations of one write, in order. Setting `failAt` to k makes the k-th of them
    // fail, counted from 0, so k = 4 is the rename.
    const char* steps[] = {"open", "write", "fsync", "close", "rename", "fsyncdir"};
    for (long k = 0; k < 6; ++k) {
        SCOPED_TRACE(steps[k]);
        fs->clearFaults();
        fs->failAt = k;
        // Cleared before each step, so that the error checked belongs to this write and not to the
        // one before.
        w->err.clear();
        w->errc = 0;
        EXPECT_FALSE(write(tbl({{"n", 2}})));
        EXPECT_EQ(w->errc, 1001);
        EXPECT_EQ(w->err, "Unable to write file: No space left on device");
        // Before the rename the shadow is the old one; a failed folder flush comes after it.
        EXPECT_EQ(fs->content(shadow), k < 5 ? "{\"n\":1}" : "{\"n\":2}");
        // The new text goes to a ".new" file first, and that file must not be left behind
        // whichever step failed.
        EXPECT_FALSE(fs->has(shadow + ".new"));
        fs->put(shadow, "{\"n\":1}");
    }
}

TEST_F(FileWriterTest, PartialWritesAreCompleted) {
    auto fs = std::make_shared<testfs::MemFs>();
    w->setFileOps(fs);
    // Write calls now take no more than three bytes, so the writer has to go on from where the
    // last call stopped until the whole text is stored.
    fs->maxWrite = 3;
    Value big = Table::make();
    for (int i = 1; i <= 200; ++i) big.set(i, "item" + std::to_string(i));
    ASSERT_TRUE(write(tbl({{"list", big}})));
    EXPECT_EQ(fs->content(path("rec.dattmp")), jsonEncode(tbl({{"list", big}})));
}

// A name that leads out of the folder fails with the ordinary codes, 1001 for the write and 1000
// for the read. The last check looks for the shadow's name, because that is the file a write would
// have created.
TEST_F(FileWriterTest, ANameOutsideTheFolderIsRefused) {
    w->data = tbl({{"a", 1}});
    EXPECT_FALSE(w->writefile(w->data, "../escape.dat", Folder::Documents));
    EXPECT_EQ(w->errc, 1001);
    EXPECT_TRUE(w->readfile("../escape.dat", Folder::Documents).isNil());
    EXPECT_EQ(w->errc, 1000);
    EXPECT_FALSE(std::filesystem::exists(root + "/escape.dattmp"));
}

}  // namespace
