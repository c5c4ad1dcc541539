#pragma once
// The mount table as /proc/self/mounts gives it, and the choice of the
// volumes that stand for drive letters.

#include <string>
#include <string_view>
#include <vector>

namespace sys {

struct Mount {
  std::string device;
  std::string mountPoint;  // octal escapes (\040 …) undone
  std::string type;
};

std::vector<Mount> ParseMounts(std::string_view text);

// Whether a file system type is a pseudo or virtual one that stands for no
// storage of the user's (proc, sysfs, tmpfs, overlay …).
bool IsVirtualFileSystem(std::string_view type);

// The label of a volume's slot: "/" for the root, else the last name of the
// mount point cut to five characters (UTF-8 sequences kept whole).
std::string VolumeLabelOf(std::string_view mountPoint);

}  // namespace sys
