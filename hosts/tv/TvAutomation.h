#pragma once
// The TV program's automation objects as varnex-tv offers them: the
// application object that a plug-in finds as the running object of the
// class "DVBViewerServer.DVBViewer", and its data manager. Every answer is
// read from a TvSource when it is asked for.

#include "hosts/tv/TvSource.h"
#include "platform/com/Com.h"

namespace tvhost {

inline constexpr com::CLSID kClsidTvApplication =
    com::MakeGuid("{0C22C2E6-6102-4969-A2EF-F2C2A8DFC0BB}");
inline constexpr char kTvProgId[] = "DVBViewerServer.DVBViewer";

// A new application object answering from `source`, which must outlive it.
com::Ptr<com::IDispatch> NewTvApplication(TvSource& source);

// Enters the class of kTvProgId into the user's registry
// (HKEY_CLASSES_ROOT\DVBViewerServer.DVBViewer\Clsid) and makes `object`
// the running object of that class. The cookie that revokes it into
// *cookie; false (with the reason in *error) when the class cannot be
// entered or the object not registered.
bool RegisterTvApplication(com::IUnknown* object, DWORD* cookie, std::string* error);

}  // namespace tvhost
