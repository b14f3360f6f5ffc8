// The HTML viewer control's work for one page: parse the source, read the
// pictures, lay the page out at the control's width and paint what shows of
// it (197 x 180, the Lookup page's control beside its scroll bar). A typical
// entry is about 1 KB of source with a dozen pronunciation pictures; a long
// one about 20 KB.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/gfx/gfx.h"
#include "platform/html/html_layout.h"
#include "platform/html/html_test_support.h"
#include "platform/sys/memory_file_system.h"

namespace {

// Times the whole way of one page from HTML source to pixels. Page joins a head, one or more
// copies of Body and a tail. Run puts the pictures that Body names into an in-memory file system,
// then parses, loads, lays out and paints in each pass. Every step works on what the one before it
// left in the shared content, pictures and layout objects, so their order is fixed. The two
// benchmarks differ only in the page size they ask for.
constexpr int kWidth = 197;
constexpr int kHeight = 180;

const char kHead[] =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
    "<title>Detail</title></head><body><h3>algorithmic trading</h3>";

std::string Picture(int n) {
  return "<img src=\"file://\\Program Files\\Quarnel\\Wordmere\\Finance\\pr_img\\" +
         std::to_string(n) + ".bmp\" valign=\"absmiddle\">";
}

std::string Body() {
  return "/" + Picture(716) + Picture(230) + "lg" + Picture(601) + Picture(712) + "r" +
         Picture(618) + Picture(240) + "m" + Picture(618) + "k " + Picture(712) + "tre" +
         Picture(618) + "d" + Picture(618) + Picture(331) +
         "/ <i>noun</i><br>Trading in which computer programs decide when, how and at what "
         "price to place orders, following preset rules based on price, timing, volume or "
         "models. Large investors use it to break big orders into small pieces that move the "
         "market less.<br><font size=\"2\"><i>Example:</i> The pension fund used algorithmic "
         "trading to sell its position over two days.</font><br>See also <b>high-frequency "
         "trading</b>, <b>slippage</b>, <b>technical analysis</b>.<br>";
}

const char kTail[] =
    "<br>&#169; 2026 the Wordmere authors. The text of this dictionary is published under "
    "the Creative Commons Attribution 4.0 International license (CC BY 4.0).</body></html>";

// Copies of Body are added while the page stays below bytes; the tail is not counted. The first
// copy goes in whatever the size: its 11 picture tags of 92 bytes make 1012, so Page(1000) holds
// just one.
std::string Page(size_t bytes) {
  std::string page = kHead + Body();
  while (page.size() + Body().size() < bytes) page += Body();
  return page + kTail;
}

void Run(benchmark::State& state, const std::string& page) {
  ScopedMemoryFiles files;
  // The seven different numbers among the pictures of Body; a new number there needs its file here
  // too.
  for (int n : {716, 230, 601, 712, 618, 240, 331}) {
    files.fs.files[u"\\Program Files\\Quarnel\\Wordmere\\Finance\\pr_img\\" +
                   FromUtf8(std::to_string(n)) + u".bmp"] = SolidBmp(7, 14, RGB(0, 0, 0));
  }
  Surface screen(kScreenWidth, kScreenHeight);
  HDC dc = CreateSurfaceDC(&screen, POINT{20, 25}, Region(RECT{20, 25, 20 + kWidth, 25 + kHeight}));
  // Made once outside the loop, so their construction is not timed and each pass works on the same
  // objects.
  FontCache fonts;
  PageContent content;
  PagePictures pictures;
  PageLayout layout;
  for (auto _ : state) {
    BuildPageContent(page, &content);
    pictures.Load(content.images);
    layout.Build(&content, &pictures.Pictures(), &fonts, 1, kWidth);
    layout.Paint(dc, 0, kHeight, 0, 0, 0);
    benchmark::DoNotOptimize(screen.Data());
  }
  state.counters["bytes"] = static_cast<double>(page.size());
  state.counters["lines"] = static_cast<double>(layout.Lines().size());
  DeleteDC(dc);
}

void BM_TypicalEntry(benchmark::State& state) { Run(state, Page(1000)); }
BENCHMARK(BM_TypicalEntry)->Unit(benchmark::kMicrosecond);

void BM_LongEntry(benchmark::State& state) { Run(state, Page(20000)); }
BENCHMARK(BM_LongEntry)->Unit(benchmark::kMicrosecond);

}  // namespace
