#pragma once
// The screen modes of the document and the shell's colours. The messages,
// command numbers and child ids are the pages' (app/pages/page_messages.h).

#include <cstdint>

#include "app/pages/page_messages.h"
#include "platform/gfx/color.h"

constexpr int32_t kModeList = 1;
constexpr int32_t kModeDefinition = 2;
constexpr int32_t kModeStudy = 3;
constexpr int32_t kModeMyWord = 4;

// The frame's own command.
constexpr UINT ID_BACK = 32771;

constexpr COLORREF kDarkGreen = RGB(0, 65, 0);
constexpr COLORREF kTabGrey = RGB(156, 156, 156);
constexpr COLORREF kWhite = RGB(255, 255, 255);
