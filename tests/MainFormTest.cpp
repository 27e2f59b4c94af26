#include "AppFiles.h"
#include "FramePieces.h"
#include "Main.h"
#include "PageNavigation.h"
#include "TApplication.h"
#include "TImage.h"
#include "TLabel.h"
#include "TMemo.h"
#include "TPageDocuments.h"
#include "TPanel.h"
#include "TSysCalls.h"
#include "TestSupport.h"
#include "iMemo.h"
#include "qt/Widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string_view>

namespace {

// The rescue file that a write error's box names; empty when the box names none.
std::string RescueNamedIn(const std::string& box)
{
    const std::string before = "ストリームへの書き込みエラー.\nページを ";
    const std::string after = " に保存しました.";
    if (!box.starts_with(before) || !box.ends_with(after) || box.size() <= before.size() + after.size())
        return {};
    return box.substr(before.size(), box.size() - before.size() - after.size());
}

// A main window on its own page and settings files, created, shown and destroyed the way
// the application object does it. Error boxes are collected instead of shown.
class MainFormTest : public ::testing::Test {
protected:
    void TearDown() override { Destroy(); }

    TMainForm& Open()
    {
        form = new TMainForm();
        MainForm = form;
        Application->Guard([this] { form->DoCreate(); });
        Widget(*form).show();
        return *form;
    }
    void Destroy()
    {
        if (!form)
            return;
        Application->Guard([this] { form->DoDestroy(); });
        delete form;
        form = nullptr;
        MainForm = nullptr;
    }

    QPlainTextEdit* Editor() const { return EditorOf(*form->memBody); }
    std::string Label() const { return form->lblPage->Caption(); }
    std::string Hint() const { return Widget(*form->lblPage).toolTip().toStdString(); }
    QString Text() const { return Editor()->toPlainText(); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Editor(), key, modifiers);
    }
    void PressAt(TControl* control, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(Widget(*form).windowHandle(), button, {},
                          Widget(*control).mapTo(&Widget(*form), at));
    }
    void DoubleClickAt(TControl* control, QPoint at)
    {
        QTest::mouseDClick(Widget(*form).windowHandle(), Qt::LeftButton, {},
                           Widget(*control).mapTo(&Widget(*form), at));
    }

    TDeadline deadline; // the window's waits for the page file's read never hang a test
    TTempDir dir;
    TTempDir homeDir;
    TPrivateHome home{homeDir};
    TMainForm* form = nullptr;
    std::vector<std::string> errors;
    TAppFileBaseScope fileBase{dir.File("pagememo")};
    TErrorSinkScope errorSink{[this](const std::string& text) { errors.push_back(text); }};
};

// A page file whose reading fails after its first page: the page is shown, the failure is
// reported once it is known, and the exit writes nothing from the part read.
TEST_F(MainFormTest, AReadFailingAfterTheFirstPageIsReportedAndNothingIsWritten)
{
    std::string bytes;
    for (int i = 0; i < 40; ++i)
        bytes += "page " + std::to_string(i) + "\r\n\x01\r\n";
    WriteBytes(dir.File("pagememo.dat"), bytes);
    TPieceCalls calls(64, std::numeric_limits<int>::max(), 3);
    Open();
    EXPECT_EQ(Text(), QStringLiteral("page 0\n"));
    EXPECT_EQ(Label(), "- 1 -");
    constexpr int PatienceMs = 20000;
    for (int waited = 0; MemoList && waited < PatienceMs; waited += 10)
        QTest::qWait(10);
    EXPECT_EQ(MemoList, nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(Editor()->isReadOnly());
    Key(Qt::Key_N, Qt::ControlModifier); // no store: nothing happens
    EXPECT_EQ(Label(), "- 1 -");
    Destroy();
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(ReadBytes(dir.File("pagememo.dat")), bytes);
}

// Text typed into the first page while the rest is still being read, then the read fails:
// the page file is still never written, and what was typed goes to a rescue file that the
// error names.
TEST_F(MainFormTest, TextTypedBeforeAReadFailsPartWayIsRescued)
{
    std::string bytes;
    for (int i = 0; i < 40; ++i)
        bytes += "page " + std::to_string(i) + "\r\n\x01\r\n";
    WriteBytes(dir.File("pagememo.dat"), bytes);
    TPieceCalls calls(64, 1, 3);
    Open();
    QTest::keyClicks(Editor(), QStringLiteral("typed "));
    calls.Release();
    constexpr int PatienceMs = 20000;
    for (int waited = 0; MemoList && waited < PatienceMs; waited += 10)
        QTest::qWait(10);
    EXPECT_EQ(MemoList, nullptr);
    // Told once the typing has paused.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !errors.empty(); }, PatienceMs));
    ASSERT_EQ(errors.size(), 1u);
    const std::string before = "ストリームの読み込みエラー.\nページを ";
    const std::string after = " に保存しました.";
    ASSERT_TRUE(errors[0].starts_with(before) && errors[0].ends_with(after)) << errors[0];
    const std::string rescue =
        errors[0].substr(before.size(), errors[0].size() - before.size() - after.size());
    EXPECT_TRUE(ReadBytes(rescue).starts_with("typed page 0\r\n\x01\r\npage 1\r\n")) << ReadBytes(rescue);
    Destroy();
    EXPECT_EQ(ReadBytes(dir.File("pagememo.dat")), bytes);
}

TEST_F(MainFormTest, FirstStartShowsAnEmptyFirstPage)
{
    Open();
    EXPECT_EQ(Label(), "- 1 -");
    EXPECT_TRUE(Text().isEmpty());
    ASSERT_NE(MemoList, nullptr);
    EXPECT_FALSE(Editor()->isReadOnly());
    Destroy();
    EXPECT_EQ(ReadBytes(dir.File("pagememo.dat")), "\x01\r\n");
    EXPECT_EQ(ReadBytes(dir.File("pagememo.ini")),
              "[TMainForm]\r\nTop=346\r\nLeft=198\r\nWidth=251\r\nHeight=300\r\n");
}

TEST_F(MainFormTest, TheFormSeesAKeyBeforeTheEditorAndTheEditorStillGetsIt)
{
    Open();
    QString seenByForm = QStringLiteral("unset");
    TKeyEvent original = form->OnKeyDown;
    form->OnKeyDown = [&](TObject* sender, uint16_t& key, TShiftState shift) {
        seenByForm = Text();
        original(sender, key, shift);
    };
    QTest::keyClicks(Editor(), QStringLiteral("ab"));
    EXPECT_EQ(seenByForm, QStringLiteral("a"));
    EXPECT_EQ(Text(), QStringLiteral("ab"));
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Editor()->textCursor().selectedText(), QStringLiteral("ab"));
}

struct TKeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* label;
    const char* typed;
};

TEST_F(MainFormTest, OnlyCtrlStepsAndShiftPlaysNoPart)
{
    const TKeyCase cases[] = {
        {"Ctrl+N", Qt::Key_N, Qt::ControlModifier, "- 2 -", ""},
        {"Ctrl+Shift+N", Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, "- 2 -", ""},
        {"N", Qt::Key_N, Qt::NoModifier, "- 1 -", "n"},
        {"P", Qt::Key_P, Qt::NoModifier, "- 1 -", "p"},
        {"A", Qt::Key_A, Qt::NoModifier, "- 1 -", "a"},
        {"Ctrl+Shift+P after Ctrl+N", Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier, "- 1 -", ""},
        // Tab is neither text nor a step, with or without modifiers.
        {"Tab", Qt::Key_Tab, Qt::NoModifier, "- 1 -", ""},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, "- 1 -", ""},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, "- 1 -", ""},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "- 1 -", ""},
    };
    for (const TKeyCase& c : cases) {
        Open();
        if (std::string(c.name).find("after") != std::string::npos)
            Key(Qt::Key_N, Qt::ControlModifier);
        Key(c.key, c.modifiers);
        EXPECT_EQ(Label(), c.label) << c.name;
        EXPECT_EQ(Text().toStdString(), c.typed) << c.name;
        Destroy();
        std::remove(dir.File("pagememo.dat").c_str());
    }
}

// A Ctrl key press as X11 delivers it under a layout without Latin letters: the layout's
// character and the key's XKB key code.
struct TNativeCtrlKeys {
    const char* layout;
    int a, n, p; // what the layout makes of the US A, N and P keys
};

TEST_F(MainFormTest, CtrlKeysOfALayoutWithoutLatinLettersActByTheirPlace)
{
    constexpr uint32_t KeyA = 38, KeyN = 57, KeyP = 33;
    const TNativeCtrlKeys layouts[] = {{"ru", 0x424, 0x422, 0x417}, {"gr", 0x391, 0x39D, 0x3A0}};
    auto press = [this](int key, uint32_t scanCode) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::ControlModifier, scanCode, 0, 0,
                        QString(QChar(key)).toLower());
        QApplication::sendEvent(Editor(), &event);
    };
    for (const TNativeCtrlKeys& l : layouts) {
        Open();
        QTest::keyClicks(Editor(), QStringLiteral("one"));
        press(l.n, KeyN);
        EXPECT_EQ(Label(), "- 2 -") << l.layout;
        press(l.p, KeyP);
        EXPECT_EQ(Label(), "- 1 -") << l.layout;
        press(l.a, KeyA);
        EXPECT_TRUE(Text().startsWith(QStringLiteral("one"))) << l.layout;
        EXPECT_EQ(Editor()->textCursor().selectedText().size(), Text().size()) << l.layout;
        Destroy();
        std::remove(dir.File("pagememo.dat").c_str());
    }
}

TEST_F(MainFormTest, PagesKeepTheirTextAcrossFlipsAndTheStepPastTheEndAddsOne)
{
    Open();
    QTest::keyClicks(Editor(), QStringLiteral("first"));
    Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Label(), "- 2 -");
    EXPECT_TRUE(Text().isEmpty());
    QTest::keyClicks(Editor(), QStringLiteral("second"));
    Key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(Text(), QStringLiteral("first")); // back as it was left
    // Stepping back from the first page stays there, and the next step forward moves on.
    Key(Qt::Key_P, Qt::ControlModifier);
    Key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(Label(), "- 1 -");
    Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Label(), "- 2 -");
    EXPECT_EQ(Text(), QStringLiteral("second"));
    Destroy();
    EXPECT_EQ(ReadBytes(dir.File("pagememo.dat")), "first\r\n\x01\r\nsecond\r\n\x01\r\n");
}

// The page label's hint gives the page and the count of pages, once the page file is read,
// and follows every flip and every page a step past the end adds.
TEST_F(MainFormTest, PageLabelHintsAtThePageAndTheCountOfPages)
{
    WriteBytes(dir.File("pagememo.dat"), "one\r\n\x01\r\ntwo\r\n\x01\r\nthree\r\n\x01\r\n");
    Open();
    for (int waited = 0; Hint() != "1 / 3 ページ" && waited < 5000; waited += 10)
        QTest::qWait(10);
    EXPECT_EQ(Hint(), "1 / 3 ページ");
    struct TStep {
        Qt::Key key;
        const char* hint;
    };
    const TStep steps[] = {{Qt::Key_N, "2 / 3 ページ"},
                           {Qt::Key_N, "3 / 3 ページ"},
                           {Qt::Key_N, "4 / 4 ページ"},
                           {Qt::Key_P, "3 / 4 ページ"},
                           {Qt::Key_P, "2 / 4 ページ"}};
    for (const TStep& step : steps) {
        Key(step.key, Qt::ControlModifier);
        EXPECT_EQ(Hint(), step.hint);
    }
}

// Qt's own texts are Japanese, like the program's: the editor's context menu and the standard
// buttons of a box.
TEST_F(MainFormTest, TheToolkitsOwnTextsAreJapanese)
{
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm")))
        GTEST_SKIP() << "Qt's Japanese translation (qt6-translations-l10n) is not installed";
    Open();
    const std::unique_ptr<QMenu> menu(Editor()->createStandardContextMenu());
    QStringList texts; // each with its key after a tab
    for (const QAction* action : menu->actions())
        texts << action->text().section(u'\t', 0, 0);
    EXPECT_TRUE(texts.contains(QStringLiteral("元に戻す(&U)"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("すべてを選択"))) << texts.join(u'|').toStdString();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("テンプレート"), QStringLiteral("x"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
}

TEST_F(MainFormTest, AutosaveWritesWhatTheExitWouldAndLeavesTheEditorAlone)
{
    Open();
    QTest::keyClicks(Editor(), QStringLiteral("ab"));
    Editor()->moveCursor(QTextCursor::Left);
    form->AutoSave();
    EXPECT_EQ(ReadBytes(dir.File("pagememo.dat")), "ab\r\n\x01\r\n");
    EXPECT_EQ(Editor()->textCursor().position(), 1);
    EXPECT_TRUE(Editor()->document()->isUndoAvailable());
    QTest::keyClicks(Editor(), QStringLiteral("c")); // typed after the autosave, still stored on a flip
    Key(Qt::Key_N, Qt::ControlModifier);
    Key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(Text(), QStringLiteral("acb"));
}

// A page left and come back to is as it was: the caret and the selection, the lines in view,
// and the history, which a flip adds nothing to. The page file is as the text stands.
TEST_F(MainFormTest, CaretSelectionScrollAndUndoComeBackWithThePage)
{
    std::string first;
    for (int i = 0; i < 300; ++i)
        first += "line " + std::to_string(i) + "\r\n";
    WriteBytes(dir.File("pagememo.dat"), first + "\x01\r\ntwo\r\n\x01\r\n");
    Open();
    QTest::keyClicks(Editor(), QStringLiteral("x"));
    QTextCursor cursor(Editor()->document()->findBlockByNumber(150));
    cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 4);
    Editor()->setTextCursor(cursor);
    Editor()->verticalScrollBar()->setValue(140);
    QCoreApplication::processEvents();
    const int anchor = Editor()->textCursor().anchor();
    const int position = Editor()->textCursor().position();
    const int scrolled = Editor()->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    for (const Qt::Key flip : {Qt::Key_N, Qt::Key_P}) {
        Key(flip, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(Label(), "- 1 -");
    EXPECT_EQ(Editor()->textCursor().anchor(), anchor);
    EXPECT_EQ(Editor()->textCursor().position(), position);
    EXPECT_EQ(Editor()->textCursor().selectedText(), QStringLiteral("line"));
    EXPECT_EQ(Editor()->verticalScrollBar()->value(), scrolled);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Text().startsWith(QStringLiteral("line 0\n"))) << "the edit before the flips is undone";
    EXPECT_FALSE(Editor()->document()->isUndoAvailable()) << "the flips added to the history";
    Key(Qt::Key_Y, Qt::ControlModifier);
    Destroy();
    EXPECT_EQ(ReadBytes(dir.File("pagememo.dat")), "x" + first + "\x01\r\ntwo\r\n\x01\r\n");
}

// Of many pages left, the history of those left last is kept and the rest goes; the caret
// is kept for every one.
TEST_F(MainFormTest, HistoryIsKeptForThePagesLeftLastAndTheCaretForAll)
{
    constexpr int Pages = static_cast<int>(TPageDocuments::KeptDocuments) + 4;
    Open();
    for (int page = 0; page < Pages; ++page) {
        QTest::keyClicks(Editor(), QStringLiteral("abc"));
        Key(Qt::Key_Left);
        if (page + 1 < Pages)
            Key(Qt::Key_N, Qt::ControlModifier);
    }
    // Back to the first page; the last page is left last, and each page on the way back is
    // left again at once, before the next older one is reached.
    for (int page = Pages - 2; page >= 0; --page) {
        Key(Qt::Key_P, Qt::ControlModifier);
        const bool kept = page >= Pages - 1 - static_cast<int>(TPageDocuments::KeptDocuments);
        EXPECT_EQ(Label(), PageLabel(page));
        EXPECT_EQ(Editor()->textCursor().position(), 2) << page;
        EXPECT_EQ(Editor()->document()->isUndoAvailable(), kept) << page;
    }
    Destroy();
    std::string pages;
    for (int page = 0; page < Pages; ++page)
        pages += "abc\r\n\x01\r\n";
    EXPECT_EQ(ReadBytes(dir.File("pagememo.dat")), pages);
}

// A flip that shows or leaves a large page keeps the window busy while the editor takes the
// page: the busy cursor is up meanwhile. A flip between small pages shows none.
TEST_F(MainFormTest, AFlipToOrFromALargePageShowsTheBusyCursor)
{
    std::string large;
    while (large.size() < (5u << 20))
        large += std::string(78, 'x') + "\r\n";
    WriteBytes(dir.File("pagememo.dat"), "small\r\n\x01\r\n" + large + "\x01\r\nsmall\r\n\x01\r\n");
    Open();
    bool shown = false;
    bool busy = false;
    // Every page has a document of its own; the editor's cursor moves to each it takes.
    QObject::connect(Editor(), &QPlainTextEdit::cursorPositionChanged, [&] {
        shown = true;
        busy = busy || QGuiApplication::overrideCursor() != nullptr;
    });
    const struct {
        Qt::Key Key;
        std::string Label;
        bool Busy;
    } steps[] = {
        {Qt::Key_N, "- 2 -", true},  // to the large page
        {Qt::Key_N, "- 3 -", true},  // from it
        {Qt::Key_N, "- 4 -", false}, // small to a new empty page
        {Qt::Key_P, "- 3 -", false}, {Qt::Key_P, "- 2 -", true},
    };
    for (const auto& step : steps) {
        shown = busy = false;
        Key(step.Key, Qt::ControlModifier);
        EXPECT_EQ(Label(), step.Label);
        EXPECT_TRUE(shown) << step.Label;
        EXPECT_EQ(busy, step.Busy) << step.Label;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << step.Label;
    }
}

// A key that comes while a flip waits for its page under the busy cursor is handled after the
// flip, on the page it shows: the wait runs no events of its own.
TEST_F(MainFormTest, AKeyThatComesDuringAWaitForThePageGoesToThePageShownAfterIt)
{
    const std::string second(2000, 'y'); // beyond the first read
    WriteBytes(dir.File("pagememo.dat"), "first\r\n\x01\r\n" + second + "\r\n\x01\r\n");
    TPieceCalls calls(1024, 1);
    Open();
    ASSERT_TRUE(MemoList && MemoList->Loading());
    bool waited = false;
    MemoList->OnWait = [&, busyWait = MemoList->OnWait](const std::function<void()>& wait) {
        busyWait([&] {
            waited = true;
            calls.Release();
            wait();
        });
    };
    QCoreApplication::postEvent(Editor(), new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
    QCoreApplication::postEvent(Editor(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x"));
    Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(waited);
    EXPECT_EQ(Label(), "- 2 -");
    QCoreApplication::processEvents();
    EXPECT_EQ(Text().toStdString(), "x" + second + "\n");
    Key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(Text().toStdString(), "first\n");
}

TEST_F(MainFormTest, PageIconStepsBackOnItsLeftElevenColumnsWithAnyButton)
{
    Open();
    PressAt(form->imgPage, {11, 5});
    EXPECT_EQ(Label(), "- 2 -");
    PressAt(form->imgPage, {10, 5});
    EXPECT_EQ(Label(), "- 1 -");
    PressAt(form->imgPage, {23, 20}, Qt::RightButton);
    EXPECT_EQ(Label(), "- 2 -");
    DoubleClickAt(form->imgPage, {15, 5});
    EXPECT_EQ(Label(), "- 4 -");
    EXPECT_EQ(MemoList->PageCount(), 4);
}

TEST_F(MainFormTest, ShadeRollsUpToTheTitleAndDownTo300)
{
    // Low enough that the whole window fits below the designed top on the 800 x 800 screen.
    WriteBytes(dir.File("pagememo.ini"), "[TMainForm]\r\nHeight=450\r\n");
    Open();
    EXPECT_EQ(form->Height(), 450);
    const int heights[] = {22, 300, 22, 300};
    for (int expected : heights) {
        PressAt(form->imgShade, {8, 8});
        EXPECT_EQ(form->Height(), expected);
        EXPECT_EQ(form->Width(), 251);
        EXPECT_EQ(form->Top(), 346);
    }
    DoubleClickAt(form->imgShade, {8, 8}); // the second press of a double-click is no click
    EXPECT_EQ(form->Height(), 22);
}

TEST_F(MainFormTest, CloseBoxClosesOnADoubleClickOnly)
{
    Open();
    PressAt(form->imgClose, {8, 8});
    EXPECT_TRUE(Widget(*form).isVisible());
    DoubleClickAt(form->imgClose, {8, 8});
    EXPECT_FALSE(Widget(*form).isVisible());
}

TEST_F(MainFormTest, StoredGeometryIsRestoredAndTheWidthRaisedToItsMinimum)
{
    WriteBytes(dir.File("pagememo.ini"),
               "[tmainform]\r\nTop=0x64\r\nLeft=-20\r\nWidth=200\r\nHeight=346px\r\n");
    Open();
    // Read as -20, which would cut the left edge off: a window that fits the screen shows
    // whole, so it stands at the screen's left edge.
    EXPECT_EQ(Widget(*form).geometry(), QRect(0, 100, 250, 300));
}

TEST_F(MainFormTest, EveryPieceLiesWhereTheFrameNeedsItAtAnySize)
{
    Open();
    for (QSize size : {QSize(251, 300), QSize(400, 517)}) {
        Widget(*form).resize(size);
        QCoreApplication::processEvents();
        const int W = size.width(), H = size.height();
        auto at = [](int v, int extent) { return v < 0 ? extent + v : v; };
        for (const TFramePiece& p : FramePieces) {
            auto* widget = Widget(*form).findChild<QWidget*>(QString::fromUtf8(p.Name));
            ASSERT_NE(widget, nullptr) << p.Name;
            const QRect placed(widget->mapTo(&Widget(*form), QPoint(0, 0)), widget->size());
            const QRect expected(QPoint(at(p.X0, W), at(p.Y0, H)), QPoint(at(p.X1, W), at(p.Y1, H)));
            EXPECT_EQ(placed, expected) << p.Name << " at " << W << "x" << H;
        }
    }
}

// Opens fail for the page file only, as for a file another program holds or that may not be read.
class TUnreadablePageFile final : public TSysCalls {
public:
    int Open(const char* path, int flags, mode_t mode) override
    {
        if (std::string(path).ends_with(".dat") && (flags & ReadOnly)) {
            errno = EACCES;
            return -1;
        }
        return TSysCalls::Open(path, flags, mode);
    }
};

TEST_F(MainFormTest, UnreadablePageFileIsReportedAndLeftUntouched)
{
    const std::string pages = "kept\r\n\x01\r\n";
    WriteBytes(dir.File("pagememo.dat"), pages);
    TUnreadablePageFile calls;
    {
        const TSysCallsScope scope(calls);
        Open();
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "ファイル " + dir.File("pagememo.dat") + " を開けません.");
    EXPECT_TRUE(Widget(*form).isVisible());
    EXPECT_EQ(MemoList, nullptr);
    QTest::keyClicks(Editor(), QStringLiteral("typed"));
    EXPECT_TRUE(Editor()->isReadOnly());
    EXPECT_EQ(Text(), "") << "the editor took text that no page would keep";
    Key(Qt::Key_N, Qt::ControlModifier); // no store: nothing to flip
    EXPECT_EQ(Label(), "page");
    Destroy();
    EXPECT_EQ(ReadBytes(dir.File("pagememo.dat")), pages);
}

// Creating any file fails, as in a folder the user may not write.
class TUnwritableFolder final : public TSysCalls {
public:
    int Open(const char* path, int flags, mode_t mode) override
    {
        if (flags & CreateNew) {
            errno = EACCES;
            return -1;
        }
        return TSysCalls::Open(path, flags, mode);
    }
};

TEST_F(MainFormTest, UnwritableFolderLosesTheGeometrySilentlyAndReportsThePages)
{
    Open();
    QTest::keyClicks(Editor(), QStringLiteral("x"));
    TUnwritableFolder calls;
    {
        const TSysCallsScope scope(calls);
        Destroy();
    }
    EXPECT_EQ(CountEntries(dir.Path()), 0);
    ASSERT_EQ(errors.size(), 1u); // the page file's error only; the settings fail silently
    EXPECT_EQ(errors[0], "ファイル " + dir.File("pagememo.dat") + " を作成できません.");
}

// No place takes the pages at the close: the window stays with the text in it, and the close
// after the place has come back writes them where they belong.
TEST_F(MainFormTest, ACloseThatCanPutThePagesNowhereKeepsTheWindowAndTheText)
{
    WriteBytes(dir.File("pagememo.dat"), "old\r\n\x01\r\n");
    Open();
    QTest::keyClicks(Editor(), QStringLiteral("new "));
    TUnwritableFolder calls;
    {
        const TSysCallsScope scope(calls);
        EXPECT_FALSE(Widget(*form).close());
    }
    EXPECT_TRUE(Widget(*form).isVisible());
    EXPECT_EQ(Text(), QStringLiteral("new old\n"));
    EXPECT_EQ(Label(), "- 1 - 未保存");
    ASSERT_FALSE(errors.empty());
    for (const std::string& error : errors)
        EXPECT_EQ(error, "ファイル " + dir.File("pagememo.dat") +
                             " を作成できません.\nページはどこにも書き込めませんでした.\n"
                             "空きを作ってからもう一度閉じると書き込みます.");
    EXPECT_EQ(ReadBytes(dir.File("pagememo.dat")), "old\r\n\x01\r\n");
    EXPECT_EQ(CountEntries(home.State + "/pagememo"), 0);
    errors.clear();
    QTest::keyClicks(Editor(), QStringLiteral("more "));
    EXPECT_TRUE(Widget(*form).close());
    EXPECT_EQ(ReadBytes(dir.File("pagememo.dat")), "new more old\r\n\x01\r\n");
    Destroy();
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The page file's folder is full: writes to the page file's temporary files fail; every
// other file is written.
class TFullPageFolder final : public TSysCalls {
public:
    explicit TFullPageFolder(std::string folder) : m_prefix(std::move(folder) + "/.pagememo.dat.tmp") {}
    int Open(const char* path, int flags, mode_t mode) override
    {
        const int fd = TSysCalls::Open(path, flags, mode);
        if (fd >= 0 && std::string_view(path).starts_with(m_prefix))
            m_full.push_back(fd);
        return fd;
    }
    ssize_t Write(int fd, const void* buffer, size_t count) override
    {
        if (std::find(m_full.begin(), m_full.end(), fd) != m_full.end()) {
            errno = ENOSPC;
            return -1;
        }
        return TSysCalls::Write(fd, buffer, count);
    }
    int Close(int fd) override
    {
        std::erase(m_full, fd);
        return TSysCalls::Close(fd);
    }

private:
    std::string m_prefix;
    std::vector<int> m_full;
};

TEST_F(MainFormTest, FullDiskAtExitShowsTheWriteErrorAndWhereThePagesWent)
{
    WriteBytes(dir.File("pagememo.dat"), "old\r\n\x01\r\n");
    Open();
    QTest::keyClicks(Editor(), QStringLiteral("new "));
    TFullPageFolder calls(dir.Path());
    {
        const TSysCallsScope scope(calls);
        Destroy();
    }
    EXPECT_EQ(ReadBytes(dir.File("pagememo.dat")), "old\r\n\x01\r\n");
    ASSERT_EQ(errors.size(), 1u);
    const std::string rescue = RescueNamedIn(errors[0]);
    ASSERT_FALSE(rescue.empty()) << errors[0];
    EXPECT_TRUE(rescue.starts_with(home.State + "/pagememo/pagememo-rescue-")) << rescue;
    EXPECT_EQ(ReadBytes(rescue), "new old\r\n\x01\r\n") << rescue;
}

// The bytes after a NUL went to a backup, then the exit write failed: both are told.
TEST_F(MainFormTest, FailedExitAfterTheBackupOfANulFileStillNamesTheBackup)
{
    const std::string bytes("old\r\n\x01\r\nb\0tail\r\n\x01\r\n", 17);
    WriteBytes(dir.File("pagememo.dat"), bytes);
    ::chmod(dir.File("pagememo.dat").c_str(), 0444);
    Open();
    QTest::keyClicks(Editor(), QStringLiteral("new "));
    Destroy();
    EXPECT_EQ(ReadBytes(dir.File("pagememo.dat")), bytes);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[0].find("NUL") != std::string::npos &&
                errors[0].find(".pagememo.dat.backups/") != std::string::npos)
        << errors[0];
    EXPECT_TRUE(errors[1].find("pagememo-rescue-") != std::string::npos) << errors[1];
}

TEST_F(MainFormTest, FailingAutosaveMarksThePageLabelAndShowsOneBoxPerSpell)
{
    const std::string marked = " 未保存";
    Open();
    {
        TFullPageFolder full(dir.Path());
        const TSysCallsScope scope(full);
        for (const char* typed : {"a", "b", "c"}) {
            QTest::keyClicks(Editor(), QString::fromLatin1(typed));
            form->AutoSave();
        }
        // The mark at once; the box, which would take the keys typed on, not while typing.
        EXPECT_EQ(Label(), "- 1 -" + marked);
        EXPECT_TRUE(form->SaveFailing());
        EXPECT_TRUE(errors.empty()) << "a box while the user types";
        Key(Qt::Key_N, Qt::ControlModifier); // the flip shows it
        EXPECT_EQ(errors, std::vector<std::string>{"ストリームへの書き込みエラー."})
            << "one box, not one per change";
        EXPECT_EQ(Label(), "- 2 -" + marked) << "the mark stays on every page";
    }
    QTest::keyClicks(Editor(), QStringLiteral("d"));
    form->AutoSave();
    EXPECT_EQ(Label(), "- 2 -");
    EXPECT_FALSE(form->SaveFailing());
    EXPECT_EQ(ReadBytes(dir.File("pagememo.dat")), "abc\r\n\x01\r\nd\r\n\x01\r\n");
    // A new spell of failures is told again.
    {
        TFullPageFolder full(dir.Path());
        const TSysCallsScope scope(full);
        QTest::keyClicks(Editor(), QStringLiteral("e"));
        form->AutoSave();
        // Once the typing has paused.
        EXPECT_TRUE(QTest::qWaitFor([&] { return errors.size() == 2; }, 10000)) << errors.size();
    }
    EXPECT_EQ(Label(), "- 2 -" + marked);
}

TEST_F(MainFormTest, FailingSaveAskedByTheSessionRescuesThePagesAndSaysWhere)
{
    Open();
    QTest::keyClicks(Editor(), QStringLiteral("typed"));
    TFullPageFolder full(dir.Path());
    {
        const TSysCallsScope scope(full);
        Application->OnSaveRequest(Application);
    }
    EXPECT_EQ(Label(), "- 1 - 未保存");
    EXPECT_FALSE(std::filesystem::exists(dir.File("pagememo.dat")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !errors.empty(); }, 10000)) << "no box after the typing paused";
    ASSERT_EQ(errors.size(), 1u);
    const std::string rescue = RescueNamedIn(errors[0]);
    ASSERT_FALSE(rescue.empty()) << errors[0];
    EXPECT_EQ(ReadBytes(rescue), "typed\r\n\x01\r\n");
}

// The display went and the toolkit ends the process from inside the loop: the pages are
// written on the way out as they stand, or rescued, and the store is gone after it.
TEST_F(MainFormTest, PagesAreWrittenWhenTheProcessEndsWithoutTheLoop)
{
    WriteBytes(dir.File("pagememo.dat"), "old\r\n\x01\r\n");
    Open();
    QTest::keyClicks(Editor(), QStringLiteral("new "));
    TMainForm::WriteAtAbruptEnd();
    EXPECT_EQ(ReadBytes(dir.File("pagememo.dat")), "new old\r\n\x01\r\n");
    EXPECT_FALSE(MemoList);
    EXPECT_TRUE(errors.empty());
    TMainForm::WriteAtAbruptEnd(); // the store has ended: nothing more happens

    WriteBytes(dir.File("pagememo.dat"), "old\r\n\x01\r\n");
    Destroy();
    Open();
    QTest::keyClicks(Editor(), QStringLiteral("full "));
    TFullPageFolder full(dir.Path());
    {
        const TSysCallsScope scope(full);
        TMainForm::WriteAtAbruptEnd();
    }
    EXPECT_EQ(ReadBytes(dir.File("pagememo.dat")), "old\r\n\x01\r\n");
    ASSERT_EQ(errors.size(), 1u);
    const std::string rescue = RescueNamedIn(errors[0]);
    ASSERT_FALSE(rescue.empty()) << errors[0];
    EXPECT_EQ(ReadBytes(rescue), "full old\r\n\x01\r\n");

    // No place at all: every one is tried once more, and standard error says the pages are
    // lost.
    errors.clear();
    Destroy();
    Open();
    QTest::keyClicks(Editor(), QStringLiteral("lost "));
    TUnwritableFolder nowhere;
    {
        const TSysCallsScope scope(nowhere);
        TMainForm::WriteAtAbruptEnd();
    }
    EXPECT_EQ(errors, std::vector<std::string>{"ファイル " + dir.File("pagememo.dat") +
                                               " を作成できません.\nページはどこにも書き込めませんでした. "
                                               "最後に書き込めた後の変更は失われます."});
}

} // namespace
