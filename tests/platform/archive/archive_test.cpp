/*
 * Tests listing, extracting and compressing zip archives, both from files and from memory. Most
 * inputs are built on the spot with libzip, which stores unclean names and odd file modes as
 * given; others come from the zip command or the fuzzer's seeds. Each test works in its own
 * temporary folder and compares the result's file list and error text with what is really on disk.
 * Two kinds of failure are kept apart: a forbidden name stops extraction before anything is
 * written, while damaged data is found only on reading and leaves the earlier files in place.
 */
#include <gtest/gtest.h>

#include "support/temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/archive/archive.h"

using namespace platform::archive;
namespace fs = std::filesystem;

namespace {

struct TempDir : hwtest::TempDir {
    TempDir() : hwtest::TempDir("archive") {}
};
using hwtest::readFile;
using hwtest::writeFile;

// Files are made with mode 0644, less the process's umask.
unsigned plainMode() {
    // The umask can only be read by setting it, so it is set to 0 and put back at once. It belongs
    // to the whole process, so no other thread should be making files in between.
    mode_t m = ::umask(0);
    ::umask(m);
    // With a umask of 022 this gives 0644, with 077 it gives 0600.
    return 0644u & ~unsigned(m);
}

// A repeatable pattern of 7, 38, 69 and so on. As 31 is odd, any 256 bytes in a row hold every
// byte value once, zero included, so code that stops at a zero byte or converts line ends is
// caught.
std::string binaryText(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 31 + 7) & 255);
    return s;
}

// Everything below the folder, as sorted relative paths ("d/" for folders).
std::vector<std::string> tree(const fs::path& root) {
    std::vector<std::string> out;
    std::error_code ec;
    // A missing folder gives the same empty list as an empty one, so a test for "nothing written"
    // need not know whether the folder was made.
    if (!fs::exists(root, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it) {
        std::string rel = fs::relative(it->path(), root).string();
        // is_directory follows links, so the second check is what lists a link to a folder as a
        // plain name without the slash.
        out.push_back(it->is_directory() && !it->is_symlink() ? rel + "/" : rel);
    }
    // The order in which a directory is walked is unspecified; sorting makes the lists comparable.
    std::sort(out.begin(), out.end());
    return out;
}

// An entry for a zip made with libzip itself; mode, when set, is stored as Unix attributes.
struct EntryDef {
    std::string name;
    std::string data;
    // The full Unix mode with its file type bits, such as S_IFLNK | 0777; 0 leaves libzip's
    // default attributes.
    unsigned mode = 0;
    bool directory = false;
};

// Writes a zip with exactly these entries, names taken verbatim (libzip does not clean them).
void makeZip(const std::string& path, const std::vector<EntryDef>& defs) {
    // A failed ASSERT leaves only this function, not the test that called it, which then goes on
    // with whatever file there is.
    int code = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(za, nullptr);
    for (const EntryDef& s : defs) {
        zip_int64_t i;
        if (s.directory) {
            i = zip_dir_add(za, s.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // The buffer is not copied, and libzip reads it only in zip_close, so defs must stay
            // unchanged until then.
            zip_source_t* src = zip_source_buffer(za, s.data.data(), s.data.size(), 0);
            ASSERT_NE(src, nullptr);
            i = zip_file_add(za, s.name.c_str(), src, ZIP_FL_ENC_UTF_8);
            // A successful add hands the source over to the archive; after a failed one it still
            // belongs to the caller.
            if (i < 0) zip_source_free(src);
        }
        ASSERT_GE(i, 0) << s.name << ": " << zip_strerror(za);
        if (s.mode) {
            // Zip keeps the Unix mode in the upper 16 bits of the external attributes: S_IFLNK |
            // 0777 is 0xA1FF and is stored as 0xA1FF0000.
            ASSERT_EQ(zip_file_set_external_attributes(za, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, zip_uint32_t(s.mode) << 16), 0);
        }
    }
    ASSERT_EQ(zip_close(za), 0) << zip_strerror(za);
}

// The folder dir has an entry of its own but dir/sub has none, so extraction must create that one
// from the file's name alone.
const std::vector<EntryDef> kSample = {
    {"a.txt", "hello"},
    {"dir/", "", 0, true},
    {"dir/b.bin", binaryText(1000)},
    {"dir/sub/c.json", R"({"x":1})"},
};

TEST(Archive, ListsEntriesWithSizesAndFolders) {
    TempDir t;
    makeZip(t.file("s.zip"), kSample);
    ArchiveResult r = list(t.file("s.zip"));
    ASSERT_FALSE(r.isError) << r.error;
    ASSERT_EQ(r.entries.size(), 4u);
    EXPECT_EQ(r.files, (std::vector<std::string>{"a.txt", "dir/", "dir/b.bin", "dir/sub/c.json"}));
    EXPECT_EQ(r.entries[0].size, 5u);
    EXPECT_FALSE(r.entries[0].isDirectory);
    EXPECT_TRUE(r.entries[1].isDirectory);
    EXPECT_EQ(r.entries[2].size, 1000u);

    ArchiveResult fromMemory = listData(readFile(t.file("s.zip")));
    ASSERT_FALSE(fromMemory.isError) << fromMemory.error;
    EXPECT_EQ(fromMemory.files, r.files);
}

TEST(Archive, ExtractsIntoANewFolderKeepingSubFolders) {
    TempDir t;
    makeZip(t.file("s.zip"), kSample);
    std::string dest = t.file("out/deeper");  // made on demand
    ArchiveResult r = extract(t.file("s.zip"), dest);
    ASSERT_FALSE(r.isError) << r.error;
    // Unlike a listing, the result of an extraction names only the files, not the folder entry
    // "dir/".
    EXPECT_EQ(r.files, (std::vector<std::string>{"a.txt", "dir/b.bin", "dir/sub/c.json"}));
    EXPECT_EQ(tree(dest), (std::vector<std::string>{"a.txt", "dir/", "dir/b.bin", "dir/sub/", "dir/sub/c.json"}));
    EXPECT_EQ(readFile(dest + "/a.txt"), "hello");
    EXPECT_EQ(readFile(dest + "/dir/b.bin"), binaryText(1000));
    struct stat st{};
    ASSERT_EQ(::stat((dest + "/a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, plainMode());

    // Extracting again over the files replaces them; extraction from memory gives the same.
    writeFile(dest + "/a.txt", "changed");
    ArchiveResult again = extractData(readFile(t.file("s.zip")), dest);
    ASSERT_FALSE(again.isError) << again.error;
    EXPECT_EQ(readFile(dest + "/a.txt"), "hello");
}

TEST(Archive, ExtractsArchivesOfTheZipCommand) {
    if (std::system("zip -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "no zip command";
    TempDir t;
    fs::create_directories(t.path / "src/art");
    writeFile(t.file("src/art/egg.png"), binaryText(5000));
    writeFile(t.file("src/readme.txt"), std::string(20000, 'z'));  // compresses well
    // Changing into src first makes the stored names relative to it, such as art/egg.png.
    std::string cmd = "cd " + t.file("src") + " && zip -qr " + t.file("cli.zip") + " art readme.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ArchiveResult r = extract(t.file("cli.zip"), t.file("out"));
    ASSERT_FALSE(r.isError) << r.error;
    EXPECT_EQ(readFile(t.file("out/art/egg.png")), binaryText(5000));
    EXPECT_EQ(readFile(t.file("out/readme.txt")), std::string(20000, 'z'));
}

// An archive with any entry that could land outside the folder writes nothing at all, even for its
// harmless entries.
TEST(Archive, RefusesEntriesThatLeaveTheFolder) {
    struct Case {
        const char* what;
        EntryDef bad;
    };
    // Each entry breaks one rule. Backslashes and drive letters count too, though on Unix they are
    // ordinary characters in a file name, and a link is refused by its mode even where its name is
    // harmless.
    const Case cases[] = {
        {"parent", {"../x", "evil"}},
        {"absolute", {"/abs", "evil"}},
        {"absolute into tmp", {"/tmp/hw-archive-escape", "evil"}},
        {"climbs after a folder", {"a/../../x", "evil"}},
        {"climbs in the middle", {"a/b/../../../x", "evil"}},
        {"backslash parent", {"..\\x", "evil"}},
        {"backslash absolute", {"\\abs", "evil"}},
        {"drive letter", {"C:/x", "evil"}},
        {"only a dot", {".", "evil"}},
        {"parent folder entry", {"../d/", "", 0, true}},
        {"symlink", {"link", "/etc/passwd", S_IFLNK | 0777}},
        {"symlink in folder", {"dir/link", "../../outside", S_IFLNK | 0777}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir t;
        std::string dest = t.file("work/dest");
        // The bad entry sits between two good ones. If names were checked one by one during
        // writing, good.txt would already be on disk when the bad one turned up.
        makeZip(t.file("bad.zip"), {{"good.txt", "fine"}, c.bad, {"later.txt", "fine"}});
        ArchiveResult r = extract(t.file("bad.zip"), dest);
        EXPECT_TRUE(r.isError);
        EXPECT_NE(r.error.find(c.bad.name), std::string::npos) << r.error;
        EXPECT_TRUE(r.files.empty());
        EXPECT_EQ(tree(t.path), (std::vector<std::string>{"bad.zip"}));  // not even the folder
        EXPECT_FALSE(fs::exists("/tmp/hw-archive-escape"));
    }
}

// Links already in the target folder cannot redirect what is written.
TEST(Archive, DoesNotFollowLinksInTheTargetFolder) {
    TempDir t;
    fs::create_directories(t.path / "dest");
    fs::create_directories(t.path / "outside");
    writeFile(t.file("outside/victim.txt"), "original");
    // There are two kinds of link: sub stands for a folder on the way to a file, and file.txt has
    // the very name to be written. The first makes extraction fail, the second is replaced by a
    // new file.
    fs::create_directory_symlink(t.path / "outside", t.path / "dest/sub");
    fs::create_symlink(t.path / "outside/victim.txt", t.path / "dest/file.txt");

    makeZip(t.file("into-link-folder.zip"), {{"sub/victim.txt", "evil"}});
    ArchiveResult r = extract(t.file("into-link-folder.zip"), t.file("dest"));
    EXPECT_TRUE(r.isError);
    EXPECT_NE(r.error.find("sub"), std::string::npos) << r.error;

    makeZip(t.file("over-link-file.zip"), {{"file.txt", "new"}});
    r = extract(t.file("over-link-file.zip"), t.file("dest"));
    ASSERT_FALSE(r.isError) << r.error;
    EXPECT_FALSE(fs::is_symlink(t.path / "dest/file.txt"));  // the link itself was replaced
    EXPECT_EQ(readFile(t.file("dest/file.txt")), "new");

    // Checked after both extractions, since either could have written through its link.
    EXPECT_EQ(readFile(t.file("outside/victim.txt")), "original");
    EXPECT_EQ(tree(t.path / "outside"), (std::vector<std::string>{"victim.txt"}));
}

// Entries marked as pipes or devices (`zip -` marks its input so) become plain files, never nodes.
TEST(Archive, SpecialFileEntriesBecomePlainFiles) {
    TempDir t;
    makeZip(t.file("s.zip"), {{"pipe", "piped data", S_IFIFO | 0644}, {"dev", "", S_IFCHR | 0666},
                              {"exe", "#!/bin/sh", S_IFREG | 04755}});
    ArchiveResult r = extract(t.file("s.zip"), t.file("out"));
    ASSERT_FALSE(r.isError) << r.error;
    for (const char* name : {"pipe", "dev", "exe"}) {
        struct stat st{};
        // lstat does not follow links, so a link in place of the file would show up here.
        ASSERT_EQ(::lstat(t.file(std::string("out/") + name).c_str(), &st), 0) << name;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
        EXPECT_EQ(st.st_mode & 07777, plainMode()) << name;  // no set-id or execute bits from outside
    }
    EXPECT_EQ(readFile(t.file("out/pipe")), "piped data");
}

TEST(Archive, SafeEntryNames) {
    // Only a whole ".." part climbs, so "..a" and "a.." are ordinary names. A colon matters only
    // after a single leading letter, which is why "ab:c" passes.
    for (const char* ok : {"a", "a/b", "dir/", "./a", "a//b", "a/./b", "..a", "a..", "a/..b/c", "ab:c"})
        EXPECT_TRUE(isSafeEntryName(ok)) << ok;
    // Names that come down to the folder itself, such as "./" or "a/..", are refused as well, and
    // a leading "./" or ".\" does not hide a drive letter.
    for (const char* bad : {"", "/", "/a", "..", "../", "a/..", "a/../..", "./..", "\\a", "a\\..\\..\\b", "c:x", "C:\\x", "./C:/x", ".\\m:/x", "./"})
        EXPECT_FALSE(isSafeEntryName(bad)) << bad;
}

// Damaged or foreign input is an error for both reading paths, never a crash or a partial file.
TEST(Archive, TruncatedOrNonZipInputIsAnError) {
    TempDir t;
    makeZip(t.file("good.zip"), kSample);
    const std::string good = readFile(t.file("good.zip"));
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The pieces are cut from one good archive. It has no comment, so its last 22 bytes are
    // exactly the end record, and the final case has an index pointer with nothing behind it.
    const Case cases[] = {
        {"empty", ""},
        {"signature only", good.substr(0, 4)},
        {"first header", good.substr(0, 30)},
        {"half", good.substr(0, good.size() / 2)},
        {"end record cut", good.substr(0, good.size() - 10)},
        {"last byte missing", good.substr(0, good.size() - 1)},
        {"text", "this is not a zip archive, just some words\n"},
        {"end record alone", good.substr(good.size() - 22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(t.file("in.zip"), c.bytes);
        for (const ArchiveResult& r : {list(t.file("in.zip")), listData(c.bytes)}) {
            EXPECT_TRUE(r.isError);
            EXPECT_FALSE(r.error.empty());
        }
        // Each case gets its own target because the temporary folder is shared by the whole loop;
        // files left by one case would otherwise be blamed on the next.
        std::string dest = t.file(std::string("out-") + c.what);
        for (const ArchiveResult& r : {extract(t.file("in.zip"), dest), extractData(c.bytes, dest)}) {
            EXPECT_TRUE(r.isError);
            EXPECT_FALSE(r.error.empty());
        }
        EXPECT_TRUE(tree(dest).empty());
    }
    ArchiveResult missing = list(t.file("missing.zip"));
    EXPECT_TRUE(missing.isError);
    EXPECT_NE(missing.error.find("missing.zip"), std::string::npos);
    EXPECT_TRUE(extract(t.file("missing.zip"), t.file("out")).isError);
    EXPECT_TRUE(list(t.path.string()).isError);  // a folder
}

TEST(Archive, DamagedEntryDataFailsWithoutAPartialFile) {
    TempDir t;
    // Stored uncompressed so that the damage sits in plain view: the CRC check must catch it.
    {
        int code = 0;
        zip_t* za = zip_open(t.file("s.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        ASSERT_NE(za, nullptr);
        // libzip keeps pointers to these strings until zip_close; being static, they outlast the
        // loop that adds them.
        static const std::string first = "first file", second(4000, 'q');
        for (auto [name, data] : {std::pair{"first.txt", &first}, std::pair{"second.txt", &second}}) {
            zip_int64_t i = zip_file_add(za, name, zip_source_buffer(za, data->data(), data->size(), 0), 0);
            ASSERT_GE(i, 0);
            zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_STORE, 0);
        }
        ASSERT_EQ(zip_close(za), 0);
    }
    std::string bytes = readFile(t.file("s.zip"));
    // A run of 100 q's occurs only in the second file's data, so the byte 50 further on is surely
    // content and not a header. The length stays the same, which leaves the checksum as the only
    // sign of damage.
    size_t at = bytes.find(std::string(100, 'q'));
    ASSERT_NE(at, std::string::npos);
    bytes[at + 50] = 'X';
    ArchiveResult r = extractData(bytes, t.file("out"));
    EXPECT_TRUE(r.isError);
    EXPECT_NE(r.error.find("second.txt"), std::string::npos) << r.error;
    EXPECT_EQ(r.files, (std::vector<std::string>{"first.txt"}));  // written before the damage
    // second.txt must be missing altogether, not cut short or holding the bad byte.
    EXPECT_EQ(tree(t.path / "out"), (std::vector<std::string>{"first.txt"}));
}

TEST(Archive, CompressesFilesUnderTheirBaseNames) {
    TempDir t;
    fs::create_directories(t.path / "saves/one");
    fs::create_directories(t.path / "saves/two");
    writeFile(t.file("saves/one/session.dattmp"), R"({"v":1})");
    writeFile(t.file("saves/two/egg_1.dattmp"), binaryText(3000));
    writeFile(t.file("user.dattmp"), "");
    // A stale file at the archive's place is replaced.
    writeFile(t.file("save.zip"), "old junk");
    // The files come from different folders and one of them is empty. The archive keeps the order
    // given here and drops the folders, so saves/one/session.dattmp is stored as session.dattmp.
    std::vector<std::string> files = {t.file("saves/one/session.dattmp"), t.file("saves/two/egg_1.dattmp"),
                                      t.file("user.dattmp")};
    ArchiveResult r = compress(t.file("save.zip"), files);
    ASSERT_FALSE(r.isError) << r.error;
    EXPECT_EQ(r.files, (std::vector<std::string>{"session.dattmp", "egg_1.dattmp", "user.dattmp"}));

    ArchiveResult listed = list(t.file("save.zip"));
    ASSERT_FALSE(listed.isError) << listed.error;
    EXPECT_EQ(listed.files, r.files);
    ArchiveResult out = extract(t.file("save.zip"), t.file("restored"));
    ASSERT_FALSE(out.isError) << out.error;
    EXPECT_EQ(readFile(t.file("restored/egg_1.dattmp")), binaryText(3000));
    EXPECT_EQ(readFile(t.file("restored/session.dattmp")), R"({"v":1})");

    // A second opinion from another tool, taken only where unzip is installed; the checks above do
    // not depend on it.
    if (std::system("unzip -v >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("unzip -tq " + t.file("save.zip") + " >/dev/null").c_str()), 0);
    }
}

TEST(Archive, CompressErrorsWriteNoArchive) {
    TempDir t;
    fs::create_directories(t.path / "a");
    fs::create_directories(t.path / "b");
    writeFile(t.file("a/x.txt"), "1");
    writeFile(t.file("b/x.txt"), "2");
    writeFile(t.file("y.txt"), "3");
    struct Case {
        const char* what;
        std::vector<std::string> files;
        const char* mentions;
    };
    // In the first case a readable file comes before the missing one, so success with the first
    // must not leave half an archive behind. In the second both files would be stored as x.txt,
    // and one would hide the other.
    const Case cases[] = {
        {"missing file", {t.file("y.txt"), t.file("nope.txt")}, "nope.txt"},
        {"same base name twice", {t.file("a/x.txt"), t.file("b/x.txt")}, "x.txt"},
        {"a folder", {t.file("a")}, "not a regular file"},
        {"nothing to compress", {}, "no files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveResult r = compress(t.file("out.zip"), c.files);
        EXPECT_TRUE(r.isError);
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
        EXPECT_FALSE(fs::exists(t.path / "out.zip"));
    }
    // Extraction makes its target folder on demand, but compressing does not do so for the
    // archive's folder.
    ArchiveResult r = compress(t.file("no/such/folder/out.zip"), {t.file("y.txt")});
    EXPECT_TRUE(r.isError);
}

TEST(Archive, ListenersHearTheResultOnce) {
    TempDir t;
    writeFile(t.file("f.txt"), "data");
    std::vector<ArchiveResult> heard;
    // heard is read right after the calls without waiting, so the listener has to run before each
    // call returns. A failure is reported through it just like a success.
    auto listener = [&](const ArchiveResult& r) { heard.push_back(r); };
    compress(t.file("f.zip"), {t.file("f.txt")}, listener);
    list(t.file("f.zip"), listener);
    extract(t.file("f.zip"), t.file("out"), listener);
    extract(t.file("missing.zip"), t.file("out"), listener);
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_FALSE(heard[0].isError);
    EXPECT_EQ(heard[1].files, (std::vector<std::string>{"f.txt"}));
    EXPECT_EQ(heard[2].files, (std::vector<std::string>{"f.txt"}));
    EXPECT_TRUE(heard[3].isError);
    list(t.file("f.zip"), Listener{});  // an empty listener is allowed
}

}  // namespace

namespace {

// The fuzzer's seeds are archives made by the zip command and by Python: real-world layouts such as
// data descriptors and links stored by `zip -y`.
TEST(Archive, ArchivesOfOtherTools) {
    // The path is built from this source file's own location, three folders up, so the test needs
    // the source tree to be present when it runs.
    const std::string corpus = (fs::path(__FILE__).parent_path() / "../../../fuzz/corpus/zip_read/").string();
    struct Case {
        const char* file;
        bool ok;
        std::vector<std::string> files;  // written when ok
    };
    // The name "-" is what the zip command gives to data from standard input. An archive without
    // entries is valid and yields no files, unlike the input of zero bytes tested above, which is
    // an error.
    const Case cases[] = {
        {"simple.zip", true, {"hello.txt"}},
        {"folders.zip", true, {"art/eggs/e1.png", "data/t.json"}},
        {"stored.zip", true, {"hello.txt", "data/t.json"}},
        {"streamed.zip", true, {"-"}},
        {"empty.zip", true, {}},
        {"symlink.zip", false, {}},
        {"traversal.zip", false, {}},
        {"absolute.zip", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir t;
        // Listing accepts even the archives that extraction refuses: names and links are judged
        // only when something is to be written.
        ASSERT_FALSE(list(corpus + c.file).isError);
        ArchiveResult r = extract(corpus + c.file, t.file("out"));
        EXPECT_EQ(r.isError, !c.ok) << r.error;
        EXPECT_EQ(r.files, c.files);
        if (!c.ok) {
            EXPECT_TRUE(tree(t.path / "out").empty());
        }
    }
}

}  // namespace
