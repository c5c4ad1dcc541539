#pragma once
// Creating objects by class identifier. A class is found through
// HKEY_CLASSES_ROOT\CLSID\{…}\InprocServer32, whose default value names the
// module; the module is loaded once per process and asked for its class
// object. Threads call CoInitialize first.

#include "platform/com/ClassFactory.h"
#include "platform/com/TypeInfo.h"

namespace com {

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

// Counts per thread: S_OK for the first call on a thread, S_FALSE after.
HRESULT CoInitialize(void* reserved);
// Ends one CoInitialize of the calling thread.
void CoUninitialize();

// The class object of `clsid` (interface `iid`) from its registered module.
// CO_E_NOTINITIALIZED before CoInitialize; REGDB_E_CLASSNOTREG for a class
// without registration; for a missing or broken module the codes of
// ModuleCache with GetLastErrorText() naming the path.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID iid,
                         void** object);
// A new object of `clsid`; `outer` must be null (CLASS_E_NOAGGREGATION).
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);
// The status bits a class registered for drawing aspect `aspect`
// (CLSID\<clsid>\MiscStatus\<aspect>, else CLSID\<clsid>\MiscStatus), a
// decimal number. REGDB_E_CLASSNOTREG with 0 when neither is registered.
HRESULT OleRegGetMiscStatus(REFCLSID clsid, DWORD aspect, DWORD* status);
// A container at run time neither shows nor draws a control with this bit.
inline constexpr DWORD OLEMISC_INVISIBLEATRUNTIME = 0x400;

// Unloads the modules whose DllCanUnloadNow says S_OK.
void CoFreeUnusedLibraries();

// The class registered under HKEY_CLASSES_ROOT\<progId>\Clsid;
// CO_E_CLASSSTRING when there is none or it is no identifier.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
HRESULT CLSIDFromProgID(const char* progId, CLSID* clsid);
// The braced text form; CO_E_CLASSSTRING for anything else.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);

// The registered library `libid` of version major.minor, loaded from the
// module its registration names. TYPE_E_LIBNOTREGISTERED when it is not
// registered; TYPE_E_CANTLOADLIBRARY when the module does not hold it.
HRESULT LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, ITypeLib** lib);

}  // namespace com
