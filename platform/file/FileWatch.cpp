/*
 * Watches one file through an inotify watch on its folder. Create opens a non-blocking inotify
 * descriptor, registers the folder for writes, creations, removals and renames, and keeps only the
 * file's name. Drain then reads every queued event and compares each event's name with that name.
 */
#include "platform/file/FileWatch.h"

#include <sys/inotify.h>

#include <cerrno>
#include <cstring>

namespace file {

Expected<FileWatch> FileWatch::Create(const std::filesystem::path& file) {
  UniqueFd fd(inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  if (!fd)
    return Expected<FileWatch>::Failure("watching " + file.string() + ": " + std::strerror(errno));
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  constexpr uint32_t kEvents =
      IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;
  if (inotify_add_watch(fd.Get(), folder.c_str(), kEvents) < 0) {
    return Expected<FileWatch>::Failure("watching " + folder.string() + ": " +
                                        std::strerror(errno));
  }
  return FileWatch(std::move(fd), file.filename().string());
}

bool FileWatch::Drain() {
  bool changed = false;
  alignas(inotify_event) char events[4096];
  for (;;) {
    const ssize_t got = ::read(m_fd.Get(), events, sizeof events);
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if (event->len > 0 && m_name == event->name) changed = true;
      // Each record is a fixed header followed by len name bytes, including padding, so the next
      // record starts sizeof(inotify_event) + len further on.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return changed;
}

}  // namespace file
