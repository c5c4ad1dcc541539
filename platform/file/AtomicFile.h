#pragma once
// Whole-file reads and atomic replacement of settings files. A reader never
// sees a half-written file: a new content is written to a temporary file
// beside the old one, flushed, and renamed over it.

#include <filesystem>
#include <string>
#include <string_view>

namespace file {

enum class ReadResult { kRead, kMissing, kFailed };

// Reads the whole of `path` into `content`. kMissing when the file does not
// exist; kFailed with the errno in `error` for any other failure.
ReadResult ReadWholeFile(const std::filesystem::path& path, std::string& content, int& error);

// Replaces `path` with `content` atomically: temp file in the same folder,
// fsync, rename. An existing file keeps its permission bits; a symbolic link
// is followed so the link stays. Callers serialise writers (FileLock); the
// temporary file's name is fixed per target. Returns false with the errno in
// `error`; the old file is then untouched.
bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view content, int& error);

}  // namespace file
