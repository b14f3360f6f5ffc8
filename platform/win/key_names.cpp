/*
 * Translates key and modifier names into virtual key codes, ignoring ASCII case. KeyCodeFromName
 * computes letters, digits and function keys and finds the other names in a table;
 * ModifierKeyFromName uses a table of its own, so neither accepts the other's names.
 */
#include "platform/win/key_names.h"

#include <cstddef>

#include "platform/win/input.h"

namespace {

struct KeyName {
  // SameName folds only the caller's text, so a capital here would never match.
  const char* name;  // lower case
  uint32_t code;
};

constexpr KeyName kKeyNames[] = {
    {"return", VK_RETURN}, {"back", VK_BACK},     {"tab", VK_TAB},     {"escape", VK_ESCAPE},
    {"space", VK_SPACE},   {"delete", VK_DELETE}, {"left", VK_LEFT},   {"right", VK_RIGHT},
    {"up", VK_UP},         {"down", VK_DOWN},     {"home", VK_HOME},   {"end", VK_END},
    {"pageup", VK_PRIOR},  {"pagedown", VK_NEXT},
};

constexpr KeyName kModifierNames[] = {
    {"ctrl", VK_CONTROL}, {"control", VK_CONTROL}, {"shift", VK_SHIFT}, {"alt", VK_MENU},
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view name, const char* lower) {
  size_t i = 0;
  for (; i < name.size() && lower[i] != 0; ++i) {
    if (Lower(name[i]) != lower[i]) return false;
  }
  // Both must end together, so neither "pageu" nor "pageupx" matches "pageup".
  return i == name.size() && lower[i] == 0;
}

template <size_t N>
uint32_t Find(std::string_view name, const KeyName (&table)[N]) {
  for (const KeyName& k : table) {
    if (SameName(name, k.name)) return k.code;
  }
  return 0;
}

}  // namespace

uint32_t KeyCodeFromName(std::string_view name) {
  if (name.size() == 1) {
    const char c = Lower(name[0]);
    if (c >= 'a' && c <= 'z') return static_cast<uint32_t>(c - 'a' + 'A');
    if (c >= '0' && c <= '9') return static_cast<uint32_t>(c);
    return 0;
  }
  if (const uint32_t code = Find(name, kKeyNames)) return code;
  // F1 ... F12: "f" and the number in decimal digits.
  if (name.size() >= 2 && Lower(name[0]) == 'f') {
    uint32_t n = 0;
    for (size_t i = 1; i < name.size(); ++i) {
      if (name[i] < '0' || name[i] > '9') return 0;
      n = n * 10 + static_cast<uint32_t>(name[i] - '0');
      // Checked after each digit, so a long number cannot overflow n: "F123" stops at 123.
      if (n > 12) return 0;
    }
    // F5 gives 0x70 + 5 - 1 = 0x74; "F0" falls through to 0.
    if (n >= 1) return VK_F1 + n - 1;
  }
  return 0;
}

uint32_t ModifierKeyFromName(std::string_view name) {
  return Find(name, kModifierNames);
}
