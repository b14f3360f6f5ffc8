#pragma once
// The page and its script, compiled into the program from page.html and
// page.js beside this file.

extern const char kWebPageHtml[];
extern const char kWebPageScript[];
