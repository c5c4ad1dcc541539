#pragma once
// One key of a registry root in memory: its values in the order they were
// first set, and its subkeys in the order they were created. Names compare
// without regard to ASCII letter case and keep their case.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

namespace registry {

struct RegistryValue {
  std::string name;  // empty: the key's default value
  DWORD type = 0;
  std::string data;  // the stored bytes, exactly as given
};

bool NamesEqual(std::string_view a, std::string_view b);

class RegistryKey {
 public:
  explicit RegistryKey(std::string name) : m_name(std::move(name)) {}

  const std::string& Name() const { return m_name; }
  const std::vector<RegistryValue>& Values() const { return m_values; }
  const std::vector<std::unique_ptr<RegistryKey>>& Subkeys() const { return m_subkeys; }

  RegistryKey* FindSubkey(std::string_view name) const;
  // The subkey `name`, created at the end when missing.
  RegistryKey& AddSubkey(std::string_view name);
  bool RemoveSubkey(std::string_view name);
  void RemoveAll();

  const RegistryValue* FindValue(std::string_view name) const;
  // Replaces the value of that name in its place, or appends a new one.
  void SetValue(std::string_view name, DWORD type, std::string data);
  bool RemoveValue(std::string_view name);

  // The key at `path` below this one; null when a component is missing.
  RegistryKey* Find(const std::vector<std::string>& path);

  bool operator==(const RegistryKey& other) const;

 private:
  std::string m_name;
  std::vector<RegistryValue> m_values;
  std::vector<std::unique_ptr<RegistryKey>> m_subkeys;
};

}  // namespace registry
