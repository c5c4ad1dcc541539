/*
 * Keeps one key of a registry tree in memory, with values in a vector and subkeys as owned
 * pointers. Both are searched one by one through NamesEqual, which folds only ASCII letters.
 * Adding a subkey or setting a value reuses an entry whose name matches in any case, so a name
 * occurs once per key and keeps the case it was first given. Equality, by contrast, compares
 * names, order and bytes exactly.
 */
#include "platform/registry/internal/RegistryKey.h"

#include <algorithm>

namespace registry {
namespace {
// Folds only 'A' to 'Z', so bytes above 0x7f, including UTF-8 sequences, pass through unchanged,
// and "Ä" and "ä" stay different names.
char Fold(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

// The size check comes first, so std::equal never reads past the end of b; folding never changes a
// length.
bool NamesEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Fold(x) == Fold(y); });
}

RegistryKey* RegistryKey::FindSubkey(std::string_view name) const {
  for (const auto& key : m_subkeys) {
    if (NamesEqual(key->m_name, name)) {
      return key.get();
    }
  }
  return nullptr;
}

// A name matching an existing subkey in another case returns that subkey with its stored case, so
// adding "run" after "Run" yields "Run". The returned reference survives later growth of the
// vector, because each key lives in its own heap allocation.
RegistryKey& RegistryKey::AddSubkey(std::string_view name) {
  if (RegistryKey* existing = FindSubkey(name)) {
    return *existing;
  }
  m_subkeys.push_back(std::make_unique<RegistryKey>(std::string(name)));
  return *m_subkeys.back();
}

bool RegistryKey::RemoveSubkey(std::string_view name) {
  auto it = std::find_if(m_subkeys.begin(), m_subkeys.end(),
                         [&](const auto& key) { return NamesEqual(key->m_name, name); });
  if (it == m_subkeys.end()) {
    return false;
  }
  m_subkeys.erase(it);
  return true;
}

void RegistryKey::RemoveAll() {
  m_values.clear();
  m_subkeys.clear();
}

const RegistryValue* RegistryKey::FindValue(std::string_view name) const {
  for (const auto& value : m_values) {
    if (NamesEqual(value.name, name)) {
      return &value;
    }
  }
  return nullptr;
}

// An existing value keeps its position and the case of its first name; only its type and data are
// replaced.
void RegistryKey::SetValue(std::string_view name, DWORD type, std::string data) {
  for (auto& value : m_values) {
    if (NamesEqual(value.name, name)) {
      value.type = type;
      value.data = std::move(data);
      return;
    }
  }
  m_values.push_back(RegistryValue{std::string(name), type, std::move(data)});
}

bool RegistryKey::RemoveValue(std::string_view name) {
  auto it = std::find_if(m_values.begin(), m_values.end(),
                         [&](const auto& value) { return NamesEqual(value.name, name); });
  if (it == m_values.end()) {
    return false;
  }
  m_values.erase(it);
  return true;
}

// An empty path returns this key itself.
RegistryKey* RegistryKey::Find(const std::vector<std::string>& path) {
  RegistryKey* key = this;
  for (const auto& name : path) {
    key = key->FindSubkey(name);
    if (key == nullptr) {
      return nullptr;
    }
  }
  return key;
}

// Unlike the lookups, names compare with case, and values and subkeys compare by position, so
// equal content in another order or case is unequal.
bool RegistryKey::operator==(const RegistryKey& other) const {
  if (m_name != other.m_name || m_values.size() != other.m_values.size() ||
      m_subkeys.size() != other.m_subkeys.size()) {
    return false;
  }
  for (size_t i = 0; i < m_values.size(); ++i) {
    const auto& a = m_values[i];
    const auto& b = other.m_values[i];
    if (a.name != b.name || a.type != b.type || a.data != b.data) {
      return false;
    }
  }
  for (size_t i = 0; i < m_subkeys.size(); ++i) {
    if (!(*m_subkeys[i] == *other.m_subkeys[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace registry
