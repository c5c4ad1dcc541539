#pragma once
// Loading shared libraries at run time, as a host program loads its
// plug-ins: by file name, reference-counted per library, with the library's
// own start and end entries run around its life in the process.
//
// A library that needs to set itself up declares, with C linkage,
//   BOOL VarnexLibraryStart(HMODULE self);   // right after it is loaded
//   void VarnexLibraryEnd(HMODULE self);     // right before it is unloaded
// Both are optional. The start runs once, when the first LoadLibraryA of the
// library maps it; returning FALSE refuses the load: the library is unloaded
// again without its end and LoadLibraryA fails. The end runs once, when the
// last FreeLibrary of a started library lets it go. Both run on the calling
// thread; they may load and free other libraries.

#include <string>

#include "platform/Types.h"

namespace shell {

inline constexpr const char* kLibraryStartName = "VarnexLibraryStart";
inline constexpr const char* kLibraryEndName = "VarnexLibraryEnd";
using LibraryStartFn = BOOL (*)(HMODULE self);
using LibraryEndFn = void (*)(HMODULE self);

// Any exported function, in the caller's own type.
using FARPROC = void (*)();

// Loads the library at `path` (a name without '/' is searched as the dynamic
// linker searches) or counts one more use of it when it is loaded already,
// and returns its handle, the same one GetModuleFileNameA and
// ModuleFromAddress know. Null on failure (missing file, not a library,
// refused start), with the reason in LastLoadErrorText().
HMODULE LoadLibraryA(LPCSTR path);

// The function or variable `name` exported by the library itself (not one
// of the libraries it depends on); null when it has none.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);

// Counts one use less of a handle from LoadLibraryA; the last one runs the
// library's end and unloads it. FALSE for a handle that is not loaded.
BOOL FreeLibrary(HMODULE module);

// Why the calling thread's last LoadLibraryA failed.
std::string LastLoadErrorText();

}  // namespace shell
