#include "platform/file/FolderEntries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace file {

bool ListFolder(const std::string& dir, std::vector<FolderEntry>& entries) {
  entries.clear();
  DIR* folder = ::opendir(dir.c_str());
  if (folder == nullptr) return false;
  const int fd = ::dirfd(folder);
  bool complete = true;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(folder);
    if (entry == nullptr) {
      complete = errno == 0;
      break;
    }
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    bool directory = entry->d_type == DT_DIR;
    // A link, or a file system that does not tell the type: ask for the
    // status of what the name leads to.
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat status {};
      directory = ::fstatat(fd, name, &status, 0) == 0 && S_ISDIR(status.st_mode);
    }
    entries.push_back(FolderEntry{name, directory});
  }
  ::closedir(folder);
  if (!complete) entries.clear();
  return complete;
}

}  // namespace file
