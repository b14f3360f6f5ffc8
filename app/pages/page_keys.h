#pragma once
// The keys a page passes to a definition it shows in an HTML control.

#include <cstdint>

#include "platform/win/message.h"

// Scrolls the definition in html for key: the arrows, PAGE UP and PAGE DOWN
// go to it as they are, SPACE as PAGE DOWN (PAGE UP with SHIFT held), each as
// a WM_KEYDOWN with lParam. True when key was one of these; any other key is
// left alone (nothing sent).
bool ScrollDefinitionKey(HWND html, uint32_t key, LPARAM lParam);
