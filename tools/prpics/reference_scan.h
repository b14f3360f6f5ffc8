#pragma once
// Finds the numeric references (&#N;) used in the definitions of a dictionary
// source: tab-separated lines "headword<TAB>definition", where lines starting
// with '#' are header or comment lines. Headwords and header strings are left
// out: their references are characters for the page, not pictures.

#include <cstdint>
#include <set>
#include <string>

// Adds the code of every well-formed reference in the definition column of
// text to codes. A '&#' not followed by 1 to 7 digits and ';' is skipped.
void ScanDefinitionReferences(const std::string& text, std::set<uint32_t>& codes);
// Reads the file at path and scans it. 0, or -1 when it cannot be read.
int ScanSourceFile(const std::string& path, std::set<uint32_t>& codes);
