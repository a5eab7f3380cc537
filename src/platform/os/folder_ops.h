// Folder and file operations of the per-user data copies: names as stored,
// masks, dates and sizes, copies that replace or read with sharing, and
// deletion. Standard library (and the Windows API behind _WIN32) only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::os {

// The last component of `path` spelled as the folder listing of its parent
// spells it (the letter case on disk); the component as given when the
// listing has no such entry.
std::string NameAsStored(const std::string& path);

// True when `name` matches `mask` ignoring ASCII case: "*" any run of
// characters, "?" one character; "*.*" matches every name, also one
// without an extension.
bool MaskMatches(const std::string& mask, const std::string& name);

// Names of the ordinary files of `folder` that match `mask`, as stored,
// sorted; hidden files included.
std::vector<std::string> FilesMatching(const std::string& folder, const std::string& mask);

// Creates one folder level; true when it exists afterwards.
bool CreateOneFolder(const std::string& path);
// Creates `path` with every missing parent; true when it exists afterwards.
bool CreateFolderTree(const std::string& path);
// Removes an ordinary file; true when it is gone afterwards.
bool DeleteOneFile(const std::string& path);
// Removes an empty folder; true when it is gone afterwards.
bool RemoveEmptyFolder(const std::string& path);

struct FileFacts {
  uint64_t size = 0;
  int year = 0, month = 0, day = 0;  // last modification, local time
};
// False when `path` is no ordinary file.
bool GetFileFacts(const std::string& path, FileFacts* facts);

// Copies `from` over `to`, replacing it; the copy goes to a temporary name
// beside `to` first, so a failed copy never leaves half a file. False with
// *error set on failure.
bool CopyFileReplacing(const std::string& from, const std::string& to, std::string* error);

// The fallback copy for a source that another program holds open: opens it
// for reading while letting others read too, and writes a new `to` block by
// block. False, with nothing left at `to`, when the source cannot be
// opened, `to` exists or cannot be made, or a read or a write fails.
bool CopyFileSharedRead(const std::string& from, const std::string& to, std::string* error);

// The full path `path` names, made absolute and normalised (".", ".." and
// doubled separators resolved; no symbolic links followed).
std::string NormalizedPath(const std::string& path);

// True for a root folder ("/", "//", "C:\", "\\server\share\" and the like):
// a path with nothing after its root.
bool IsRootFolder(const std::string& path);

// The home folder of the current user; empty when unknown.
std::string HomeFolder();

}  // namespace orv::os
