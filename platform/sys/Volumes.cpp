/*
 * Maps drive letters C to Z onto mounted file systems and reports their free space. Volumes reads
 * /proc/self/mounts through ParseMounts, which undoes the kernel's octal escapes. It then drops
 * virtual types and mount points that are not directories or whose device is already listed, and
 * labels each kept mount with VolumeLabelOf. GetDiskFreeSpaceExA turns a letter into an index in
 * that list, or takes an absolute path as it is, and asks statvfs for the sizes. The mount table
 * is read again on every call, so letters follow the current mounts.
 */
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <string>

#include "platform/file/AtomicFile.h"
#include "platform/sys/Sys.h"
#include "platform/sys/internal/MountTable.h"

namespace sys {
namespace {

constexpr size_t kLetters = 24;  // "C" to "Z"

std::string Unescape(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // An escape needs three octal digits with the first from 0 to 3, so the value fits in a byte.
    // For example "\040" gives 4·8 = 32, a space, and "\134" gives 64+24+4 = 92, a backslash;
    // anything else is copied as it is.
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// The letter's index (C = 0) of a root such as "C:\" or "d:"; -1 otherwise.
int LetterIndex(std::string_view root) {
  // Accepts "C:", "C:\" or "C:/" forms only. "CC:\" is too long and "A:" lies below C, so both
  // give −1.
  if (root.size() < 2 || root.size() > 3 || root[1] != ':' ||
      (root.size() == 3 && root[2] != '\\' && root[2] != '/')) {
    return -1;
  }
  const int c = std::toupper(static_cast<unsigned char>(root[0]));
  return (c >= 'C' && c <= 'Z') ? c - 'C' : -1;
}

void Store(ULARGE_INTEGER* out, ULONGLONG value) {
  if (out != nullptr) out->QuadPart = value;
}

}  // namespace

std::vector<Mount> ParseMounts(std::string_view text) {
  std::vector<Mount> mounts;
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    // A last line without a newline is taken whole and empties the text, which ends the loop.
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    std::array<std::string_view, 3> fields;
    size_t count = 0;
    while (count < fields.size()) {
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
      if (line.empty()) break;
      const size_t cut = std::min(line.find(' '), line.size());
      fields[count++] = line.substr(0, cut);
      line.remove_prefix(cut);
    }
    // Lines with fewer than three fields, such as blank ones, are dropped, and fields after the
    // third are ignored.
    if (count == fields.size()) {
      mounts.push_back(Mount{Unescape(fields[0]), Unescape(fields[1]), Unescape(fields[2])});
    }
  }
  return mounts;
}

bool IsVirtualFileSystem(std::string_view type) {
  static const std::set<std::string_view> kVirtual = {"autofs",      "binfmt_misc",
                                                      "bpf",         "cgroup",
                                                      "cgroup2",     "configfs",
                                                      "debugfs",     "devpts",
                                                      "devtmpfs",    "efivarfs",
                                                      "fusectl",     "hugetlbfs",
                                                      "mqueue",      "nsfs",
                                                      "overlay",     "proc",
                                                      "pstore",      "ramfs",
                                                      "rpc_pipefs",  "securityfs",
                                                      "selinuxfs",   "squashfs",
                                                      "sysfs",       "tmpfs",
                                                      "tracefs",     "fuse.gvfsd-fuse",
                                                      "fuse.portal", "fuse.lxcfs",
                                                      "aufs",        "devfs"};
  // Matches whole type names only, so FUSE types outside the set, such as fuse.sshfs, count as
  // real.
  return kVirtual.count(type) > 0;
}

std::string VolumeLabelOf(std::string_view mountPoint) {
  while (mountPoint.size() > 1 && mountPoint.back() == '/') mountPoint.remove_suffix(1);
  if (mountPoint == "/") {
    return "/";
  }
  const size_t slash = mountPoint.rfind('/');
  const std::string_view name =
      slash == std::string_view::npos ? mountPoint : mountPoint.substr(slash + 1);
  std::string label;
  int characters = 0;
  for (char c : name) {
    // UTF-8 continuation bytes (10xxxxxx) are copied without being counted, so a character is
    // never split. "Müsik1" keeps M, both bytes of ü, s, i and k, then stops at "1", the sixth
    // character.
    const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
    if (!continuation && characters++ == 5) break;
    label += c;
  }
  return label;
}

std::vector<Volume> Volumes() {
  // The root is always letter C, even when the mount table cannot be read.
  std::vector<Volume> volumes{{"/", "/"}};
  std::set<dev_t> seen;
  struct stat st {};
  if (::stat("/", &st) == 0) {
    // Seeding the root's device makes later mounts of the same file system count as duplicates.
    seen.insert(st.st_dev);
  }
  std::string text;
  int error = 0;
  if (file::ReadWholeFile("/proc/self/mounts", text, error) != file::ReadResult::kRead) {
    return volumes;
  }
  for (const Mount& mount : ParseMounts(text)) {
    // Stops at 24 volumes, one for each letter from C to Z.
    if (volumes.size() == kLetters) break;
    if (mount.mountPoint == "/" || IsVirtualFileSystem(mount.type)) continue;
    // Bind mounts of files or of folders of a file system already listed
    // stand for no volume of their own.
    if (::stat(mount.mountPoint.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        !seen.insert(st.st_dev).second) {
      continue;
    }
    volumes.push_back(Volume{mount.mountPoint, VolumeLabelOf(mount.mountPoint)});
  }
  return volumes;
}

BOOL GetDiskFreeSpaceExA(LPCSTR directory, ULARGE_INTEGER* freeBytesAvailable,
                         ULARGE_INTEGER* totalBytes, ULARGE_INTEGER* totalFreeBytes) {
  if (directory == nullptr) {
    return FALSE;
  }
  std::string path = directory;
  // Volumes() is read again here, so a letter names the volume at its index in the current mount
  // table.
  if (const int index = LetterIndex(directory); index >= 0) {
    const auto volumes = Volumes();
    if (static_cast<size_t>(index) >= volumes.size()) {
      return FALSE;
    }
    path = volumes[static_cast<size_t>(index)].mountPoint;
  } else if (path.empty() || path.front() != '/') {
    return FALSE;
  }
  struct statvfs vfs {};
  if (::statvfs(path.c_str(), &vfs) != 0) {
    return FALSE;
  }
  // f_frsize is the unit of the block counts, and f_bsize is used when it is 0. Example: 1000
  // blocks of 4096 bytes give 4,096,000 total bytes.
  const ULONGLONG unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
  // f_bavail leaves out blocks reserved for privileged use, so it never exceeds f_bfree.
  Store(freeBytesAvailable, static_cast<ULONGLONG>(vfs.f_bavail) * unit);
  Store(totalBytes, static_cast<ULONGLONG>(vfs.f_blocks) * unit);
  Store(totalFreeBytes, static_cast<ULONGLONG>(vfs.f_bfree) * unit);
  return TRUE;
}

}  // namespace sys
