#pragma once
// Threads and events as the suite uses them: a worker thread started at a
// priority of its own, a manual- or auto-reset event it signals, a wait with
// a time limit, and a thread that lets go of the library its code lives in
// as it ends.

#include "platform/Types.h"

namespace sys {

struct HANDLE__;
using HANDLE = HANDLE__*;

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

// Thread priorities, in steps from normal.
inline constexpr int THREAD_PRIORITY_LOWEST = -2;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;
inline constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
inline constexpr int THREAD_PRIORITY_HIGHEST = 2;

inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
inline constexpr DWORD INFINITE = 0xFFFFFFFF;

// Starts `start(parameter)` on a new thread at normal priority. The handle
// is signalled when the thread has ended; CloseHandle lets go of it without
// ending the thread. Null when no thread can be started.
HANDLE CreateThread(LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD* threadId);

// Each step is five nice values (so HIGHEST runs at nice −10 relative to the
// process). Raising a priority needs the right to lower nice values: without
// it the thread is raised as far as the process's nice limit allows, and
// FALSE is returned (the thread then runs on at the priority it had) when
// that is no step above normal. FALSE for a handle that is no thread.
BOOL SetThreadPriority(HANDLE thread, int priority);
// The priority last set; THREAD_PRIORITY_NORMAL for a thread never set.
int GetThreadPriority(HANDLE thread);

// A new event, unsignalled unless `initialState`. A manual-reset event stays
// signalled until ResetEvent; an auto-reset one releases one wait and
// resets. `attributes` and `name` must be null (no sharing between
// processes).
HANDLE CreateEventA(void* attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Waits until the event or thread is signalled (WAIT_OBJECT_0) or `ms`
// have passed (WAIT_TIMEOUT); WAIT_FAILED for an invalid handle.
DWORD WaitForSingleObject(HANDLE handle, DWORD ms);

// Lets go of an event or thread handle; the object lives on while a thread
// still runs or another handle names it.
BOOL CloseHandle(HANDLE handle);

// Ends the calling thread (one started by CreateThread) with `exitCode`,
// and then counts one use less of `module` (a handle from
// shell::LoadLibraryA): the last use unloads the library only after the
// thread has left every function of it. So a thread may keep the library
// that holds its code loaded until it has ended, even when the program
// lets go of the library first. Unwinds the thread's stack like an
// exception; it never returns.
[[noreturn]] void FreeLibraryAndExitThread(HMODULE module, DWORD exitCode);

}  // namespace sys
