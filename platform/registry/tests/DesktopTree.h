#pragma once
// Test support: a private copy of the desktop's file-type associations, so
// that tests see only the globs, association lists, desktop entries and
// programs they write: XDG_DATA_DIRS and XDG_CONFIG_DIRS point into a fresh
// folder, the user's own folders ($XDG_DATA_HOME, $XDG_CONFIG_HOME) start
// without associations, no desktop is named, and PATH starts with the
// tree's own programs folder.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "testing/TestEnv.h"

namespace registry_test {

class DesktopTree {
 public:
  DesktopTree()
      : m_system(testing_env::MakeDir("desktop-system")),
        m_dataHome(getenv("XDG_DATA_HOME")),
        m_configHome(getenv("XDG_CONFIG_HOME")) {
    setenv("XDG_DATA_DIRS", m_system.c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (m_system / "xdg").c_str(), 1);
    unsetenv("XDG_CURRENT_DESKTOP");
    const char* path = getenv("PATH");
    setenv("PATH", (Bin().string() + ":" + (path != nullptr ? path : "/usr/bin:/bin")).c_str(), 1);
    std::filesystem::remove_all(m_dataHome / "mime");
    std::filesystem::remove_all(m_dataHome / "applications");
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(m_configHome, ec)) {
      if (entry.path().filename().string().ends_with("mimeapps.list")) {
        std::filesystem::remove(entry.path());
      }
    }
  }

  // Lines of the system's mime/globs2 ("weight:type:glob[:flags]").
  void SystemGlobs(const std::string& lines) const { Write(m_system / "mime" / "globs2", lines); }
  // …and of the user's own.
  void UserGlobs(const std::string& lines) const { Write(m_dataHome / "mime" / "globs2", lines); }
  // The system's mime/aliases ("alias canonical") and mime/subclasses
  // ("type parent").
  void SystemAliases(const std::string& lines) const {
    Write(m_system / "mime" / "aliases", lines);
  }
  void SystemSubclasses(const std::string& lines) const {
    Write(m_system / "mime" / "subclasses", lines);
  }
  // The user's mimeapps.list ($XDG_CONFIG_HOME) and the system's
  // (applications folder of the data folders), [Default Applications] lines.
  void UserDefaults(const std::string& lines) const {
    UserList("mimeapps.list", "[Default Applications]\n" + lines);
  }
  void SystemDefaults(const std::string& lines) const {
    SystemFile("mimeapps.list", "[Default Applications]\n" + lines);
  }
  // A whole association file `name` in $XDG_CONFIG_HOME.
  void UserList(const std::string& name, const std::string& text) const {
    Write(m_configHome / name, text);
  }
  // A file of the system's applications folder (an association list, or
  // mimeinfo.cache).
  void SystemFile(const std::string& name, const std::string& text) const {
    Write(m_system / "applications" / name, text);
  }
  // A desktop entry at `path` below the system's applications folder with
  // that Exec line and further lines ("TryExec=…\nMimeType=…\n").
  void Application(const std::string& path, const std::string& exec,
                   const std::string& more = "") const {
    Write(m_system / "applications" / path,
          "[Desktop Entry]\nType=Application\nName=" + path + "\nExec=" + exec + "\n" + more);
  }
  // …and one in the user's own applications folder.
  void UserApplication(const std::string& path, const std::string& exec,
                       const std::string& more = "") const {
    Write(m_dataHome / "applications" / path,
          "[Desktop Entry]\nType=Application\nName=" + path + "\nExec=" + exec + "\n" + more);
  }

  // The folder of the tree's programs, first on PATH.
  std::filesystem::path Bin() const { return m_system / "bin"; }
  // An installed program `name` below Bin() that appends its arguments, one
  // a line, to `record` (when given); its path.
  std::filesystem::path Program(const std::string& name,
                                const std::filesystem::path& record = {}) const {
    auto path = Bin() / name;
    std::string script = "#!/bin/sh\n";
    if (!record.empty()) script += "printf '%s\\n' \"$0\" \"$@\" >> '" + record.string() + "'\n";
    Write(path, script);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }

 private:
  static void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }

  std::filesystem::path m_system;
  std::filesystem::path m_dataHome;
  std::filesystem::path m_configHome;
};

}  // namespace registry_test
