#include "app/engine/file_dictionary.h"

int FileDictionary::ShowDefinition(HWND, int32_t, uint32_t) { return -1; }
