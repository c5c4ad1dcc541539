#include "platform/registry/Registry.h"

#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/registry/internal/DesktopClasses.h"
#include "platform/registry/internal/RegistryStore.h"
#include "platform/registry/internal/RunEntries.h"

namespace registry {
namespace {

constexpr REGSAM kAnyWriteRight = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | 0x10000 /* DELETE */;

// What a handle stands for: a key path below a root. The key itself is looked
// up afresh by every operation, so a handle sees other processes' changes.
struct OpenKey {
  Root root = Root::kCurrentUser;
  std::vector<std::string> path;
  REGSAM access = 0;
  bool runKey = false;  // the current user's Run key: its values are autostart entries
};

class HandleTable {
 public:
  HKEY Add(OpenKey key) {
    std::lock_guard lock(m_mutex);
    const std::uintptr_t id = m_next++;
    m_keys.emplace(id, std::move(key));
    // Handles are numbers that only this table gives meaning to.
    return reinterpret_cast<HKEY>(id);  // NOLINT(performance-no-int-to-ptr)
  }
  std::optional<OpenKey> Find(HKEY key) {
    std::lock_guard lock(m_mutex);
    auto it = m_keys.find(reinterpret_cast<std::uintptr_t>(key));
    if (it == m_keys.end()) {
      return std::nullopt;
    }
    return it->second;
  }
  bool Remove(HKEY key) {
    std::lock_guard lock(m_mutex);
    return m_keys.erase(reinterpret_cast<std::uintptr_t>(key)) > 0;
  }

 private:
  std::mutex m_mutex;
  std::unordered_map<std::uintptr_t, OpenKey> m_keys;
  std::uintptr_t m_next = 0x100;  // far below the predefined roots
};

HandleTable& Handles() {
  static HandleTable table;
  return table;
}

std::optional<Root> PredefinedRoot(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return Root::kClassesRoot;
  if (key == HKEY_CURRENT_USER) return Root::kCurrentUser;
  if (key == HKEY_LOCAL_MACHINE) return Root::kLocalMachine;
  return std::nullopt;
}

std::optional<OpenKey> Resolve(HKEY key) {
  if (auto root = PredefinedRoot(key)) {
    return OpenKey{*root, {}, KEY_ALL_ACCESS};
  }
  return Handles().Find(key);
}

// Runs `change` on the node of the open key inside one locked read-modify-
// write of its root's file (the file is written when `change` sets its dirty
// flag); ERROR_KEY_DELETED when another process removed the key meanwhile.
LONG ChangeKey(const OpenKey& open, const std::function<LONG(RegistryKey*, bool&)>& change) {
  return RegistryStore::Update(open.root, [&](RegistryKey& tree, bool& dirty) {
    RegistryKey* found = tree.Find(open.path);
    return found == nullptr ? ERROR_KEY_DELETED : change(found, dirty);
  });
}

// Splits "A\B\C" into its names. A trailing backslash is tolerated; an empty
// name anywhere else is not a key path.
std::optional<std::vector<std::string>> SplitPath(LPCSTR subKey) {
  std::vector<std::string> names;
  if (subKey == nullptr) {
    return names;
  }
  std::string_view rest(subKey);
  while (!rest.empty()) {
    const size_t cut = rest.find('\\');
    const std::string_view name = rest.substr(0, cut);
    if (name.empty()) {
      return std::nullopt;
    }
    names.emplace_back(name);
    if (cut == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(cut + 1);
  }
  return names;
}

std::vector<std::string> Join(const std::vector<std::string>& a,
                              const std::vector<std::string>& b) {
  std::vector<std::string> out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// The names of the key at `path` as stored (case as created).
std::vector<std::string> StoredNames(RegistryKey& tree, const std::vector<std::string>& path) {
  std::vector<std::string> names;
  RegistryKey* key = &tree;
  for (const auto& name : path) {
    key = key->FindSubkey(name);
    names.push_back(key->Name());
  }
  return names;
}

std::string ValueName(LPCSTR name) {
  return name == nullptr ? std::string() : std::string(name);
}

const std::vector<std::string> kRunKeyNames = {"SOFTWARE", "Microsoft", "Windows", "CurrentVersion",
                                               "Run"};

// A string value that lives outside the registry file, returned as a stored
// string with its terminator.
LONG ReturnString(const std::string& command, DWORD* type, BYTE* data, DWORD* dataSize) {
  if (type != nullptr) {
    *type = REG_SZ;
  }
  const auto size = static_cast<DWORD>(command.size() + 1);
  if (data != nullptr && *dataSize < size) {
    *dataSize = size;
    return ERROR_MORE_DATA;
  }
  if (data != nullptr) {
    std::memcpy(data, command.c_str(), size);
  }
  if (dataSize != nullptr) {
    *dataSize = size;
  }
  return ERROR_SUCCESS;
}

// A value of the Run key: the entry's command.
LONG QueryRunKeyValue(LPCSTR valueName, DWORD* type, BYTE* data, DWORD* dataSize) {
  std::string command;
  if (const LONG found = detail::QueryRunValue(ValueName(valueName), command);
      found != ERROR_SUCCESS) {
    return found;
  }
  return ReturnString(command, type, data, dataSize);
}

// The default value of a file-type association that the registry file does
// not hold, as the desktop gives it.
std::optional<std::string> DesktopValue(const OpenKey& key, LPCSTR valueName) {
  if (key.root != Root::kLocalMachine || !ValueName(valueName).empty()) return std::nullopt;
  return detail::DesktopClassesValue(key.path);
}

// A string stored in the Run key: the program an autostart entry starts.
LONG SetRunKeyValue(LPCSTR valueName, DWORD type, const BYTE* data, DWORD dataSize) {
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    return ERROR_INVALID_PARAMETER;
  }
  std::string program =
      data == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(data), dataSize);
  if (const size_t end = program.find('\0'); end != std::string::npos) {
    program.resize(end);
  }
  return detail::SetRunValue(ValueName(valueName), program);
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD /*options*/, REGSAM desired, HKEY* result) {
  if (result == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  *result = nullptr;
  auto base = Resolve(key);
  if (!base) {
    return ERROR_INVALID_HANDLE;
  }
  auto names = SplitPath(subKey);
  if (!names) {
    return ERROR_INVALID_PARAMETER;
  }
  if (names->empty() && PredefinedRoot(key)) {
    *result = key;
    return ERROR_SUCCESS;
  }
  if (base->root == Root::kCurrentUser && detail::IsRunKeyPath(Join(base->path, *names))) {
    *result = Handles().Add(OpenKey{base->root, kRunKeyNames, desired, true});
    return ERROR_SUCCESS;
  }
  RegistryKey tree("");
  if (const LONG loaded = RegistryStore::Load(base->root, tree); loaded != ERROR_SUCCESS) {
    return loaded;
  }
  if (tree.Find(base->path) == nullptr) {
    return ERROR_KEY_DELETED;
  }
  const auto path = Join(base->path, *names);
  if (tree.Find(path) == nullptr) {
    // A file-type association the desktop knows opens without being stored.
    OpenKey desktop{base->root, path, desired};
    if (!DesktopValue(desktop, nullptr)) {
      return ERROR_FILE_NOT_FOUND;
    }
    *result = Handles().Add(std::move(desktop));
    return ERROR_SUCCESS;
  }
  *result = Handles().Add(OpenKey{base->root, StoredNames(tree, path), desired});
  return ERROR_SUCCESS;
}

LONG RegOpenKeyA(HKEY key, LPCSTR subKey, HKEY* result) {
  return RegOpenKeyExA(key, subKey, 0, KEY_ALL_ACCESS, result);
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD /*reserved*/, LPSTR /*className*/,
                     DWORD options, REGSAM desired, void* /*security*/, HKEY* result,
                     DWORD* disposition) {
  if (result == nullptr || options != REG_OPTION_NON_VOLATILE) {
    return ERROR_INVALID_PARAMETER;
  }
  *result = nullptr;
  auto base = Resolve(key);
  if (!base) {
    return ERROR_INVALID_HANDLE;
  }
  auto names = SplitPath(subKey);
  if (!names) {
    return ERROR_INVALID_PARAMETER;
  }
  const auto path = Join(base->path, *names);
  if (base->root == Root::kCurrentUser && detail::IsRunKeyPath(path)) {
    if (disposition != nullptr) {
      *disposition = REG_OPENED_EXISTING_KEY;
    }
    *result = Handles().Add(OpenKey{base->root, kRunKeyNames, desired, true});
    return ERROR_SUCCESS;
  }

  // An existing key opens without taking the root's lock, so reading roots
  // in a read-only place still works.
  RegistryKey tree("");
  if (const LONG loaded = RegistryStore::Load(base->root, tree); loaded != ERROR_SUCCESS) {
    return loaded;
  }
  std::vector<std::string> stored;
  bool created = false;
  if (tree.Find(path) != nullptr) {
    stored = StoredNames(tree, path);
  } else {
    if ((base->access & KEY_CREATE_SUB_KEY) == 0) {
      return ERROR_ACCESS_DENIED;
    }
    const LONG changed = RegistryStore::Update(base->root, [&](RegistryKey& current, bool& dirty) {
      RegistryKey* parent = current.Find(base->path);
      if (parent == nullptr) {
        return ERROR_KEY_DELETED;
      }
      for (const auto& name : *names) {
        if (parent->FindSubkey(name) == nullptr) {
          created = true;
        }
        parent = &parent->AddSubkey(name);
      }
      dirty = created;
      stored = StoredNames(current, path);
      return ERROR_SUCCESS;
    });
    if (changed != ERROR_SUCCESS) {
      return changed;
    }
  }
  if (disposition != nullptr) {
    *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  }
  if (names->empty() && PredefinedRoot(key)) {
    *result = key;
  } else {
    *result = Handles().Add(OpenKey{base->root, std::move(stored), desired});
  }
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* dataSize) {
  if (reserved != nullptr || (data != nullptr && dataSize == nullptr)) {
    return ERROR_INVALID_PARAMETER;
  }
  auto open = Resolve(key);
  if (!open) {
    return ERROR_INVALID_HANDLE;
  }
  if ((open->access & KEY_QUERY_VALUE) == 0) {
    return ERROR_ACCESS_DENIED;
  }
  if (open->runKey) {
    return QueryRunKeyValue(valueName, type, data, dataSize);
  }
  RegistryKey tree("");
  if (const LONG loaded = RegistryStore::Load(open->root, tree); loaded != ERROR_SUCCESS) {
    return loaded;
  }
  // Values the user stored win over the desktop's associations.
  const RegistryKey* found = tree.Find(open->path);
  const RegistryValue* value = found != nullptr ? found->FindValue(ValueName(valueName)) : nullptr;
  if (value == nullptr) {
    if (auto desktop = DesktopValue(*open, valueName)) {
      return ReturnString(*desktop, type, data, dataSize);
    }
    return found == nullptr ? ERROR_KEY_DELETED : ERROR_FILE_NOT_FOUND;
  }
  if (type != nullptr) {
    *type = value->type;
  }
  const auto size = static_cast<DWORD>(value->data.size());
  if (data != nullptr && *dataSize < size) {
    *dataSize = size;
    return ERROR_MORE_DATA;
  }
  if (data != nullptr && size > 0) {
    // Values are bytes: a string comes back with exactly the terminator it
    // was stored with, or none.
    std::memcpy(data, value->data.data(), size);  // NOLINT(bugprone-not-null-terminated-result)
  }
  if (dataSize != nullptr) {
    *dataSize = size;
  }
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD /*reserved*/, DWORD type, const BYTE* data,
                    DWORD dataSize) {
  if (data == nullptr && dataSize > 0) {
    return ERROR_INVALID_PARAMETER;
  }
  auto open = Resolve(key);
  if (!open) {
    return ERROR_INVALID_HANDLE;
  }
  if ((open->access & KEY_SET_VALUE) == 0) {
    return ERROR_ACCESS_DENIED;
  }
  if (open->runKey) {
    return SetRunKeyValue(valueName, type, data, dataSize);
  }
  std::string bytes =
      data == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(data), dataSize);
  return ChangeKey(*open, [&](RegistryKey* found, bool& dirty) {
    found->SetValue(ValueName(valueName), type, std::move(bytes));
    dirty = true;
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName) {
  auto open = Resolve(key);
  if (!open) {
    return ERROR_INVALID_HANDLE;
  }
  if ((open->access & KEY_SET_VALUE) == 0) {
    return ERROR_ACCESS_DENIED;
  }
  if (open->runKey) {
    return detail::DeleteRunValue(ValueName(valueName));
  }
  return ChangeKey(*open, [&](RegistryKey* found, bool& dirty) {
    if (!found->RemoveValue(ValueName(valueName))) {
      return ERROR_FILE_NOT_FOUND;
    }
    dirty = true;
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteTreeA(HKEY key, LPCSTR subKey) {
  auto open = Resolve(key);
  if (!open) {
    return ERROR_INVALID_HANDLE;
  }
  if ((open->access & kAnyWriteRight) == 0) {
    return ERROR_ACCESS_DENIED;
  }
  auto names = SplitPath(subKey);
  if (!names) {
    return ERROR_INVALID_PARAMETER;
  }
  return ChangeKey(*open, [&](RegistryKey* found, bool& dirty) {
    if (names->empty()) {
      dirty = !found->Values().empty() || !found->Subkeys().empty();
      found->RemoveAll();
      return ERROR_SUCCESS;
    }
    const std::vector<std::string> parentPath(names->begin(), names->end() - 1);
    RegistryKey* parent = found->Find(parentPath);
    if (parent == nullptr || !parent->RemoveSubkey(names->back())) {
      return ERROR_FILE_NOT_FOUND;
    }
    dirty = true;
    return ERROR_SUCCESS;
  });
}

LONG RegCloseKey(HKEY key) {
  if (PredefinedRoot(key)) {
    return ERROR_SUCCESS;
  }
  return Handles().Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // namespace registry
