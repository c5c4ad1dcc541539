#pragma once
// The entry points through which the TV program's plug-in loader drives
// Telvane (libtelvane.so), with C linkage: the four texts the loader shows,
// and SetAppHandle, which hands over the TV program's main window. The
// texts are the library's own; the caller neither frees nor changes them.

#include "platform/Types.h"

namespace telvane {

using SetAppHandleFn = void (*)(HWND mainWindow, DWORD unused);
using PluginTextFn = const char* (*)();

inline constexpr char kSetAppHandleExport[] = "SetAppHandle";
inline constexpr char kLibTypExport[] = "LibTyp";
inline constexpr char kPluginNameExport[] = "PluginName";
inline constexpr char kVersionExport[] = "Version";
inline constexpr char kCopyrightExport[] = "Copyright";

}  // namespace telvane
