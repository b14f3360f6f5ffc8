// Typing into an edit field: n characters typed one by one at the end of a
// field, each followed by the paint it causes, in a single-line field (the
// search field) and a multi-line one. The time must grow in proportion to n
// (the reported complexity is linear): a key's cost depends on the change,
// not on the length of the text before it.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/controls/controls.h"
#include "platform/controls/edit.h"
#include "platform/gfx/gfx.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"

namespace {

void TypeInto(benchmark::State& state, uint32_t style) {
  RegisterControlClasses();
  HFONT font = CreateFont(u"Tahoma", 14);
  const int n = static_cast<int>(state.range(0));
  const char16_t word[] = u"margin call ";
  for (auto _ : state) {
    Window field;
    field.Create(kEditClass, u"", WS_VISIBLE | WS_CHILD | style, RECT{0, 0, 240, 120}, nullptr, 1);
    SetWindowFont(&field, font, false);
    SetFocus(&field);
    ProcessPendingMessages();
    for (int k = 0; k < n; ++k) {
      SendMessage(&field, WM_CHAR, word[k % 12], 0);
      ProcessPendingMessages();
    }
    benchmark::DoNotOptimize(GetWindowTextLength(&field));
    DestroyWindow(&field);
  }
  DeleteObject(font);
  state.SetComplexityN(n);
}

void BM_TypeIntoSingleLineField(benchmark::State& state) { TypeInto(state, ES_AUTOHSCROLL); }
BENCHMARK(BM_TypeIntoSingleLineField)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_TypeIntoMultiLineField(benchmark::State& state) { TypeInto(state, ES_MULTILINE); }
BENCHMARK(BM_TypeIntoMultiLineField)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
