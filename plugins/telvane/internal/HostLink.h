#pragma once
// Telvane's hold on the TV program's automation objects: the running
// application object registered under "DVBViewerServer.DVBViewer" and its
// data manager, each with the driver that makes the late-bound calls on it.
// Attached once when the plug-in window starts; each reference is released
// exactly once, by whoever ends first (the window or the library), and a
// reference that was never attached is skipped.

#include <memory>
#include <string>

#include "platform/com/Com.h"

namespace telvane {

inline constexpr char kHostProgId[] = "DVBViewerServer.DVBViewer";
inline constexpr char kDataManagerName[] = "DataManager";

// Members of the application object, and of the data manager.
inline constexpr com::DISPID kDispidChannelNumber = 217;  // property get, 32-bit integer
inline constexpr com::DISPID kDispidIsDvd = 228;          // method, Boolean
inline constexpr com::DISPID kDispidIsMedia = 229;        // method, Boolean
inline constexpr com::DISPID kDispidValue = 202;          // property get (key) → text

// One automation reference and the calls made on it. Owns the reference:
// deleting the driver releases it.
class DispatchDriver {
 public:
  // Takes over the caller's reference to `target`.
  explicit DispatchDriver(com::IDispatch* target)
      : m_target(com::Ptr<com::IDispatch>::Adopt(target)) {}

  com::IDispatch* Target() const { return m_target.Get(); }

  // Member `id` called with no arguments; its result into *value. A failed
  // call or a result of another type is a failure, with the reason in
  // *error.
  HRESULT CallBool(com::DISPID id, WORD kind, bool* value, std::string* error) const;
  HRESULT GetLong(com::DISPID id, LONG* value, std::string* error) const;
  HRESULT GetString(com::DISPID id, const std::string& argument, std::string* value,
                    std::string* error) const;

 private:
  com::Ptr<com::IDispatch> m_target;
};

struct HostLink {
  std::unique_ptr<DispatchDriver> application;
  std::unique_ptr<DispatchDriver> dataManager;
};

// Attaches both references in order, showing one message box for the
// first step that fails ("GetActiveObject failed", "QueryInterface(
// IID_IDispatch ... ) failed", "Unable to get dispid of DataManager",
// "Unable to get IDataManager Dispatch"); what failed and what follows stays
// absent.
void AttachToHost(HostLink& link);

}  // namespace telvane
