#pragma once
// Test support: a private copy of the desktop's file-type associations, so
// that tests see only the globs, default applications and desktop entries
// they write: XDG_DATA_DIRS and XDG_CONFIG_DIRS point into a fresh folder,
// and the user's own folders ($XDG_DATA_HOME, $XDG_CONFIG_HOME) start empty.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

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
    std::filesystem::remove_all(m_dataHome / "mime");
    std::filesystem::remove_all(m_dataHome / "applications");
    std::filesystem::remove(m_configHome / "mimeapps.list");
  }

  // Lines of the system's mime/globs2 ("weight:type:glob[:flags]").
  void SystemGlobs(const std::string& lines) const { Write(m_system / "mime" / "globs2", lines); }
  // …and of the user's own.
  void UserGlobs(const std::string& lines) const { Write(m_dataHome / "mime" / "globs2", lines); }
  // The user's mimeapps.list ($XDG_CONFIG_HOME) and the system's
  // (applications folder of the data folders).
  void UserDefaults(const std::string& lines) const {
    Write(m_configHome / "mimeapps.list", "[Default Applications]\n" + lines);
  }
  void SystemDefaults(const std::string& lines) const {
    Write(m_system / "applications" / "mimeapps.list", "[Default Applications]\n" + lines);
  }
  // A desktop entry "<id>" with that Exec line.
  void Application(const std::string& id, const std::string& exec) const {
    Write(m_system / "applications" / id,
          "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=" + exec + "\n");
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
