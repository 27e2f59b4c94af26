#include "AppFiles.h"
#include "Find.h"
#include "Main.h"
#include "TApplication.h"
#include "TCheckBox.h"
#include "TEdit.h"
#include "TLabel.h"
#include "TMemo.h"
#include "TestSupport.h"
#include "iMemo.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Three pages; "needle" only on page 3 (twice) and, in full-width capitals, on page 1.
const std::string Pages = "first page\r\nＮＥＥＤＬＥ\r\n\x01\r\nsecond page\r\n\x01\r\n"
                          "third\r\nthe needle and\r\nneedle\r\n\x01\r\n";

// The main window and the find box on their own page and settings files, made, shown and
// destroyed the way the application object does it.
class FindFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteBytes(dir.File("pagememo.dat"), Pages);
        form = new TMainForm();
        MainForm = form;
        Application->Guard([this] { form->DoCreate(); });
        form->show();
        box = new TFindForm();
        FindForm = box;
        Application->Guard([this] { box->DoCreate(); });
    }
    void TearDown() override
    {
        Application->Guard([this] { box->DoDestroy(); });
        delete box;
        FindForm = nullptr;
        Application->Guard([this] { form->DoDestroy(); });
        delete form;
        MainForm = nullptr;
        EXPECT_TRUE(errors.empty());
    }

    QPlainTextEdit* Editor() const { return form->memBody->Editor(); }
    QLineEdit* Field() const { return box->edtFind->Editor(); }
    std::string Label() const { return form->lblPage->Caption(); }
    QString Selected() const { return Editor()->textCursor().selectedText(); }
    int SelectionStart() const { return Editor()->textCursor().selectionStart(); }
    void MainKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Editor(), key, modifiers);
    }
    void BoxKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Field(), key, modifiers);
    }
    // Makes the main window again over a page file of `pages`.
    void Reopen(const std::string& pages)
    {
        Application->Guard([this] { form->DoDestroy(); });
        delete form;
        WriteBytes(dir.File("pagememo.dat"), pages);
        form = new TMainForm();
        MainForm = form;
        Application->Guard([this] { form->DoCreate(); });
        form->show();
    }
    // Opens the box by Ctrl+F and types `word` into it.
    void Search(const QString& word)
    {
        MainKey(Qt::Key_F, Qt::ControlModifier);
        Field()->setText(word);
    }

    TTempDir dir;
    TMainForm* form = nullptr;
    TFindForm* box = nullptr;
    std::vector<std::string> errors;
    TAppFileBaseScope fileBase{dir.File("pagememo")};
    TErrorSinkScope errorSink{[this](const std::string& text) { errors.push_back(text); }};
};

TEST_F(FindFormTest, CtrlFOpensTheBoxWithTheSelectionSelected)
{
    QTextCursor cursor = Editor()->textCursor();
    cursor.setPosition(6);
    cursor.setPosition(10, QTextCursor::KeepAnchor);
    Editor()->setTextCursor(cursor);
    MainKey(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(Field()->text(), QStringLiteral("page"));
    EXPECT_EQ(Field()->selectedText(), QStringLiteral("page"));
    EXPECT_FALSE(box->chkCase->Checked());
    EXPECT_TRUE(form->isVisible()); // not modal: the memo stays usable
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(FindFormTest, EnterSelectsTheMatchOnAnotherPageAndF3Repeats)
{
    Search(QStringLiteral("needle"));
    box->chkCase->SetChecked(true); // the full-width capitals on page 1 no longer match
    BoxKey(Qt::Key_Return);
    EXPECT_EQ(Label(), "- 3 -");
    EXPECT_EQ(MemoList->Current(), 2);
    EXPECT_EQ(Selected(), QStringLiteral("needle"));
    EXPECT_EQ(SelectionStart(), 10);
    EXPECT_EQ(box->Status(), "");
    // F3 in the main window: the next one, then round to the first again.
    MainKey(Qt::Key_F3);
    EXPECT_EQ(SelectionStart(), 21);
    MainKey(Qt::Key_F3);
    EXPECT_EQ(SelectionStart(), 10);
    MainKey(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(SelectionStart(), 21);
    EXPECT_EQ(Label(), "- 3 -");
}

TEST_F(FindFormTest, CaseAndWidthFoldedByDefaultAndBackwardWithShiftEnter)
{
    Search(QStringLiteral("needle"));
    BoxKey(Qt::Key_Return, Qt::ShiftModifier); // backward from page 1's start: page 3's last
    EXPECT_EQ(Label(), "- 3 -");
    EXPECT_EQ(SelectionStart(), 21);
    BoxKey(Qt::Key_Return); // forward round to page 1, in full-width capitals
    EXPECT_EQ(Label(), "- 1 -");
    EXPECT_EQ(Selected(), QStringLiteral("ＮＥＥＤＬＥ"));
}

TEST_F(FindFormTest, NotFoundShowsTheLabelAndMovesNothing)
{
    Editor()->moveCursor(QTextCursor::End);
    const int caret = Editor()->textCursor().position();
    Search(QStringLiteral("absent"));
    BoxKey(Qt::Key_Return);
    EXPECT_EQ(box->Status(), "見つかりません");
    EXPECT_EQ(Label(), "- 1 -");
    EXPECT_EQ(Editor()->textCursor().position(), caret);
    EXPECT_EQ(MemoList->PageCount(), 3);
    // Typing a new word clears the verdict.
    QTest::keyClicks(Field(), QStringLiteral("x"));
    EXPECT_EQ(box->Status(), "");
}

TEST_F(FindFormTest, EscInTheBoxClosesOnlyTheBox)
{
    Search(QStringLiteral("needle"));
    BoxKey(Qt::Key_Escape);
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(form->isVisible());
    // The main window's keys keep their meaning.
    MainKey(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Label(), "- 2 -");
}

// Keys typed right after Esc reach the display while the box still has the focus, and so come
// addressed to the closed box: they go to the main window, where the focus goes, and a letter
// replaces the match.
TEST_F(FindFormTest, KeysTypedAheadOfTheBoxsClosingGoToTheMainWindow)
{
    Search(QStringLiteral("needle"));
    box->chkCase->SetChecked(true);
    BoxKey(Qt::Key_Return);
    BoxKey(Qt::Key_Escape);
    ASSERT_FALSE(box->isVisible());
    QTest::keyClick(box->windowHandle(), Qt::Key_X);
    EXPECT_EQ(Editor()->toPlainText().toStdString(), "third\nthe x and\nneedle\n");
    EXPECT_EQ(Field()->text().toStdString(), "needle");
}

TEST_F(FindFormTest, AnEditedPageIsSearchedAsTypedAndStoredByTheFlip)
{
    Editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(Editor(), QStringLiteral("typed needle"));
    Editor()->moveCursor(QTextCursor::Start);
    Search(QStringLiteral("needle"));
    box->chkCase->SetChecked(true);
    BoxKey(Qt::Key_Return);
    EXPECT_EQ(Label(), "- 1 -");
    EXPECT_EQ(Selected(), QStringLiteral("needle"));
    BoxKey(Qt::Key_Return); // on to page 3: page 1 is stored as typed
    EXPECT_EQ(Label(), "- 3 -");
    EXPECT_NE(MemoList->PageText(0).find("typed needle"), std::string::npos);
}

TEST_F(FindFormTest, StoredSizesOutOfRangeAreBroughtIntoIt)
{
    struct TCase {
        const char* stored;
        int width, height;
    };
    const TCase cases[] = {
        {"Width=-5\r\nHeight=0", 330, 104},
        // Four times the layout's size at most, and never wider than the screen (the
        // offscreen one is 800 x 600).
        {"Width=100000\r\nHeight=100000", 800, 416},
        {"Width=400\r\nHeight=120", 400, 120},
    };
    for (const TCase& c : cases) {
        WriteBytes(dir.File("pagememo.ini"), std::string("[TFindForm]\r\n") + c.stored + "\r\n");
        TFindForm other;
        Application->Guard([&] { other.DoCreate(); });
        EXPECT_EQ(other.Width(), c.width) << c.stored;
        EXPECT_EQ(other.Height(), c.height) << c.stored;
        other.Settings.reset(); // written back by nobody
    }
}

// The match found in bytes is selected exactly, whatever stands before it on its line and
// on the lines above: invalid bytes, characters of two, three and four bytes, a tab.
TEST_F(FindFormTest, TheMatchIsSelectedExactlyAfterInvalidAndWideCharacters)
{
    Application->Guard([this] { form->DoDestroy(); });
    delete form;
    WriteBytes(dir.File("pagememo.dat"), "\xFF\xFEé漢😀\tone\r\n\xC3 ｶﾞ😀 needle end\r\n\x01\r\n");
    form = new TMainForm();
    MainForm = form;
    Application->Guard([this] { form->DoCreate(); });
    form->show();
    Search(QStringLiteral("needle"));
    BoxKey(Qt::Key_Return);
    EXPECT_EQ(Selected(), QStringLiteral("needle"));
    Search(QStringLiteral("ガ"));
    BoxKey(Qt::Key_Return);
    EXPECT_EQ(Selected(), QStringLiteral("ｶﾞ"));
    // On from there: past the selection, not the same match again and again.
    Search(QStringLiteral("😀"));
    BoxKey(Qt::Key_Return);
    EXPECT_EQ(Editor()->textCursor().selectionEnd(), 17);
    BoxKey(Qt::Key_Return);
    EXPECT_EQ(Editor()->textCursor().selectionStart(), 4);
    BoxKey(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(Editor()->textCursor().selectionEnd(), 17);
}

// A word that overlaps itself: each press moves on to the next match, Shift+F3 to the one
// that starts before the selection, F3 to the one that starts after its start, and round.
TEST_F(FindFormTest, F3AndShiftF3MoveOnThroughAWordThatOverlapsItself)
{
    Reopen("a---b\r\n\x01\r\n");
    Editor()->moveCursor(QTextCursor::End);
    Search(QStringLiteral("--"));
    BoxKey(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(SelectionStart(), 2);
    struct TPress {
        Qt::KeyboardModifiers modifiers;
        int start;
    };
    const TPress presses[] = {{Qt::ShiftModifier, 1}, {Qt::ShiftModifier, 2}, {Qt::ShiftModifier, 1},
                              {Qt::NoModifier, 2},    {Qt::NoModifier, 1},    {Qt::NoModifier, 2}};
    for (const TPress& press : presses) {
        MainKey(Qt::Key_F3, press.modifiers);
        EXPECT_EQ(SelectionStart(), press.start);
        EXPECT_EQ(Selected(), QStringLiteral("--"));
    }
    EXPECT_EQ(Label(), "- 1 -");
}

} // namespace
