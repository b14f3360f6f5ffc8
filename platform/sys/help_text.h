#pragma once
// Help texts on the terminal the program was started from: how wide it is,
// and text broken into lines that fit it.

#include <cstddef>
#include <string>

// The width help is wrapped to: $COLUMNS when it holds a number from 20 to
// 1000, else the width of the terminal on standard output, else 80.
size_t HelpWidth();
// text broken at spaces into lines of at most width columns (a longer word
// stands alone on its line; UTF-8 characters count one column each); the
// first line starts after `used` columns already taken, the others after
// indent spaces. Ends with a newline.
std::string WrapText(const std::string& text, size_t width, size_t indent, size_t used);
// Each paragraph of text (split at line feeds) wrapped as WrapText does,
// every line indented by indent spaces.
std::string WrapParagraphs(const std::string& text, size_t width, size_t indent);
