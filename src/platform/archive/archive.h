#pragma once
// Zip archives (libzip): list the entries, extract into a folder, compress files into a flat
// archive. Archives often come from outside (downloads, cloud saves), so reading treats them as
// untrusted: damaged or non-zip input is an error, and an entry that would land outside the target
// folder (absolute name, "..", a symbolic link) fails the extraction before anything is written.
// Only folders and plain files (mode 0644) are ever made.
//
// Every operation answers with an ArchiveResult, returned and, in the listener form, also handed to
// the listener once before the call returns.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::archive {

struct Entry {
    std::string name;  // as stored; folders end with "/"
    uint64_t size = 0;  // uncompressed bytes
    bool isDirectory = false;
};

struct ArchiveResult {
    bool isError = false;
    std::string error;               // why it failed, naming the archive or entry
    std::vector<std::string> files;  // list: every entry name; extract: the files written, as
                                     // paths below the folder; compress: the entry names added
    std::vector<Entry> entries;      // list only
};

using Listener = std::function<void(const ArchiveResult&)>;

// Entries in the archive's order.
ArchiveResult list(const std::string& zipPath);
ArchiveResult listData(std::string_view zipBytes);

// Extracts every entry under destFolder (made when missing), keeping the archive's sub-folders
// ("\\" in a name counts as a folder separator, as archives made on Windows use it).
// Files are written whole (through a temporary file renamed into place) with mode 0644 less the
// umask, so a failed entry leaves no partial file; files already written by a failed run stay and
// are listed.
ArchiveResult extract(const std::string& zipPath, const std::string& destFolder);
ArchiveResult extractData(std::string_view zipBytes, const std::string& destFolder);

// Writes a new archive at zipPath (replacing any file there) holding each listed file under its
// base name. Missing or non-regular files and two files with one base name are errors; on error
// no archive is written.
ArchiveResult compress(const std::string& zipPath, const std::vector<std::string>& files);

// Listener forms.
void list(const std::string& zipPath, const Listener& listener);
void extract(const std::string& zipPath, const std::string& destFolder, const Listener& listener);
void compress(const std::string& zipPath, const std::vector<std::string>& files,
              const Listener& listener);

// True for an entry name that stays inside the folder it is extracted to: relative, no ".."
// component, no backslash-separated escape ("..\\x"), not empty.
bool isSafeEntryName(std::string_view name);

}  // namespace platform::archive
