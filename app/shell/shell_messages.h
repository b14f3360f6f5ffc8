#pragma once
// The shell's own command and colours. The messages, command numbers and
// child ids are the pages' (app/pages/page_messages.h), the screen modes the
// document's (app/document/page_state.h).

#include <cstdint>

#include "app/document/page_state.h"
#include "app/pages/page_messages.h"
#include "app/resources/strings.h"
#include "platform/gfx/color.h"

// The tab strip's labels, left to right.
inline constexpr uint32_t kTabLabels[] = {IDS_LOOKUP_TAB, IDS_STUDY_TAB, IDS_MYWORD_TAB};

// The frame's own command.
constexpr UINT ID_BACK = 32771;

constexpr COLORREF kDarkGreen = RGB(0, 65, 0);
constexpr COLORREF kTabGrey = RGB(156, 156, 156);
constexpr COLORREF kWhite = RGB(255, 255, 255);
