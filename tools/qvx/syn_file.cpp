/*
 * Reads the records in one pass and appends them to *out without clearing it, so the record number
 * in an error also counts whatever *out held before the call.
 */
#include "tools/qvx/syn_file.h"

namespace qvx {

bool ParseSyn(std::string_view bytes, std::vector<Synonym>* out, std::string* error) {
  for (size_t p = 0; p < bytes.size();) {
    const size_t nul = bytes.find('\0', p);
    if (nul == std::string_view::npos || bytes.size() - (nul + 1) < 4) {
      *error = "synonym " + std::to_string(out->size() + 1) + " is cut short";
      return false;
    }
    Synonym s;
    s.word = std::string(bytes.substr(p, nul - p));
    // Read as unsigned, so a byte of 0x80 or more isn't sign-extended into the higher ones.
    const auto* n = reinterpret_cast<const unsigned char*>(bytes.data() + nul + 1);
    s.entry = static_cast<uint32_t>(n[0]) << 24 | static_cast<uint32_t>(n[1]) << 16 |
              static_cast<uint32_t>(n[2]) << 8 | n[3];
    out->push_back(std::move(s));
    p = nul + 5;
  }
  return true;
}

}  // namespace qvx
