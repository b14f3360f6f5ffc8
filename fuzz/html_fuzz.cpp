// An HTML page for the viewer control: the first byte picks the zoom level,
// the second the page width; the rest is the source. It is parsed, its
// pictures read (one picture file exists: file://\p\1.bmp), laid out and
// painted with a selection, and the layout's promises are checked: the lines
// cover the text in order without overlapping, fragments stay inside their
// lines, hit tests and words stay inside the text.

#include <algorithm>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/gfx/gfx.h"
#include "platform/html/html_layout.h"
#include "platform/html/html_test_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static FontCache* fonts = new FontCache;  // fonts live as long as the process
  const int zoom = data[0] % kZoomLevels;
  const int width = 20 + data[1];
  const std::string html(reinterpret_cast<const char*>(data + 2), size - 2);

  fuzz::MemoryFiles files;
  files.files[u"\\p\\1.bmp"] = SolidBmp(5, 9, RGB(0, 0, 255));

  FUZZ_CHECK(LimitNesting(html, kMaxNesting).size() <= html.size());
  PageContent content;
  BuildPageContent(html, &content);
  const auto n = static_cast<uint32_t>(content.text.size());
  FUZZ_CHECK(n <= 2 * html.size() + 2);
  FUZZ_CHECK(content.styles.size() >= 1 && content.styles.size() <= kMaxStyles);
  FUZZ_CHECK(content.images.size() <= kMaxImages);
  FUZZ_CHECK(static_cast<size_t>(std::count(content.text.begin(), content.text.end(),
                                            kObjectChar)) == content.images.size());
  for (const StyleRun& r : content.runs) FUZZ_CHECK(r.start < n && r.style < content.styles.size());

  PagePictures pictures;
  pictures.Load(content.images);
  FUZZ_CHECK(pictures.Pictures().size() == content.images.size());
  PageLayout layout;
  layout.Build(&content, &pictures.Pictures(), fonts, zoom, width);

  uint32_t covered = 0;
  int bottom = 0;
  for (const PageLayout::Line& l : layout.Lines()) {
    FUZZ_CHECK(l.start == covered && l.end > l.start && l.end <= n);
    FUZZ_CHECK(l.top >= bottom && l.height > 0);
    bottom = l.top + l.height;
    covered = l.end;
    for (uint32_t f = l.fragmentBegin; f < l.fragmentEnd; ++f) {
      const PageLayout::Fragment& g = layout.Fragments()[f];
      FUZZ_CHECK(g.start >= l.start && g.end <= l.end && g.start < g.end);
    }
  }
  FUZZ_CHECK(covered == n);
  FUZZ_CHECK(n == 0 || layout.Height() >= bottom);

  for (int y = -3; y < layout.Height() + 7; y += 5) {
    const uint32_t at = layout.OffsetAt((y * 7) % (width + 10) - 5, y);
    FUZZ_CHECK(at <= n);
    uint32_t start = 0, end = 0;
    WordAt(content, at, &start, &end);
    FUZZ_CHECK(start <= end && end <= n);
    FUZZ_CHECK(CopiedText(content, start, end).size() <= 2 * size_t{end - start});
    if (y > 400) break;
  }
  Surface surface(std::max(1, width), 120);
  HDC dc = CreateSurfaceDC(&surface, POINT{0, 0}, Region(surface.Bounds()));
  layout.Paint(dc, 0, 120, 0, n / 3, n);
  layout.Paint(dc, 0, 120, std::max(0, layout.Height() - 120), 0, n);
  DeleteDC(dc);
  return 0;
}
