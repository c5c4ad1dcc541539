// Writing and removing a server module's keys under HKEY_CLASSES_ROOT.

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "platform/com/ServerModule.h"
#include "platform/com/internal/Boundary.h"
#include "platform/com/internal/RegistryText.h"
#include "platform/registry/Registry.h"

namespace com {
namespace {

using detail::DeleteRegistryTree;
using detail::WriteRegistryString;
using registry::HKEY_CLASSES_ROOT;

// Library versions are keyed "major.minor" in hexadecimal.
std::string VersionKey(const TypeLibDesc& lib) {
  char text[16];
  // Hexadecimal, so 1.10 is keyed "1.a". LoadRegTypeLib builds its lookup key the same way, so the
  // two must stay in step.
  std::snprintf(text, sizeof text, "%x.%x", lib.major, lib.minor);
  return text;
}

std::string LibraryKey(const TypeLibDesc& lib) {
  // For example TypeLib\{…}\1.0. Both writing and removal use this key, which keeps them matched.
  return "TypeLib\\" + FormatGuid(lib.libid) + "\\" + VersionKey(lib);
}

std::string ExpandModule(const std::string& data, const std::string& modulePath) {
  std::string out = data;
  const std::string token = "$MODULE";
  // Every occurrence is replaced. The search resumes just after the inserted path, so a path that
  // itself contains "$MODULE" is not expanded again. For example, "$MODULE,1" with path /lib/x.so
  // becomes "/lib/x.so,1".
  for (std::size_t at = out.find(token); at != std::string::npos;
       at = out.find(token, at + modulePath.size())) {
    out.replace(at, token.size(), modulePath);
  }
  return out;
}

// Collects the first failing write, naming the key it was for.
class Writer {
 public:
  void Put(const std::string& path, const char* name, const std::string& value) {
    // After the first fault, every later Put or Remove on this Writer is skipped. So Fault() names
    // the first key that failed, and nothing is written after it.
    if (!m_fault.empty()) return;
    const LONG rc = WriteRegistryString(HKEY_CLASSES_ROOT, path, name, value);
    if (rc != ERROR_SUCCESS) {
      m_fault = "cannot write HKEY_CLASSES_ROOT\\" + path + " (registry error " +
                std::to_string(rc) + ")";
    }
  }
  void Remove(const std::string& path) {
    if (!m_fault.empty()) return;
    const LONG rc = DeleteRegistryTree(HKEY_CLASSES_ROOT, path);
    if (rc != ERROR_SUCCESS) {
      m_fault = "cannot remove HKEY_CLASSES_ROOT\\" + path + " (registry error " +
                std::to_string(rc) + ")";
    }
  }
  const std::string& Fault() const { return m_fault; }

 private:
  std::string m_fault;
};

void WriteLibrary(Writer& out, const TypeLibDesc& lib, const std::string& modulePath) {
  const std::string key = LibraryKey(lib);
  const std::string libid = FormatGuid(lib.libid);
  // The library key's default value is the help string, or the library name when the help string
  // is empty.
  out.Put(key, nullptr, lib.help.empty() ? lib.name : lib.help);
  // Locale 0, and the module that carries the library on this platform.
  out.Put(key + "\\0\\linux", nullptr, modulePath);
  out.Put(key + "\\FLAGS", nullptr, "0");
  // HELPDIR is the module's directory, e.g. /opt/app for /opt/app/libx.so.
  out.Put(key + "\\HELPDIR", nullptr, std::filesystem::path(modulePath).parent_path().string());
  for (const InterfaceDesc* desc : lib.interfaces) {
    const std::string interfaceKey = "Interface\\" + FormatGuid(desc->iid);
    out.Put(interfaceKey, nullptr, desc->name);
    out.Put(interfaceKey + "\\TypeLib", nullptr, libid);
    // Each interface points back to its library by libid and by the same hexadecimal version key.
    out.Put(interfaceKey + "\\TypeLib", "Version", VersionKey(lib));
  }
}

void WriteClass(Writer& out, const ClassRegistration& entry, const TypeLibDesc* lib,
                const std::string& modulePath) {
  const std::string clsid = FormatGuid(entry.clsid);
  const std::string key = "CLSID\\" + clsid;
  out.Put(key, nullptr, entry.description);
  // CoGetClassObject reads this default value to find the module to load for the class.
  out.Put(key + "\\InprocServer32", nullptr, modulePath);
  out.Put(key + "\\InprocServer32", "ThreadingModel", entry.threadingModel);
  // This key pair is what lets CLSIDFromProgID map the program identifier back to this class.
  if (!entry.progId.empty()) {
    out.Put(key + "\\ProgID", nullptr, entry.progId);
    out.Put(entry.progId, nullptr, entry.description);
    out.Put(entry.progId + "\\Clsid", nullptr, clsid);
  }
  if (entry.withTypeLib && lib != nullptr) {
    out.Put(key + "\\TypeLib", nullptr, FormatGuid(lib->libid));
    // This version is written in decimal, so 1.10 becomes "1.10" here, while VersionKey would give
    // "1.a".
    out.Put(key + "\\Version", nullptr,
            std::to_string(lib->major) + "." + std::to_string(lib->minor));
  }
  for (const RegistryEntry& extra : entry.extra) {
    // An extra entry with an empty subkey goes on the class key itself. An empty name writes the
    // key's default value.
    const std::string path = extra.subkey.empty() ? key : key + "\\" + extra.subkey;
    out.Put(path, extra.name.empty() ? nullptr : extra.name.c_str(),
            ExpandModule(extra.data, modulePath));
  }
}

}  // namespace

std::string ServerModule::ModulePath() const {
  Dl_info info{};
  // dladdr on this object's own address names the loaded file that contains it, which is the
  // module when the ServerModule is defined in that module.
  if (dladdr(static_cast<const void*>(this), &info) == 0 || info.dli_fname == nullptr) return {};
  char resolved[PATH_MAX];
  // realpath makes the path absolute. If realpath fails, the name as dladdr reported it is
  // returned instead.
  if (realpath(info.dli_fname, resolved) == nullptr) return info.dli_fname;
  return resolved;
}

HRESULT ServerModule::RegistrationResult(HRESULT hr) const {
  // With kFail, every failure becomes E_FAIL. Success codes, including S_FALSE, pass through
  // unchanged.
  return FAILED(hr) && m_failure == RegistrationFailure::kFail ? E_FAIL : hr;
}

HRESULT ServerModule::RegisterServer() {
  return RegistrationResult(
      CatchAtBoundary("DllRegisterServer", [this] { return WriteRegistration(); }));
}

HRESULT ServerModule::WriteRegistration() {
  const std::string modulePath = ModulePath();
  // Without a module path nothing is written, and the failure is reported as a class failure.
  if (modulePath.empty()) {
    SetLastErrorText("cannot tell which file this module was loaded from");
    return SELFREG_E_CLASS;
  }
  // Step 1: the type library; a library that is not sound is not written.
  if (m_typeLib != nullptr) {
    // Validation happens before any write, so a library that does not pass leaves no keys behind.
    // A failed library write also returns before any class is written.
    const std::string fault = m_typeLib->Validate();
    if (!fault.empty()) {
      SetLastErrorText(modulePath + ": type library: " + fault);
      return SELFREG_E_TYPELIB;
    }
    Writer out;
    WriteLibrary(out, *m_typeLib, modulePath);
    if (!out.Fault().empty()) {
      SetLastErrorText(modulePath + ": type library: " + out.Fault());
      return SELFREG_E_TYPELIB;
    }
  }
  // Step 2: every class.
  Writer out;
  // A failed write stops all writes after it, including those of later classes. Keys written
  // before the failure stay in place.
  for (const ClassRegistration& entry : m_classes) WriteClass(out, entry, m_typeLib, modulePath);
  if (!out.Fault().empty()) {
    SetLastErrorText(modulePath + ": " + out.Fault());
    return SELFREG_E_CLASS;
  }
  SetLastErrorText({});
  return S_OK;
}

HRESULT ServerModule::UnregisterServer() {
  return RegistrationResult(
      CatchAtBoundary("DllUnregisterServer", [this] { return RemoveRegistration(); }));
}

HRESULT ServerModule::RemoveRegistration() {
  if (m_typeLib != nullptr) {
    Writer out;
    // Only the version key's tree is removed; the TypeLib\{libid} key above it is left in place.
    out.Remove(LibraryKey(*m_typeLib));
    for (const InterfaceDesc* desc : m_typeLib->interfaces) {
      if (desc != nullptr) out.Remove("Interface\\" + FormatGuid(desc->iid));
    }
    if (!out.Fault().empty()) {
      SetLastErrorText(out.Fault());
      return SELFREG_E_TYPELIB;
    }
  }
  Writer out;
  for (const ClassRegistration& entry : m_classes) {
    // Removing the class key's tree also takes its InprocServer32, ProgID, TypeLib, Version and
    // extra subkeys.
    out.Remove("CLSID\\" + FormatGuid(entry.clsid));
    if (!entry.progId.empty()) out.Remove(entry.progId);
  }
  if (!out.Fault().empty()) {
    SetLastErrorText(out.Fault());
    return SELFREG_E_CLASS;
  }
  SetLastErrorText({});
  return S_OK;
}

}  // namespace com
