// Whole-file reads and writes and folder creation, for the show data: the
// show-set writer and the media that exhibits keep inside their records.
// Standard library only; portable to Windows through std::filesystem.
#pragma once

#include <cstdint>
#include <string>

namespace orv::os {

// Creates `folder` and any missing parents; true when it exists afterwards.
bool MakeFolders(const std::string& folder);

// Writes `bytes` as the whole content of `path`, replacing it. The data goes
// to a temporary name beside it first, so an interrupted write never leaves
// a half-written `path`. False with *error set on failure.
bool WriteWholeFile(const std::string& path, const std::string& bytes,
                    std::string* error = nullptr);

// The whole content of `path`; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* bytes);

// Renames `from` to `to` unless `to` exists already; true when renamed.
bool RenameNoOverwrite(const std::string& from, const std::string& to);

// Size in bytes of an ordinary file; false when there is none.
bool FileSize(const std::string& path, uint64_t* bytes);

// True when both ordinary files exist and hold the same bytes (read in
// blocks, so large media are never held in memory).
bool SameFileContent(const std::string& a, const std::string& b);

}  // namespace orv::os
