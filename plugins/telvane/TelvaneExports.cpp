// The exports of libtelvane.so: the plug-in entry points of the TV program,
// and the library's start and end, which the platform's loader runs right
// after loading and right before unloading it.

#include "platform/shell/Library.h"
#include "plugins/telvane/Telvane.h"
#include "plugins/telvane/internal/CTelvaneApp.h"

namespace {

// The one application object of the library, alive from its start to its
// end.
telvane::CTelvaneApp* g_app = nullptr;

}  // namespace

extern "C" {

BOOL VarnexLibraryStart(HMODULE /*self*/) {
  g_app = new telvane::CTelvaneApp;
  if (!g_app->InitInstance()) {
    delete g_app;
    g_app = nullptr;
    return FALSE;
  }
  return TRUE;
}

void VarnexLibraryEnd(HMODULE /*self*/) {
  if (g_app == nullptr) return;
  g_app->ExitInstance();
  delete g_app;
  g_app = nullptr;
}

void SetAppHandle(HWND mainWindow, DWORD /*unused*/) {
  if (g_app != nullptr) g_app->SetAppHandle(mainWindow);
}

const char* LibTyp() {
  return "Plugin";
}

const char* PluginName() {
  return "Telvane";
}

const char* Version() {
  return "v1.0";
}

const char* Copyright() {
  return "Copyright (C) 2026 the Varnex authors";
}

}  // extern "C"

// The loader and the TV program call these through their own types.
static_assert(std::is_same_v<decltype(&SetAppHandle), telvane::SetAppHandleFn>);
static_assert(std::is_same_v<decltype(&Version), telvane::PluginTextFn>);
static_assert(std::is_same_v<decltype(&VarnexLibraryStart), shell::LibraryStartFn>);
static_assert(std::is_same_v<decltype(&VarnexLibraryEnd), shell::LibraryEndFn>);
