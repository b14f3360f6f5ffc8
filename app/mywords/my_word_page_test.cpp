#include "app/mywords/my_word_page.h"

#include "app/mywords/testing/page_test_support.h"

namespace {

using page_test::PageFixture;

class MyWordPageTest : public PageFixture {};

}  // namespace
