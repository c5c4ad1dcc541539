// Any bytes as an INI file: reading must not crash, and a write must read
// back while every other entry keeps its value.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/profile/internal/IniDocument.h"

namespace {

// A plain name from a byte, so the write itself is always well-formed.
std::string NameFrom(uint8_t byte) {
  static const char* const kNames[] = {"General", "general", "Keys", "A", "b", "Key12", "x y"};
  return kNames[byte % 7];
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) {
    profile::IniDocument doc(std::string(reinterpret_cast<const char*>(data), size));
    doc.Get("General", "Key");
    return 0;
  }
  const std::string section = NameFrom(data[0]);
  const std::string key = NameFrom(data[1]);
  const int action = data[2] % 3;
  const std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);

  profile::IniDocument doc(text);
  // Every entry readable before the change, as (section, key, value).
  struct Entry {
    std::string section, key;
    std::optional<std::string> value;
  };
  std::vector<Entry> before;
  for (const auto& s : doc.SectionNames()) {
    for (const auto& k : doc.KeyNames(s)) {
      before.push_back({s, k, doc.Get(s, k)});
      Check(before.back().value.has_value());
    }
  }

  const std::string value = "v" + std::to_string(size);
  if (action == 0) {
    doc.Set(section, key, value);
    Check(doc.Get(section, key) == value);
  } else if (action == 1) {
    doc.RemoveKey(section, key);
  } else {
    doc.RemoveSection(section);
  }
  const profile::IniDocument reread(doc.Text());
  Check(reread.Get(section, key) == doc.Get(section, key));

  auto same = [](const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(a[i])) !=
          std::tolower(static_cast<unsigned char>(b[i])))
        return false;
    }
    return true;
  };
  for (const auto& e : before) {
    if (same(e.section, section) && (action == 2 || same(e.key, key))) continue;
    Check(reread.Get(e.section, e.key) == e.value);
  }
  return 0;
}
