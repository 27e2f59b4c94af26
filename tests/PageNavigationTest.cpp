#include "PageNavigation.h"
#include "TStringList.h"
#include "TestSupport.h"
#include "iMemo.h"

#include <gtest/gtest.h>

namespace {

TEST(PageNavigation, StepsFromThePageShownAndLabelsItOneBased)
{
    TTempDir dir;
    TStringList editor;
    TMemoList store(editor, dir.File("pagememo.dat"));
    std::string label;
    TPageNavigation navigation([&](const std::string& text) { label = text; });
    navigation.Step(+1); // no store yet: nothing happens
    EXPECT_EQ(label, "");
    navigation.Start(&store);
    EXPECT_EQ(label, "- 1 -");
    const int steps[] = {-1, -1, -1, +1, +1, -1};
    const char* labels[] = {"- 1 -", "- 1 -", "- 1 -", "- 2 -", "- 3 -", "- 2 -"};
    for (size_t i = 0; i < std::size(steps); ++i) {
        navigation.Step(steps[i]);
        EXPECT_EQ(label, labels[i]) << i;
    }
    EXPECT_EQ(store.PageCount(), 3);
}

} // namespace
