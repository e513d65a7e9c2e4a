#pragma once
// The game's folders and plain file operations.
//
// Folders: resources (read-only assets: $HW_ASSETS, else ../../assets next to the executable, else
// the source tree's assets), documents ($XDG_DATA_HOME/hatchwell, default ~/.local/share/hatchwell),
// caches ($XDG_CACHE_HOME/hatchwell, default ~/.cache/hatchwell) and temporary (a folder of this
// process under $TMPDIR). setDataDir (--data-dir DIR) puts documents in DIR and caches in DIR/caches.
//
// Every operation reports failure by returning false (or empty) with the system's error text in
// *err when given, and in lastFileError() always.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Folder { Resources, Documents, Caches, Temporary };
enum class EntryKind { File, Directory, Other };

struct DirEntry {
    std::string name;  // the entry's name within its folder (listDir) or the path (statPath)
    EntryKind kind = EntryKind::Other;
    uint64_t size = 0;
    double mtime = 0;  // seconds since the epoch
};

// The folder's path, made when missing (documents, caches, temporary). Empty on failure.
std::string folderPath(Folder folder);
// name inside folder ("" = the folder itself). Names that would leave the folder (absolute,
// a ".." component, a NUL byte) are refused: empty result and a log line.
std::string pathFor(std::string_view name, Folder folder);
bool isSafeRelativeName(std::string_view name);

void setDataDir(const std::string& dir);
void setResourceDir(const std::string& dir);
// Forgets overrides and the folders found so far (tests); the temporary folder is removed.
void resetFolders();
void removeTemporaryFolder();

bool readFile(const std::string& path, std::string& out, std::string* err = nullptr);
bool writeFile(const std::string& path, std::string_view data, std::string* err = nullptr);
bool appendFile(const std::string& path, std::string_view data, std::string* err = nullptr);
bool renameFile(const std::string& from, const std::string& to, std::string* err = nullptr);
// A file, or an empty folder.
bool removeFile(const std::string& path, std::string* err = nullptr);
// With parents, missing parents are made too; an existing folder is success.
bool makeDir(const std::string& path, std::string* err = nullptr, bool parents = true);
// Entries sorted by name (byte order), without "." and "..".
bool listDir(const std::string& path, std::vector<DirEntry>& out, std::string* err = nullptr);
bool statPath(const std::string& path, DirEntry& out, std::string* err = nullptr);
bool fileExists(const std::string& path);
bool isDirectory(const std::string& path);
bool isReadable(const std::string& path);

const std::string& lastFileError();

// The outcome of the last durable write of each saved file, noted by the writer (from any thread),
// so a run can tell at exit that the game's last save did not reach the disk.
struct WriteFailure {
    std::string path;
    std::string reason;
};
void noteWriteResult(const std::string& path, bool ok, const std::string& reason = {});
// The files whose last write failed, in the order they first failed.
std::vector<WriteFailure> failedWrites();
void clearWriteResults();

}  // namespace platform
