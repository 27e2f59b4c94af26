/*
 * Drives TPageNavigation against a real TMemoList whose file lies in a temporary folder. The store
 * shows its pages in an editor, while the navigation moves the store and reports through two
 * callbacks: one receives the label text, the other, which is optional, the index of the page
 * about to be shown. Start has to hand over the store before a step has any effect. Page indexes
 * count from 0 and labels from 1, so page 0 reads "- 1 -".
 */
#include "PageNavigation.h"
#include "TStringList.h"
#include "TestSupport.h"
#include "iMemo.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An editor that counts how often its whole text is replaced.
class TCountingEditor final : public TStrings {
public:
    int Count() const override { return static_cast<int>(m_lines.size()); }
    std::string Strings(int index) const override { return m_lines.at(static_cast<size_t>(index)); }
    void Clear() override { m_lines.clear(); }
    void Add(const std::string& line) override { m_lines.push_back(line); }
    void SetText(const std::string& text) override
    {
        // Counted before the base class does the work, so only replacements of the whole text
        // count, not single calls of Add or Clear.
        ++Shows;
        TStrings::SetText(text);
    }
    int Shows = 0;

private:
    std::vector<std::string> m_lines;
};

TEST(PageNavigation, StartLabelsTheFirstPageThatTheStoreShowedOnce)
{
    TTempDir dir;
    // A line holding just the byte 1 ends each page, so this file has two pages, "one" and "two".
    WriteBytes(dir.File("pagememo.dat"), "one\r\n\x01\r\ntwo\r\n\x01\r\n");
    TCountingEditor editor;
    TMemoList store(editor, dir.File("pagememo.dat"));
    std::string label;
    TPageNavigation navigation([&](const std::string& text) { label = text; });
    navigation.Start(&store);
    // One replacement in all, for creating the store and starting the navigation together: Start
    // must label the page without showing it again.
    EXPECT_EQ(editor.Shows, 1);
    EXPECT_EQ(editor.Text(), "one\r\n");
    EXPECT_EQ(label, "- 1 -");
    EXPECT_EQ(navigation.PageNo(), 0);
    navigation.Step(+1);
    EXPECT_EQ(editor.Text(), "two\r\n");
    EXPECT_EQ(label, "- 2 -");
}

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
    // Stepping back stops at the first page, while stepping on past the last one adds a page. The
    // indexes run 0, 0, 0, 1, 2, 1, and the last step back removes nothing, so three pages remain.
    const int steps[] = {-1, -1, -1, +1, +1, -1};
    const char* labels[] = {"- 1 -", "- 1 -", "- 1 -", "- 2 -", "- 3 -", "- 2 -"};
    for (size_t i = 0; i < std::size(steps); ++i) {
        navigation.Step(steps[i]);
        EXPECT_EQ(label, labels[i]) << i;
    }
    EXPECT_EQ(store.PageCount(), 3);
}

TEST(PageNavigation, WhatRunsBeforeAFlipLandsOnThePageLeft)
{
    TTempDir dir;
    WriteBytes(dir.File("pagememo.dat"), "one\r\n\x01\r\ntwo\r\n\x01\r\n");
    TStringList editor;
    TMemoList store(editor, dir.File("pagememo.dat"));
    std::string finished = "first";
    int announced = -1;
    // As an input method's composition would be committed into the editor at the cursor.
    TPageNavigation navigation([](const std::string&) {},
                               [&](int page) {
                                   // The callback must run before the store takes the editor's
                                   // text for the page being left; run later, the line would land
                                   // on the page arrived at.
                                   editor.Add(finished);
                                   announced = page;
                               });
    navigation.Start(&store);
    navigation.Step(+1);
    EXPECT_EQ(announced, 1);
    // The callback holds this variable by reference, so the next flip adds "second" while page two
    // is still shown.
    finished = "second";
    navigation.Go(0);
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(editor.Text(), "one\r\nfirst\r\n");
    navigation.Step(+1);
    EXPECT_EQ(editor.Text(), "two\r\nsecond\r\n");
}

// The page a flip announces is the page the store then shows: back from the first page, on
// to a new page past the last, and to a page found.
TEST(PageNavigation, AFlipAnnouncesThePageTheStoreShows)
{
    TTempDir dir;
    WriteBytes(dir.File("pagememo.dat"), "one\r\n\x01\r\ntwo\r\n\x01\r\n");
    TStringList editor;
    TMemoList store(editor, dir.File("pagememo.dat"));
    int announced = -1;
    TPageNavigation navigation([](const std::string&) {}, [&](int page) { announced = page; });
    navigation.Start(&store);
    // From page 0 the flips lead to 0, 0, 1, 2, 3, 2, 0 and 3. Two of them add a page to the two
    // stored ones, hence four at the end.
    const struct {
        int Step; // 0: go to page Go
        int Go;
    } flips[] = {{-1, 0}, {-1, 0}, {+1, 0}, {+1, 0}, {+1, 0}, {-1, 0}, {0, 0}, {0, 3}};
    for (const auto& flip : flips) {
        if (flip.Step != 0)
            navigation.Step(flip.Step);
        else
            navigation.Go(flip.Go);
        EXPECT_EQ(announced, store.Current()) << flip.Step << " " << flip.Go;
    }
    EXPECT_EQ(store.PageCount(), 4);
}

} // namespace
