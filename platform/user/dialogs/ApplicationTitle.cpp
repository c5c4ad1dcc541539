// The caption of the message boxes the platform shows on its own behalf: the
// program's name unless the program sets one.

#include <cerrno>
#include <mutex>
#include <string>

#include "platform/user/DialogBox.h"

namespace user {

namespace {
std::mutex g_titleMutex;
std::string* g_title = nullptr;
}  // namespace

void SetApplicationTitle(const std::string& title) {
  std::lock_guard lock(g_titleMutex);
  delete g_title;
  g_title = new std::string(title);
}

std::string ApplicationTitle() {
  std::lock_guard lock(g_titleMutex);
  if (g_title != nullptr) {
    return *g_title;
  }
  return program_invocation_short_name;
}

}  // namespace user
