#include "TMemo.h"
#include "TextCodec.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Byte strings that must come back from the editor exactly as they went in.
const std::string RoundTrips[] = {
    "plain ascii",
    "日本語とEnglish",
    "\xff\xfe broken \x80\xc0\xaf overlong \xed\xa0\x80 surrogate \xf4\x90\x80\x80 too high",
    "cut short \xe6\x97",
    "\xe2\x80\xa9 paragraph separator, \xef\xb7\x90 frame marker",
    "\xed\xb2\x80 looks like an escape",
    "emoji \xf0\x9f\x93\x9d and \x01 and \t tab",
};

TEST(EditorText, BytesSurviveTheEditorUnchanged)
{
    QWidget parent;
    TMemo memo(&parent, "memo");
    for (const std::string& bytes : RoundTrips) {
        EXPECT_EQ(TextToBytes(BytesToText(bytes)), bytes);
        memo.Lines().SetText(bytes + "\r\nsecond\r\n");
        ASSERT_EQ(memo.Lines().Count(), 2) << bytes;
        EXPECT_EQ(memo.Lines().Strings(0), bytes);
        EXPECT_EQ(memo.Lines().Text(), bytes + "\r\nsecond\r\n");
    }
}

TEST(EditorText, LinesAreTheLogicalLinesWhateverTheWrap)
{
    QWidget parent;
    TMemo memo(&parent, "memo");
    memo.resize(60, 200);
    parent.show();
    const std::string longLine(5000, 'w');
    memo.Lines().SetText(longLine + "\r\n\r\nend");
    QCoreApplication::processEvents();
    EXPECT_EQ(memo.Lines().Count(), 3);
    EXPECT_EQ(memo.Lines().Strings(0), longLine);
    EXPECT_EQ(memo.Lines().Text(), longLine + "\r\n\r\nend\r\n");
}

TEST(EditorText, OnlyOneTrailingEmptyLineIsLeftOut)
{
    QWidget parent;
    TMemo memo(&parent, "memo");
    const struct {
        QString text;
        int count;
    } cases[] = {{"", 0}, {"a", 1}, {"a\n", 1}, {"a\n\n", 2}, {"\n", 1}};
    for (const auto& c : cases) {
        memo.Editor()->setPlainText(c.text);
        EXPECT_EQ(memo.Lines().Count(), c.count) << c.text.toStdString();
    }
    memo.Lines().Clear();
    memo.Lines().Add("x");
    memo.Lines().Add("y");
    EXPECT_EQ(memo.Editor()->toPlainText(), QStringLiteral("x\ny\n"));
}

} // namespace

namespace {

TEST(EditorText, ChangedTellsEditsFromTheStoredPage)
{
    QWidget parent;
    TMemo memo(&parent, "memo");
    TStrings& lines = memo.Lines();
    lines.SetText("stored\r\n");
    EXPECT_FALSE(lines.Changed());
    QTest::keyClicks(memo.Editor(), QStringLiteral("x"));
    EXPECT_TRUE(lines.Changed());
    lines.MarkUnchanged();
    EXPECT_FALSE(lines.Changed());
    lines.Add("added");
    EXPECT_TRUE(lines.Changed());
    lines.SetText("");
    lines.Clear();
    EXPECT_TRUE(lines.Changed());
}

} // namespace

namespace {

// A no-break space, a line separator, a byte that is not UTF-8 and a tab, in two lines.
const std::string Kept = "no\xc2\xa0" "break\xe2\x80\xa8sep \xff\tend\r\nsecond\r\n";

TEST(EditorText, CopyCutAndPasteWithinTheMemoKeepTheBytes)
{
    QWidget parent;
    TMemo memo(&parent, "memo");
    QPlainTextEdit* editor = memo.Editor();
    memo.Lines().SetText(Kept);

    memo.SelectAll();
    editor->copy();
    const QString carried = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(carried.contains(QChar(0x00A0))) << "the clipboard got a plain space";
    EXPECT_TRUE(carried.contains(QChar(0x2028))) << "the clipboard got a line break";
    editor->moveCursor(QTextCursor::End);
    editor->paste();
    EXPECT_EQ(memo.Lines().Text(), Kept + Kept);

    memo.Lines().SetText(Kept);
    memo.SelectAll();
    editor->cut();
    EXPECT_EQ(memo.Lines().Text(), "");
    editor->paste();
    editor->paste();
    EXPECT_EQ(memo.Lines().Text(), Kept + Kept);
}

TEST(EditorText, TextPastedFromElsewhereTakesEveryLineEnding)
{
    QWidget parent;
    TMemo memo(&parent, "memo");
    QGuiApplication::clipboard()->setText(QStringLiteral("one\r\ntwo\nthree\rfour\u00a0five"));
    memo.Editor()->paste();
    EXPECT_EQ(memo.Lines().Text(), "one\r\ntwo\r\nthree\r\nfour\xc2\xa0" "five\r\n");
}

} // namespace
