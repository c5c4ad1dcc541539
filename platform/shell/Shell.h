#pragma once
// The shell facilities the suite uses: the per-user settings folder, the
// file names of the program and of loaded libraries, starting a program or
// opening a document with the verb "open", and sleeping.

#include <cstdint>

#include "platform/Types.h"

namespace shell {

inline constexpr int CSIDL_APPDATA = 26;

// Results of ShellExecuteA below or equal to 32 are failures.
inline constexpr std::intptr_t SE_ERR_FNF = 2;
inline constexpr std::intptr_t SE_ERR_PNF = 3;
inline constexpr std::intptr_t SE_ERR_ACCESSDENIED = 5;
inline constexpr std::intptr_t SE_ERR_OOM = 8;
inline constexpr std::intptr_t SE_ERR_NOASSOC = 31;

// For CSIDL_APPDATA: the suite's settings folder $XDG_CONFIG_HOME/varnex
// (else $HOME/.config/varnex), into `path` (a buffer of MAX_PATH bytes).
// With `create` set the folder is made when missing; without it a missing
// folder is a failure. The settings files earlier versions kept loose in
// $XDG_CONFIG_HOME are moved into it once (file::MoveEarlierSettings). On failure (other
// folder ids, a folder that cannot be made, a path too long for MAX_PATH)
// the buffer keeps its content and the result is FALSE.
BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL create);

// The absolute file name of `module` (null: the running program; else a
// module handle from ModuleFromAddress). At most size − 1 characters and a
// NUL; returns the number copied, `size` when the name was cut, 0 on failure.
DWORD GetModuleFileNameA(HMODULE module, LPSTR out, DWORD size);

// The handle of the loaded program or shared library that holds `address`
// (a function or variable of it), so a library can learn its own file name:
// GetModuleFileNameA(ModuleFromAddress(&SomeFunction), …). Null when no
// loaded object holds the address.
HMODULE ModuleFromAddress(const void* address);

// With verb "open" (or null): a program `file` (executable, and an ELF image
// or a script starting with "#!") is started directly
// (never through a shell) with the arguments split from `parameters` by
// SplitCommandLine, in `directory` when not empty (else in the caller's
// working folder), detached in a session of its own: no zombie is left and it
// outlives the caller. Any other file, or a folder, is handed to `xdg-open`
// whatever its mode.
// A file name without '/' that is not in the working folder is looked up in
// PATH. A `file` text that names no file but is a command line (words split
// by SplitCommandLine, the first naming a program as above) runs that
// program with the other words, the parameters' arguments standing where a
// word holds "%1", else after them (WithParameters). Returns a value greater than 32 on success;
// else SE_ERR_FNF (missing file), SE_ERR_PNF (missing directory), SE_ERR_ACCESSDENIED,
// ERROR_BAD_FORMAT (not a program the system can start), SE_ERR_OOM,
// SE_ERR_NOASSOC (another verb, or no xdg-open). `owner` and `show` have no
// effect: the programs place their own windows.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT show);

// Suspends the calling thread for `ms` milliseconds (INFINITE: for ever).
inline constexpr DWORD INFINITE = 0xFFFFFFFF;
void Sleep(DWORD ms);

}  // namespace shell
