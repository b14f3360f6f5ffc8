#pragma once
// The Lookup page class the main view makes: the page itself once the Lookup
// subsystem provides it, else an empty page in its place.

#if __has_include("app/lookup/lookup_page.h")
#include "app/lookup/lookup_page.h"
#define WORDMERE_HAS_LOOKUP_PAGE 1
#else
#include "app/shell/empty_page.h"
using LookupPage = EmptyPage;
#define WORDMERE_HAS_LOOKUP_PAGE 0
#endif
