// Verb lists: an enumerator over the verbs an object describes, and the
// verbs a class registered.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/com/Bstr.h"
#include "platform/com/Guid.h"
#include "platform/com/Object.h"
#include "platform/com/OleObject.h"
#include "platform/com/PropertyPages.h"
#include "platform/com/internal/RegistryText.h"
#include "platform/registry/Registry.h"

namespace com {
namespace {

// Verb numbers probed below a class's Verb key: the platform has no key
// enumeration here, and classes register their verbs from 0 upwards.
constexpr LONG kHighestRegisteredVerb = 31;

// Hands out a fixed list of verbs by position; m_next is the index of the next entry that Next
// will return.
class VerbEnumerator final : public Object<VerbEnumerator, IEnumOLEVERB> {
 public:
  VerbEnumerator(std::vector<VerbEntry> entries, std::size_t next)
      : m_entries(std::move(entries)), m_next(next) {}

  HRESULT Next(ULONG count, OLEVERB* verbs, ULONG* fetched) override {
    // A single verb may be asked for without a count pointer, but more than one needs it.
    if (verbs == nullptr || (count > 1 && fetched == nullptr)) {
      return E_POINTER;
    }
    ULONG given = 0;
    for (; given < count && m_next < m_entries.size(); ++given, ++m_next) {
      const VerbEntry& entry = m_entries[m_next];
      LPOLESTR name = CoTaskMemString(entry.name);
      // When a name cannot be copied, the loop stops before m_next moves, so this call gives
      // S_FALSE and that entry is offered again on the next call.
      if (name == nullptr) {
        break;
      }
      verbs[given] = OLEVERB{entry.verb, name, entry.menuFlags, entry.attributes};
    }
    if (fetched != nullptr) {
      *fetched = given;
    }
    return given == count ? S_OK : S_FALSE;
  }

  HRESULT Skip(ULONG count) override {
    // Skipping is clamped to what remains: with 3 entries and m_next at 1, Skip(5) moves to 3 and
    // returns S_FALSE.
    const std::size_t left = m_entries.size() - m_next;
    m_next += std::min<std::size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }

  HRESULT Reset() override {
    m_next = 0;
    return S_OK;
  }

  HRESULT Clone(IEnumOLEVERB** copy) override {
    if (copy == nullptr) {
      return E_POINTER;
    }
    *copy = VerbEnumerator::Create(m_entries, m_next).Detach();
    return S_OK;
  }

 private:
  const std::vector<VerbEntry> m_entries;
  std::size_t m_next;
};

// "name,menu flags,attributes"; the flags may be missing.
VerbEntry ParseRegisteredVerb(LONG verb, const std::string& text) {
  VerbEntry entry;
  entry.verb = verb;
  // For "Edit,0,2" the name is "Edit", the menu flags 0 and the attributes 2; strtoul stops at the
  // next comma, so each number is read on its own. For "Open" only the name is set.
  const std::size_t first = text.find(',');
  entry.name = text.substr(0, first);
  if (first != std::string::npos) {
    const std::size_t second = text.find(',', first + 1);
    entry.menuFlags = static_cast<DWORD>(std::strtoul(text.c_str() + first + 1, nullptr, 10));
    if (second != std::string::npos) {
      entry.attributes = static_cast<DWORD>(std::strtoul(text.c_str() + second + 1, nullptr, 10));
    }
  }
  return entry;
}

}  // namespace

HRESULT CreateVerbEnumerator(std::vector<VerbEntry> entries, IEnumOLEVERB** verbs) {
  if (verbs == nullptr) {
    return E_POINTER;
  }
  *verbs = VerbEnumerator::Create(std::move(entries), 0).Detach();
  return S_OK;
}

HRESULT OleRegEnumVerbs(REFCLSID clsid, IEnumOLEVERB** verbs) {
  if (verbs == nullptr) {
    return E_POINTER;
  }
  *verbs = nullptr;
  const std::string key = "CLSID\\" + FormatGuid(clsid) + "\\Verb\\";
  std::vector<VerbEntry> entries;
  // Each verb number from 0 to the highest probed is read from its own key, and absent numbers are
  // skipped, so verbs registered at 0 and 2 give two entries.
  for (LONG verb = 0; verb <= kHighestRegisteredVerb; ++verb) {
    std::string text;
    if (detail::ReadRegistryString(registry::HKEY_CLASSES_ROOT, key + std::to_string(verb), nullptr,
                                   text) == ERROR_SUCCESS) {
      entries.push_back(ParseRegisteredVerb(verb, text));
    }
  }
  if (entries.empty()) {
    // When no verb is registered, *verbs stays null and this error is returned.
    return OLEOBJ_E_NOVERBS;
  }
  return CreateVerbEnumerator(std::move(entries), verbs);
}

}  // namespace com
