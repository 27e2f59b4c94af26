#include "AppFiles.h"
#include "Main.h"
#include "TApplication.h"
#include "TImage.h"
#include "TLabel.h"
#include "TMemo.h"
#include "TPanel.h"
#include "TSysCalls.h"
#include "TestSupport.h"
#include "iMemo.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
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
        form->show();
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

    QPlainTextEdit* Editor() const { return form->memBody->Editor(); }
    std::string Label() const { return form->lblPage->Caption(); }
    QString Text() const { return Editor()->toPlainText(); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Editor(), key, modifiers);
    }
    void PressAt(TControl* control, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(form->windowHandle(), button, {}, control->mapTo(form, at));
    }
    void DoubleClickAt(TControl* control, QPoint at)
    {
        QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, {}, control->mapTo(form, at));
    }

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
    EXPECT_EQ(Text(), QStringLiteral("first\n")); // a shown page ends every line with a break
    // Stepping back from the first page stays there, and the next step forward moves on.
    Key(Qt::Key_P, Qt::ControlModifier);
    Key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(Label(), "- 1 -");
    Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Label(), "- 2 -");
    EXPECT_EQ(Text(), QStringLiteral("second\n"));
    Destroy();
    EXPECT_EQ(ReadBytes(dir.File("pagememo.dat")), "first\r\n\x01\r\nsecond\r\n\x01\r\n");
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
    EXPECT_EQ(Text(), QStringLiteral("acb\n"));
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
    QObject::connect(Editor()->document(), &QTextDocument::contentsChanged, [&] {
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
    WriteBytes(dir.File("pagememo.ini"), "[TMainForm]\r\nHeight=500\r\n");
    Open();
    EXPECT_EQ(form->Height(), 500);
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
    EXPECT_TRUE(form->isVisible());
    DoubleClickAt(form->imgClose, {8, 8});
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainFormTest, StoredGeometryIsRestoredAndTheWidthRaisedToItsMinimum)
{
    WriteBytes(dir.File("pagememo.ini"),
               "[tmainform]\r\nTop=0x64\r\nLeft=-20\r\nWidth=200\r\nHeight=346px\r\n");
    Open();
    EXPECT_EQ(form->geometry(), QRect(-20, 100, 250, 300));
}

struct TPiece {
    const char* name;
    // Left, top, right and bottom as offsets: a non-negative value counts from the left or
    // top edge, a negative one from W or H (so -1 is the last column or row).
    int x0, y0, x1, y1;
};

// Where every piece of the frame lies in a window of any size.
const TPiece Pieces[] = {
    {"pnlHeader", 0, 0, -1, 21},     {"imgClose", 0, 0, 21, 21},      {"imgMaxMin", -39, 0, -20, 21},
    {"imgShade", -19, 0, -1, 21},    {"imgTitle", 22, 0, -40, 21},    {"imgCaption", 22, 0, -40, 21},
    {"imgLeft", 0, 22, 5, -31},      {"imgRight", -6, 22, -1, -31},   {"pnlMemo", 6, 22, -7, -31},
    {"memBody", 11, 27, -12, -36},   {"pnlFooter", 0, -30, -1, -1},   {"imgFootLeft", 0, -30, 5, -1},
    {"imgResize", -21, -30, -1, -1}, {"imgBottom", 6, -6, -22, -1},   {"imgPage", 6, -30, 29, -7},
    {"lblPage", 30, -30, -42, -7},   {"imgAbout", -41, -30, -22, -7},
};

TEST_F(MainFormTest, EveryPieceLiesWhereTheFrameNeedsItAtAnySize)
{
    Open();
    for (QSize size : {QSize(251, 300), QSize(400, 517)}) {
        form->resize(size);
        QCoreApplication::processEvents();
        const int W = size.width(), H = size.height();
        auto at = [](int v, int extent) { return v < 0 ? extent + v : v; };
        for (const TPiece& p : Pieces) {
            auto* widget = form->findChild<QWidget*>(QString::fromUtf8(p.name));
            ASSERT_NE(widget, nullptr) << p.name;
            const QRect placed(widget->mapTo(form, QPoint(0, 0)), widget->size());
            const QRect expected(QPoint(at(p.x0, W), at(p.y0, H)), QPoint(at(p.x1, W), at(p.y1, H)));
            EXPECT_EQ(placed, expected) << p.name << " at " << W << "x" << H;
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
    EXPECT_TRUE(form->isVisible());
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
        EXPECT_EQ(errors, std::vector<std::string>{"ストリームへの書き込みエラー."})
            << "one box, not one per change";
        EXPECT_EQ(Label(), "- 1 -" + marked);
        EXPECT_TRUE(form->SaveFailing());
        Key(Qt::Key_N, Qt::ControlModifier);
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
    }
    EXPECT_EQ(errors.size(), 2u);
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
    ASSERT_EQ(errors.size(), 1u);
    const std::string rescue = RescueNamedIn(errors[0]);
    ASSERT_FALSE(rescue.empty()) << errors[0];
    EXPECT_EQ(ReadBytes(rescue), "typed\r\n\x01\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("pagememo.dat")));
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
}

} // namespace
