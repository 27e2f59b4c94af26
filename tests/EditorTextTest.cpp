/*
 * Drives a TMemo through its Lines() and through the Qt editor beneath it, and checks that both
 * views agree on bytes, line counts, wrap mode, caret, undo history and the changed flag. Text
 * goes in by SetText, by typing or by the clipboard, and comes back by Text(), which ends lines
 * with CR LF. In the tests with several pages SetPage comes first and SetText then gives that
 * page's text; a page shown again must get the text it was left with. MarkUnchanged makes the
 * present text the stored one.
 */
#include "TMemo.h"
#include "TPageDocuments.h"
#include "TextCodec.h"
#include "WrapRule.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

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
        // The codec is tried alone first, so a failure tells whether the conversion or the editor
        // lost the bytes.
        EXPECT_EQ(TextToBytes(BytesToText(bytes)), bytes);
        memo.Lines().SetText(bytes + "\r\nsecond\r\n");
        ASSERT_EQ(memo.Lines().Count(), 2) << bytes;
        EXPECT_EQ(memo.Lines().Strings(0), bytes);
        EXPECT_EQ(memo.Lines().Text(), bytes + "\r\nsecond\r\n");
    }
}

// The long line wraps into many rows at a width of 60, yet Count sees three lines: the long one,
// the empty one and "end". Text() also closes "end" with a line ending that the input lacked.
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

// A page holding a run that word wrap cannot break is wrapped anywhere, every other page at
// word boundaries; the lines stay exactly the page's.
TEST(EditorText, ARunWithoutBreakPointsIsWrappedAnywhere)
{
    QWidget parent;
    TMemo memo(&parent, "memo");
    memo.resize(120, 200);
    parent.show();
    std::string japanese;
    // size() counts UTF-8 bytes: nine characters of three bytes make 27 a round, so the loop stops
    // at 60021 bytes, about 20000 characters. There is no space in them, but Japanese text may
    // break between most characters, so word wrap must stay.
    while (japanese.size() < 60000)
        japanese += "今日の予定、会議。";
    // The limit lies between 4096 and 4097 characters without a break point. The two runs of 3000
    // exceed it only together, and the space between them makes them count apart. As one memo
    // takes the cases in turn, the 4096 case also shows the switch back from WrapAnywhere.
    const struct {
        std::string page;
        QTextOption::WrapMode mode;
    } cases[] = {
        {"short\r\n", QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"x\r\n" + std::string(20000, 'f') + "\r\ny\r\n", QTextOption::WrapAnywhere},
        {std::string(4096, 'a') + "\r\n", QTextOption::WrapAtWordBoundaryOrAnywhere},
        {std::string(4097, 'a') + "\r\n", QTextOption::WrapAnywhere},
        {"words " + std::string(3000, 'w') + " " + std::string(3000, 'w') + "\r\n",
         QTextOption::WrapAtWordBoundaryOrAnywhere},
        {japanese + "\r\n", QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"", QTextOption::WrapAtWordBoundaryOrAnywhere},
    };
    for (const auto& c : cases) {
        memo.Lines().SetText(c.page);
        QCoreApplication::processEvents();
        EXPECT_EQ(memo.Editor()->wordWrapMode(), c.mode) << c.page.substr(0, 20);
        EXPECT_EQ(memo.Lines().Text(), c.page);
        // Choosing a wrap mode for the page must not count as an edit of it.
        EXPECT_FALSE(memo.Lines().Changed());
    }
}

// Typing or pasting such a run into a page wrapped at word boundaries switches the wrap.
TEST(EditorText, PastingARunWithoutBreakPointsSwitchesTheWrap)
{
    QWidget parent;
    TMemo memo(&parent, "memo");
    memo.resize(120, 200);
    parent.show();
    // 4090 characters stay under the limit; the ten inserted below make 4100 and cross it.
    memo.Lines().SetText("first\r\n" + std::string(4090, 'k') + "\r\nlast\r\n");
    QPlainTextEdit& editor = *memo.Editor();
    ASSERT_EQ(editor.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextCursor cursor(editor.document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QStringLiteral("kkkkkkkkkk"));
    // No events are processed between the insert and this check, so the switch has to be done by
    // the time insertText returns. The insert comes through a document cursor, without any key
    // press or paste.
    EXPECT_EQ(editor.wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(memo.Lines().Text(), "first\r\n" + std::string(4100, 'k') + "\r\nlast\r\n");
    memo.Lines().SetText("first\r\n");
    EXPECT_EQ(editor.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    editor.moveCursor(QTextCursor::End);
    // The caret ends up in "next", the line after the long run, so looking only at the caret's
    // line would miss the run.
    editor.insertPlainText(QString(5000, u'z') + QStringLiteral("\nnext"));
    EXPECT_EQ(editor.wordWrapMode(), QTextOption::WrapAnywhere);
}

TEST(EditorText, OnlyOneTrailingEmptyLineIsLeftOut)
{
    QWidget parent;
    TMemo memo(&parent, "memo");
    // The document holds one block more than it has line breaks, and a last block that is empty is
    // not counted: "a\n\n" has the blocks "a", "" and "", which gives 2, while the single empty
    // block of "" gives 0.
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
    // Add ends its line with a break, so the next Add starts on a fresh line and the empty block
    // at the end stays uncounted.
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
    // Clearing counts as an edit even when the page is already empty, so the flag cannot come from
    // comparing the text with the stored one.
    lines.Clear();
    EXPECT_TRUE(lines.Changed());
}

} // namespace

namespace {

// A no-break space, a line separator, a byte that is not UTF-8 and a tab, in two lines.
const std::string Kept = "no\xc2\xa0"
                         "break\xe2\x80\xa8sep \xff\tend\r\nsecond\r\n";

TEST(EditorText, CopyCutAndPasteWithinTheMemoKeepTheBytes)
{
    QWidget parent;
    TMemo memo(&parent, "memo");
    QPlainTextEdit* editor = memo.Editor();
    memo.Lines().SetText(Kept);

    memo.SelectAll();
    editor->copy();
    // Qt's plain text export turns a no-break space into a space and a line separator into a line
    // break, so the memo has to put its own text on the clipboard for these two to survive.
    const QString carried = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(carried.contains(QChar(0x00A0))) << "the clipboard got a plain space";
    EXPECT_TRUE(carried.contains(QChar(0x2028))) << "the clipboard got a line break";
    // The text ends with a line ending, so the caret goes to the empty line after it and the
    // pasted copy starts a line of its own.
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
    // CR LF has to count as one break, not two: the four words give four lines, and Text() writes
    // CR LF for each whatever came in.
    QGuiApplication::clipboard()->setText(QStringLiteral("one\r\ntwo\nthree\rfour\u00a0five"));
    memo.Editor()->paste();
    EXPECT_EQ(memo.Lines().Text(), "one\r\ntwo\r\nthree\r\nfour\xc2\xa0"
                                   "five\r\n");
}

} // namespace

namespace {

// Pages too large to keep all: the history goes for the page left longest ago, and the text
// and caret of every page stay.
TEST(EditorText, KeptHistoriesStayWithinTheirCharacters)
{
    QWidget parent;
    TMemo memo(&parent, "memo");
    QPlainTextEdit& editor = *memo.Editor();
    // Three pages of more than half the characters kept: two of them never fit beside each other.
    const size_t lineLength = 1000;
    // The + 1 makes up for what the division drops, so a page exceeds half the limit even before
    // its line breaks are counted.
    const size_t lines = static_cast<size_t>(TPageDocuments::KeptCharacters) / 2 / lineLength + 1;
    std::vector<std::string> pages;
    for (char c : {'a', 'b', 'c'}) {
        std::string page;
        for (size_t i = 0; i < lines; ++i)
            page += std::string(lineLength, c) + "\r\n";
        pages.push_back(page);
    }
    const auto show = [&](int page) {
        memo.SetPage(page);
        memo.Lines().SetText(pages[static_cast<size_t>(page)]);
    };
    for (int page = 0; page < 3; ++page) {
        show(page);
        QTextCursor cursor(editor.document());
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 5);
        // The insert gives the page an undo step and leaves the cursor at 5 + 1 = 6, the caret
        // position expected at every later visit.
        cursor.insertText(QStringLiteral("-"));
        editor.setTextCursor(cursor);
        pages[static_cast<size_t>(page)] = memo.Lines().Text();
        memo.Lines().MarkUnchanged();
    }
    const struct {
        int Page;
        bool History;
    } visits[] = {{1, true}, {2, true}, {0, false}, {2, true}, {1, false}};
    // Page 0 lost its history when page 1 was left for page 2, since 0 and 1 do not fit together.
    // Page 1 loses its own when page 2 is left for page 0, hence false at the last visit. Page 2
    // is each time the page left most recently and keeps its history.
    for (const auto& visit : visits) {
        show(visit.Page);
        EXPECT_EQ(editor.document()->isUndoAvailable(), visit.History) << visit.Page;
        EXPECT_EQ(editor.textCursor().position(), 6) << visit.Page;
        EXPECT_EQ(memo.Lines().Text(), pages[static_cast<size_t>(visit.Page)]) << visit.Page;
    }
}

// Pages of bytes that are not all UTF-8 come back kept, bytes, caret and history, and as
// unchanged: only what was typed since makes them changed.
TEST(EditorText, PagesOfAnyBytesComeBackAsTheyWereLeft)
{
    QWidget parent;
    TMemo memo(&parent, "memo");
    QPlainTextEdit& editor = *memo.Editor();
    std::vector<std::string> pages;
    for (const std::string& bytes : RoundTrips) {
        memo.SetPage(static_cast<int>(pages.size()));
        memo.Lines().SetText(bytes + "\r\n");
        editor.moveCursor(QTextCursor::End);
        // The caret stands in the empty line after the text, so "!" becomes a second line and one
        // undo step.
        QTest::keyClicks(&editor, QStringLiteral("!"));
        pages.push_back(memo.Lines().Text());
        memo.Lines().MarkUnchanged();
    }
    for (int page = static_cast<int>(pages.size()) - 1; page >= 0; --page) {
        memo.SetPage(page);
        memo.Lines().SetText(pages[static_cast<size_t>(page)]);
        EXPECT_EQ(memo.Lines().Text(), pages[static_cast<size_t>(page)]) << page;
        EXPECT_FALSE(memo.Lines().Changed()) << page;
        // characterCount includes the block separator at the end of the document, so the last
        // caret position is one less.
        EXPECT_EQ(editor.textCursor().position(), editor.document()->characterCount() - 1) << page;
        editor.undo();
        EXPECT_EQ(memo.Lines().Text(), RoundTrips[page] + "\r\n") << page;
        // The page was marked unchanged with the "!" in it, so undoing that moves away from the
        // stored text and counts as a change.
        EXPECT_TRUE(memo.Lines().Changed()) << page;
    }
}

// A page kept comes back with its own wrap, whatever the page shown before it wanted.
TEST(EditorText, KeptPagesComeBackWithTheirOwnWrap)
{
    QWidget parent;
    TMemo memo(&parent, "memo");
    memo.resize(120, 200);
    parent.show();
    const struct {
        std::string Page;
        QTextOption::WrapMode Mode;
    } pages[] = {{"words and more words\r\n", QTextOption::WrapAtWordBoundaryOrAnywhere},
                 {std::string(20000, 'f') + "\r\n", QTextOption::WrapAnywhere}};
    // The first two steps load the pages, the last three bring them back, each right after the
    // page with the other mode.
    for (const int page : {0, 1, 0, 1, 0}) {
        memo.SetPage(page);
        memo.Lines().SetText(pages[page].Page);
        QCoreApplication::processEvents();
        EXPECT_EQ(memo.Editor()->wordWrapMode(), pages[page].Mode) << page;
        // The editor and its document each hold a wrap mode, and the two must agree after a change
        // of page.
        EXPECT_EQ(memo.Editor()->document()->defaultTextOption().wrapMode(), pages[page].Mode) << page;
        EXPECT_EQ(memo.Lines().Text(), pages[page].Page) << page;
    }
}

// The memo lays its lines out as a plain editor of the same width and font does, also after
// typing into a wrapped line.
TEST(EditorText, LinesBreakAsInAPlainEditor)
{
    QWidget parent;
    parent.resize(400, 400);
    TMemo memo(&parent, "memo");
    memo.setGeometry(0, 0, 180, 300);
    QPlainTextEdit plain(&parent);
    // Line breaks depend on the width of the viewport: without a frame and with the scroll bar
    // always there, the plain editor has as much room for text as the memo.
    plain.setFrameStyle(0);
    plain.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    plain.setGeometry(180, 0, 180, 300);
    parent.show();
    const QString text = QStringLiteral("the release notes for the meeting at ten, then lunch\n"
                                        "short\n今日の会議の資料を確認する予定、東京駅で\n\nend");
    memo.Lines().SetText(text.toStdString());
    plain.setPlainText(text);
    // All four inserts land in the first line. It has 52 characters, and three inserts of five
    // make it 67 before the last one, so position 58 lies inside it by then.
    for (const int at : {0, 9, 30, 58}) {
        for (QPlainTextEdit* editor : {memo.Editor(), &plain}) {
            QTextCursor cursor(editor->document());
            cursor.setPosition(at);
            cursor.insertText(QStringLiteral("word "));
        }
        QCoreApplication::processEvents();
        QTextBlock mine = memo.Editor()->document()->begin();
        for (QTextBlock theirs = plain.document()->begin(); theirs.isValid(); theirs = theirs.next()) {
            ASSERT_TRUE(mine.isValid());
            // A block stores its line count apart from the text layout that holds the lines, so
            // both are compared and neither may go stale after an insert.
            EXPECT_EQ(mine.lineCount(), theirs.lineCount()) << at << " " << theirs.text().toStdString();
            EXPECT_EQ(mine.layout()->lineCount(), theirs.layout()->lineCount()) << at;
            mine = mine.next();
        }
    }
}

} // namespace
