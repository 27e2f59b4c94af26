// End-to-end tests of the real executable: each test copies it into a fresh folder and runs
// it there on a private X desktop, driving it with keys and the mouse and reading back its
// window, its page file and its settings file.

#include "Desktop.h"
#include "InputMethod.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr const char* AppTitle = "テンプレート";
constexpr const char* AboutCaption = "バージョン情報";
constexpr const char* DialogType = "_NET_WM_WINDOW_TYPE_DIALOG";
constexpr const char* Separator = "\x01\r\n";
constexpr const char* SetPriv = "/usr/bin/setpriv";
constexpr TGeometry DefaultGeometry{.X = 198, .Y = 346, .Width = 251, .Height = 300};
constexpr int TitleHeight = 22;
constexpr int ExitPagesNotWritten = 1;
constexpr int DesignedHeight = 300;
constexpr int LeftButton = 1;
constexpr int MiddleButton = 2;
constexpr int RightButton = 3;
// Two places near a press, one after the other, that the pointer takes until the window
// manager follows it.
constexpr TPoint WiggleA{6, 4};
constexpr TPoint WiggleB{-4, 6};

std::string ToHex(TWindow window)
{
    std::ostringstream out;
    out << std::hex << window;
    return out.str();
}

// The window ids that a tool such as xdotool search prints, one a line.
std::vector<TWindow> WindowIds(const std::optional<std::string>& output)
{
    std::vector<TWindow> ids;
    std::istringstream in(output.value_or(""));
    for (TWindow w = 0; in >> w;)
        ids.push_back(w);
    return ids;
}

TPoint Origin(const TGeometry& g)
{
    return {g.X, g.Y};
}

TGeometry Moved(TGeometry g, TPoint by)
{
    g.X += by.X;
    g.Y += by.Y;
    return g;
}

// A window's geometry when it has begun to follow the pointer and when the move has ended.
struct TMove {
    TGeometry From;
    TGeometry To;
};

TPoint Size(const TGeometry& g)
{
    return {g.Width, g.Height};
}

TGeometry WithHeight(TGeometry g, int height)
{
    g.Height = height;
    return g;
}

// Points of the frame pieces in window coordinates, for a window of the given size.
TPoint TitlePoint(const TGeometry&)
{
    return {120, 10};
}
TPoint GrowBoxPoint(const TGeometry& g)
{
    return {g.Width - 10, g.Height - 10};
}
TPoint LeftEdgePoint(const TGeometry& g)
{
    return {3, g.Height / 2};
}
TPoint RightEdgePoint(const TGeometry& g)
{
    return {g.Width - 3, g.Height / 2};
}
TPoint BottomEdgePoint(const TGeometry& g)
{
    return {120, g.Height - 3};
}
TPoint CloseBoxPoint(const TGeometry&)
{
    return {10, 10};
}
// Two points of the shade box more than a double-click distance apart, so that two clicks in
// a row are two clicks and never one double-click.
TPoint ShadeBoxPoint(const TGeometry& g)
{
    return {g.Width - 16, 4};
}
TPoint OtherShadeBoxPoint(const TGeometry& g)
{
    return {g.Width - 4, 17};
}

// Two points of the about image more than a double-click distance apart.
TPoint AboutImagePoint(const TGeometry& g)
{
    return {g.Width - 31, g.Height - 18};
}
TPoint OtherAboutImagePoint(const TGeometry& g)
{
    return {g.Width - 38, g.Height - 27};
}

// A settings file that holds this geometry.
std::string Settings(const TGeometry& g)
{
    std::ostringstream out;
    out << "[TMainForm]\r\nTop=" << g.Y << "\r\nLeft=" << g.X << "\r\nWidth=" << g.Width
        << "\r\nHeight=" << g.Height << "\r\n";
    return out.str();
}

// The keys of one section of an ini text; a line that does not end in CR LF makes it fail.
std::map<std::string, std::string> IniSection(const std::string& text, const std::string& section)
{
    std::map<std::string, std::string> keys;
    bool inside = false;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find("\r\n", start);
        const std::string line =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos || line.find('\n') != std::string::npos)
            ADD_FAILURE() << "a line of the settings file does not end in CR LF: " << line;
        if (end == std::string::npos)
            break;
        start = end + 2;
        if (!line.empty() && line.front() == '[')
            inside = line == "[" + section + "]";
        else if (const size_t eq = line.find('='); inside && eq != std::string::npos)
            keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

std::map<std::string, std::string> GeometryKeys(const TGeometry& g)
{
    return {{"Top", std::to_string(g.Y)},
            {"Left", std::to_string(g.X)},
            {"Width", std::to_string(g.Width)},
            {"Height", std::to_string(g.Height)}};
}

std::string MakeDir(const std::string& path, mode_t mode)
{
    fs::create_directory(path);
    ::chmod(path.c_str(), mode);
    return path;
}

std::string EnvEntry(const char* name)
{
    const char* value = ::getenv(name);
    return std::string(name) + "=" + (value ? value : "");
}

// One private desktop and one folder holding a copy of the program, with everything a start
// needs: a private runtime folder and a private home. The single-instance guard is the
// user's whatever the environment says, so these tests run one at a time (see their
// registration in tests/CMakeLists.txt).
class E2ETest : public ::testing::Test {
protected:
    E2ETest() = default;
    /// A desktop whose one screen is `screen` pixels ("800x600").
    explicit E2ETest(std::string screen) : screenSize(std::move(screen)) {}

    void TearDown() override
    {
        const char* artifacts = ::getenv("PAGEMEMO_E2E_ARTIFACTS");
        if (!HasFailure() || !artifacts || !*artifacts)
            return;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        fs::create_directories(artifacts);
        desktop.Screenshot(std::string(artifacts) + "/" + name + ".png");
    }

    /// Copies the program into `into`; the copy's path.
    static std::string CopyProgram(const TTempDir& into)
    {
        const std::string exe = into.File("pagememo");
        fs::copy_file(PAGEMEMO_EXE, exe);
        fs::permissions(exe, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
        return exe;
    }

    /// Starts a copy of the program in its own folder, with `extraEnv` added to its
    /// environment; an entry without "=" takes that variable out.
    TProcess Start(const std::string& program, const std::vector<std::string>& extraEnv = {})
    {
        std::vector<std::string> argv = runAs;
        argv.push_back(program);
        std::vector<std::string> env = {EnvEntry("PATH"),
                                        "DISPLAY=" + desktop.Display(),
                                        "XDG_RUNTIME_DIR=" + runtime,
                                        "HOME=" + home,
                                        "XDG_CONFIG_HOME=" + home + "/config",
                                        "XDG_DATA_HOME=" + home + "/data",
                                        "XDG_CACHE_HOME=" + home + "/cache",
                                        "LANG=C.UTF-8",
                                        "QT_QPA_PLATFORM=xcb"};
        for (const std::string& entry : extraEnv) {
            if (entry.find('=') == std::string::npos)
                std::erase_if(env, [&](const std::string& e) { return e.starts_with(entry + "="); });
            else
                env.push_back(entry);
        }
        return TProcess(TCommand{
            .Argv = argv, .Env = env, .Cwd = fs::path(program).parent_path(), .StderrFd = errorOutput});
    }
    TProcess Start() { return Start(exe); }

    enum class TKind { Main, ErrorBox };

    /// The first visible window of `app` of this kind: the error box is a dialog, the main
    /// window is not.
    std::optional<TWindow> VisibleWindow(TProcess& app, TKind kind)
    {
        for (TWindow w : desktop.VisibleWindows(app.Pid()))
            if (desktop.HasWindowType(w, DialogType) == (kind == TKind::ErrorBox))
                return w;
        return std::nullopt;
    }

    /// Waits for a visible window of `app` of this kind; throws when none comes up in time.
    TWindow WaitWindow(TProcess& app, TKind kind)
    {
        std::optional<TWindow> found;
        WaitFor([&] { return (found = VisibleWindow(app, kind)) || !app.Running(); });
        if (!found)
            throw std::runtime_error(kind == TKind::ErrorBox ? "no error box came up"
                                                             : "no main window came up");
        return *found;
    }
    TWindow MainWindow(TProcess& app) { return WaitWindow(app, TKind::Main); }
    TWindow ErrorBox(TProcess& app) { return WaitWindow(app, TKind::ErrorBox); }

    /// Makes the window active so that keys go to it; throws when it does not become so.
    void Focus(TWindow window)
    {
        if (!desktop.Activate(window))
            throw std::runtime_error("the window did not become active");
    }

    /// The window's geometry once it equals `expected`, or whatever it is when the wait
    /// runs out.
    std::optional<TGeometry> Settled(TWindow window, const TGeometry& expected)
    {
        WaitFor([&] { return desktop.Geometry(window) == expected; });
        return desktop.Geometry(window);
    }

    /// The window's geometry; throws when the window is gone.
    TGeometry GeometryOf(TWindow window)
    {
        const auto g = desktop.Geometry(window);
        if (!g)
            throw std::runtime_error("the window is gone");
        return *g;
    }

    void ClickAt(TWindow window, TPoint at, int count = 1)
    {
        desktop.MouseMove(Origin(GeometryOf(window)) + at);
        desktop.Click(LeftButton, count);
    }

    /// A left drag from window point `at` that is to move the window: the geometry once the
    /// window follows the pointer, and again after the pointer has gone on by `by` and the
    /// button is released; nothing when the window does not follow at all.
    ///
    /// The program hands the move to the window manager when it handles the press, from where
    /// it last saw the pointer, which under load may already lie a little past the press. So
    /// the pointer is wiggled until the window follows, and only from there is the window held
    /// to the pointer's moves.
    std::optional<TMove> MovingDrag(TWindow window, TPoint at, TPoint by)
    {
        const TGeometry start = GeometryOf(window);
        const TPoint press = Origin(start) + at;
        desktop.MouseMove(press);
        desktop.MouseDown(LeftButton);
        TPoint pointer = press;
        int wiggles = 0;
        std::optional<TGeometry> from;
        WaitFor([&] {
            pointer = press + (wiggles++ % 2 ? WiggleA : WiggleB);
            desktop.MouseMove(pointer);
            desktop.SyncWindowManager();
            from = desktop.Geometry(window);
            return from && from != start;
        });
        if (from == start)
            from.reset();
        if (from)
            desktop.MouseMove(pointer + by);
        desktop.MouseUp(LeftButton);
        desktop.SyncWindowManager();
        const auto to = desktop.Geometry(window);
        if (!from || !to)
            return std::nullopt;
        return TMove{*from, *to};
    }

    /// A drag with `button` from window point `at` by `by`, in two steps.
    void Drag(TWindow window, TPoint at, TPoint by, int button)
    {
        const TPoint press = Origin(GeometryOf(window)) + at;
        desktop.MouseMove(press);
        desktop.MouseDown(button);
        desktop.MouseMove(press + TPoint{by.X / 2, by.Y / 2});
        desktop.MouseMove(press + by);
        desktop.MouseUp(button);
    }

    /// Esc in the main window; the exit status.
    std::optional<int> CloseWithEsc(TProcess& app, TWindow main)
    {
        Focus(main);
        desktop.Key("Escape");
        return app.Wait();
    }

    /// Clicks the about image and waits for the about box; throws when it does not come up.
    TWindow OpenAboutBox(TWindow main, TPoint (*at)(const TGeometry&) = AboutImagePoint)
    {
        Focus(main);
        ClickAt(main, at(GeometryOf(main)));
        std::vector<TWindow> boxes;
        if (!WaitFor([&] { return !(boxes = desktop.VisibleWindowsNamed(AboutCaption)).empty(); }))
            throw std::runtime_error("no about box came up");
        return boxes[0];
    }

    /// The screen point of a framed window's top left corner inside its frame. (xdotool adds
    /// the frame's offset into the window twice.)
    std::optional<TPoint> ClientCorner(TWindow window)
    {
        const std::optional<std::string> info = desktop.Run({"xwininfo", "-id", std::to_string(window)});
        const auto value = [&](const std::string& name) -> std::optional<int> {
            const size_t at = info ? info->find(name) : std::string::npos;
            if (at == std::string::npos)
                return std::nullopt;
            return std::atoi(info->c_str() + at + name.size());
        };
        const std::optional<int> x = value("Absolute upper-left X:");
        const std::optional<int> y = value("Absolute upper-left Y:");
        if (!x || !y)
            return std::nullopt;
        return TPoint{*x, *y};
    }

    /// How far a framed window's frame reaches beyond its inside on each side, as the window
    /// manager says once it has framed the window (left, right, top, bottom); nothing before.
    std::optional<std::array<int, 4>> FrameExtents(TWindow window)
    {
        std::istringstream fields(desktop.Property(window, "_NET_FRAME_EXTENTS"));
        std::array<int, 4> extents{};
        std::string field;
        for (int& extent : extents) {
            if (!std::getline(fields >> std::ws, field, ','))
                return std::nullopt;
            extent = std::stoi(field);
        }
        return extents;
    }

    /// Opens the find box with Ctrl+F in the main window; throws when it does not come up.
    TWindow OpenFindBox(TProcess& app, TWindow main)
    {
        Focus(main);
        desktop.Key("ctrl+f");
        std::optional<TWindow> box;
        WaitFor([&] {
            for (TWindow w : desktop.VisibleWindows(app.Pid()))
                if (w != main)
                    box = w;
            return box.has_value();
        });
        if (!box)
            throw std::runtime_error("no find box came up");
        return *box;
    }

    std::string File(const char* extension) const { return folder.File(std::string("pagememo") + extension); }

    /// Typing into a copy whose page file is read-only: the exit shows the file-creation
    /// error and leaves the file as it was; the geometry is still written.
    void ReadOnlyPageFileCase(const std::function<void(const std::string&)>& own = {})
    {
        const std::string pages = std::string("old\r\n") + Separator;
        WriteBytes(File(".dat"), pages);
        if (own)
            own(File(".dat"));
        ::chmod(File(".dat").c_str(), 0444);

        TProcess app = Start();
        const TWindow main = MainWindow(app);
        Focus(main);
        desktop.Type("new");
        desktop.Key("Escape");
        const TWindow box = ErrorBox(app);
        EXPECT_EQ(desktop.Title(box), AppTitle);
        Focus(box);
        desktop.Key("Return");
        EXPECT_EQ(app.Wait(), ExitPagesNotWritten);
        EXPECT_EQ(ReadBytes(File(".dat")), pages);
        EXPECT_EQ(Rescued(), std::string("newold\r\n") + Separator);
        EXPECT_EQ(IniSection(ReadBytes(File(".ini")), "TMainForm"), GeometryKeys(DefaultGeometry));
    }

    /// The text of the one rescue file in the home's XDG state folder; empty when there is
    /// none, a failure when there are several.
    std::string Rescued() const
    {
        const std::string state = home + "/.local/state/pagememo";
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(state, fs::directory_options::none, ignored))
            if (entry.path().filename().string().starts_with("pagememo-rescue-"))
                found.push_back(entry.path());
        if (found.size() > 1)
            ADD_FAILURE() << found.size() << " rescue files";
        if (found.empty())
            return {};
        struct stat st {};
        ::stat(found[0].c_str(), &st);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << "the rescue file is private";
        return ReadBytes(found[0]);
    }
    mutable std::error_code ignored;

    std::string screenSize{DefaultScreen};
    TTempDir scratch;
    TDesktop desktop{scratch.Path(), screenSize};
    TTempDir folder;
    std::string exe{CopyProgram(folder)};
    std::string runtime{MakeDir(scratch.File("runtime"), 0700)};
    std::string home{MakeDir(scratch.File("home"), 0700)};
    // What the program's path is prefixed with to run it as another user.
    std::vector<std::string> runAs;
    // Where the standard error of the copies started goes, when set.
    int errorOutput = -1;
};

TEST_F(E2ETest, TypedPagesAndGeometryAreWrittenAtExit)
{
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    EXPECT_EQ(desktop.Title(main), AppTitle);
    EXPECT_EQ(Settled(main, DefaultGeometry), DefaultGeometry);

    Focus(main);
    desktop.Type("first");
    desktop.Key("ctrl+n");
    desktop.Type("second");
    EXPECT_EQ(CloseWithEsc(app, main), 0);

    EXPECT_EQ(ReadBytes(File(".dat")), std::string("first\r\n") + Separator + "second\r\n" + Separator);
    EXPECT_EQ(IniSection(ReadBytes(File(".ini")), "TMainForm"), GeometryKeys(DefaultGeometry));
    EXPECT_EQ(ReadBytes(File(".ini")).find("[TFindForm]"), std::string::npos)
        << "the find box was never made";
}

// A flip away and back finds the page as it was left: the lines in view, the caret, and the
// history, which the flip added nothing to.
TEST_F(E2ETest, CaretScrollAndUndoComeBackAfterAFlipAwayAndBack)
{
    constexpr int WheelUp = 4;
    constexpr TPoint InTheMemo{120, 100};
    std::string first;
    for (int i = 0; i < 80; ++i)
        first += "line " + std::to_string(i) + "\r\n";
    const std::string second = std::string("two\r\n") + Separator;
    WriteBytes(File(".dat"), first + Separator + second);
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    Focus(main);
    desktop.Type("x"); // the edit before the flip
    for (int i = 0; i < 40; ++i)
        desktop.Key("Down");
    desktop.Key("End");
    // The view goes up from the caret, so that only a view that was kept shows these lines.
    desktop.MouseMove(Origin(GeometryOf(main)) + InTheMemo);
    for (int i = 0; i < 3; ++i)
        desktop.Click(WheelUp);
    const std::string before = scratch.File("before.png");
    const std::string after = scratch.File("after.png");
    ASSERT_TRUE(WaitFor([&] {
        // Once the scroll has been painted, two looks in a row see the same.
        return desktop.Screenshot(before) && desktop.Screenshot(after) &&
               ReadBytes(before) == ReadBytes(after);
    }));
    desktop.Key("ctrl+n");
    EXPECT_TRUE(WaitFor([&] { return desktop.Screenshot(after) && ReadBytes(after) != ReadBytes(before); }));
    desktop.Key("ctrl+p");
    EXPECT_TRUE(WaitFor([&] { return desktop.Screenshot(after) && ReadBytes(after) == ReadBytes(before); }))
        << "the view is not where it was left";
    desktop.Type("y"); // at the caret
    std::string lines = first;
    lines.replace(lines.find("line 40\r\n"), 9, "line 40y\r\n");
    EXPECT_TRUE(WaitFor([&] { return ReadBytes(File(".dat")) == "x" + lines + Separator + second; }))
        << ReadBytes(File(".dat")).substr(0, 40);
    desktop.Key("ctrl+z"); // the "y"
    desktop.Key("ctrl+z"); // the "x" typed before the flip
    desktop.Key("ctrl+z"); // nothing more: the flips are no edits
    EXPECT_EQ(CloseWithEsc(app, main), 0);
    EXPECT_EQ(ReadBytes(File(".dat")), first + Separator + second);
}

TEST_F(E2ETest, WindowsAreOfClassPagememoWhateverTheExecutableIsCalled)
{
    const std::string renamed = folder.File("notes");
    fs::rename(exe, renamed);
    TProcess app = Start(renamed);
    const TWindow main = MainWindow(app);
    EXPECT_EQ(desktop.Property(main, "WM_CLASS"), "\"pagememo\", \"pagememo\"");
    EXPECT_EQ(desktop.Title(main), AppTitle);
    const TWindow box = OpenAboutBox(main);
    EXPECT_EQ(desktop.Property(box, "WM_CLASS"), "\"pagememo\", \"pagememo\"");
    Focus(box);
    desktop.Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return desktop.VisibleWindowsNamed(AboutCaption).empty(); }));
    EXPECT_EQ(CloseWithEsc(app, main), 0);
}

TEST_F(E2ETest, TabIsNeitherTextNorAPageStep)
{
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    Focus(main);
    desktop.Type("a");
    desktop.Key("Tab");
    desktop.Type("b");
    desktop.Key("shift+Tab");
    desktop.Type("c");
    desktop.Key("ctrl+Tab");
    desktop.Type("d");
    EXPECT_EQ(CloseWithEsc(app, main), 0);
    EXPECT_EQ(ReadBytes(File(".dat")), std::string("abcd\r\n") + Separator);
}

// Key codes of a few keys, named by the letter they type on a US layout.
constexpr const char* KeyQ = "24";
constexpr const char* KeyP = "33";
constexpr const char* KeyA = "38";
constexpr const char* KeyN = "57";

// A keyboard layout and the keys that act as Ctrl+A, Ctrl+N and Ctrl+P under it, with one
// more key that must do nothing with Ctrl.
struct TLayoutKeys {
    const char* Layout;
    const char* A;
    const char* N;
    const char* P;
    const char* Inert;
    friend void PrintTo(const TLayoutKeys& k, std::ostream* out) { *out << k.Layout; }
};

class E2ELayoutTest : public E2ETest, public ::testing::WithParamInterface<TLayoutKeys> {
protected:
    void CtrlKey(const char* code) { desktop.Key(std::string("ctrl+") + code); }
};

TEST_P(E2ELayoutTest, CtrlKeysStepAndSelectUnderTheLayout)
{
    const TLayoutKeys& keys = GetParam();
    WriteBytes(File(".dat"),
               std::string("one\r\n") + Separator + "two\r\n" + Separator + "three\r\n" + Separator);
    desktop.SetKeyboardLayout(keys.Layout);
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    Focus(main);

    CtrlKey(keys.N);
    desktop.Key("End");
    CtrlKey(keys.Inert);
    desktop.Key("BackSpace"); // takes one letter, or all of them had the inert key selected all
    CtrlKey(keys.N);
    CtrlKey(keys.A);
    desktop.Key("BackSpace");
    CtrlKey(keys.P);
    CtrlKey(keys.P);
    desktop.Key("Home");
    desktop.Key("space");
    EXPECT_EQ(CloseWithEsc(app, main), 0);
    EXPECT_EQ(ReadBytes(File(".dat")),
              std::string(" one\r\n") + Separator + "tw\r\n" + Separator + Separator);
}

// The layouts that type Latin letters take the key that types the letter (AZERTY's A is on the
// US Q key, and its US A key types q); the others take the key in the letter's US place.
INSTANTIATE_TEST_SUITE_P(Layouts, E2ELayoutTest,
                         ::testing::Values(TLayoutKeys{"us", KeyA, KeyN, KeyP, KeyQ},
                                           TLayoutKeys{"de", KeyA, KeyN, KeyP, KeyQ},
                                           TLayoutKeys{"fr", KeyQ, KeyN, KeyP, KeyA},
                                           TLayoutKeys{"ru", KeyA, KeyN, KeyP, KeyQ},
                                           TLayoutKeys{"gr", KeyA, KeyN, KeyP, KeyQ}),
                         [](const auto& param) { return std::string(param.param.Layout); });

struct TStoredGeometry {
    const char* Name;
    TGeometry Stored;
    TGeometry Shown;
    friend void PrintTo(const TStoredGeometry& g, std::ostream* out)
    {
        *out << g.Stored << " -> " << g.Shown;
    }
};

class E2EGeometryTest : public E2ETest, public ::testing::WithParamInterface<TStoredGeometry> {};

TEST_P(E2EGeometryTest, RestoredFromSettingsAndSavedBack)
{
    const TGeometry& stored = GetParam().Stored;
    const TGeometry& shown = GetParam().Shown;
    WriteBytes(File(".ini"), Settings(stored));

    TProcess app = Start();
    const TWindow main = MainWindow(app);
    EXPECT_EQ(Settled(main, shown), shown);
    EXPECT_EQ(CloseWithEsc(app, main), 0);
    EXPECT_EQ(IniSection(ReadBytes(File(".ini")), "TMainForm"), GeometryKeys(shown));
}

// Geometries as {X (Left), Y (Top), Width, Height}.
INSTANTIATE_TEST_SUITE_P(
    Settings, E2EGeometryTest,
    ::testing::Values(
        TStoredGeometry{"AsStored", {50, 100, 400, 350}, {50, 100, 400, 350}},
        TStoredGeometry{"NarrowWidthRaisedToMinimum", {50, 100, 200, 350}, {50, 100, 250, 350}},
        // Every other height below the title and the footer (52) shows the whole
        // frame; only the title bar's own (22) is kept, as the shaded window.
        TStoredGeometry{"ShadedHeightKept", {50, 100, 251, 22}, {50, 100, 251, 22}},
        TStoredGeometry{"HeightZeroShowsTheFrame", {50, 100, 251, 0}, {50, 100, 251, 52}},
        TStoredGeometry{"NegativeHeightShowsTheFrame", {50, 100, 251, -5}, {50, 100, 251, 52}},
        TStoredGeometry{"FooterCutOffShowsTheFrame", {50, 100, 251, 40}, {50, 100, 251, 52}},
        TStoredGeometry{"LowestValuesShowTheFrame",
                        {50, 100, std::numeric_limits<int>::min(), std::numeric_limits<int>::min()},
                        {50, 100, 250, 52}},
        TStoredGeometry{"WidthZeroRaisedToMinimum", {50, 100, 0, 300}, {50, 100, 250, 300}},
        // Sizes beyond the screen (1280 x 1024) are cut to it.
        TStoredGeometry{"HugeWidthCutToTheScreen", {0, 0, 100000, 300}, {0, 0, 1280, 300}},
        TStoredGeometry{"HugeHeightCutToTheScreen", {0, 0, 251, 100000}, {0, 0, 251, 1024}},
        TStoredGeometry{"HugeSizeCutToTheScreen", {0, 0, 100000, 100000}, {0, 0, 1280, 1024}},
        TStoredGeometry{"HighestValuesCutToTheScreen",
                        {0, 0, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
                        {0, 0, 1280, 1024}}),
    [](const auto& test) { return std::string(test.param.Name); });

struct TScreenCase {
    const char* Name;
    const char* Screen;
    int Width;
    int Height;
    std::optional<TGeometry> Stored; // none: no settings file
    TGeometry Shown;
    friend void PrintTo(const TScreenCase& c, std::ostream* out) { *out << c.Name; }
};

// Small screens with a panel along the bottom that takes PanelRows of them.
class E2EScreenTest : public E2ETest, public ::testing::WithParamInterface<TScreenCase> {
protected:
    static constexpr int PanelRows = 30;

    E2EScreenTest() : E2ETest(GetParam().Screen) {}

    /// Puts up a window along the bottom of the screen that reserves PanelRows rows, as a
    /// desktop's panel does, and waits until the window manager has taken them off the work
    /// area; throws when it does not.
    void ReservePanel()
    {
        const int width = GetParam().Width;
        const int height = GetParam().Height;
        // A window mapped while the window manager is still setting itself up stays unmanaged,
        // and its reserved rows count for nothing.
        desktop.SyncWindowManager();
        panel.emplace(TCommand{.Argv = {"xmessage", "-geometry",
                                        std::to_string(width) + "x" + std::to_string(PanelRows) + "+0+" +
                                            std::to_string(height - PanelRows),
                                        "panel"},
                               .Env = {EnvEntry("PATH"), "DISPLAY=" + desktop.Display()},
                               .Output = TOutput::Discard});
        std::vector<std::string> found;
        WaitFor([&] {
            const auto ids = desktop.Run({"xdotool", "search", "--onlyvisible", "--class", "Xmessage"});
            std::istringstream in(ids.value_or(""));
            found.assign(std::istream_iterator<std::string>(in), {});
            return !found.empty();
        });
        if (found.empty())
            throw std::runtime_error("no panel came up");
        // left, right, top, bottom, then the start and end of each edge's stretch
        const std::string strut =
            "0, 0, 0, " + std::to_string(PanelRows) + ", 0, 0, 0, 0, 0, 0, 0, " + std::to_string(width - 1);
        desktop.Run({"xprop", "-id", found.front(), "-f", "_NET_WM_STRUT_PARTIAL", "32c", "-set",
                     "_NET_WM_STRUT_PARTIAL", strut});
        const std::string workArea =
            "= 0, 0, " + std::to_string(width) + ", " + std::to_string(height - PanelRows);
        if (!WaitFor([&] {
                const auto root = desktop.Run({"xprop", "-root", "_NET_WORKAREA"});
                return root && root->find(workArea) != std::string::npos;
            }))
            throw std::runtime_error("the window manager kept the panel's rows in the work area");
    }

    std::optional<TProcess> panel;
};

TEST_P(E2EScreenTest, TheWholeWindowIsOnTheAvailableAreaAndStoredAsItStands)
{
    const TScreenCase& c = GetParam();
    ReservePanel();
    if (c.Stored)
        WriteBytes(File(".ini"), Settings(*c.Stored));

    TProcess app = Start();
    const TWindow main = MainWindow(app);
    const std::optional<TGeometry> shown = Settled(main, c.Shown);
    EXPECT_EQ(shown, c.Shown);
    ASSERT_TRUE(shown.has_value());
    EXPECT_GE(shown->X, 0);
    EXPECT_GE(shown->Y, 0);
    EXPECT_LE(shown->X + shown->Width, c.Width);
    EXPECT_LE(shown->Y + shown->Height, c.Height - PanelRows)
        << "the footer is under the panel or off the screen";
    EXPECT_EQ(CloseWithEsc(app, main), 0);
    EXPECT_EQ(IniSection(ReadBytes(File(".ini")), "TMainForm"), GeometryKeys(c.Shown));
}

// Geometries as {X (Left), Y (Top), Width, Height}. A place stored on a 4K monitor that is
// no longer there, for a window of the designed size and for a larger one; a place that
// shows whole on the small screen; the window rolled up to its title bar, under the panel.
constexpr TGeometry OnA4k{.X = 3000, .Y = 1800, .Width = 251, .Height = 300};
constexpr TGeometry LargeOnA4k{.X = 2500, .Y = 1500, .Width = 600, .Height = 500};
constexpr TGeometry Whole{.X = 50, .Y = 100, .Width = 251, .Height = 300};
constexpr TGeometry ShadedLow{.X = 100, .Y = 590, .Width = 251, .Height = 22};
INSTANTIATE_TEST_SUITE_P(
    Screens, E2EScreenTest,
    ::testing::Values(
        TScreenCase{"Small", "800x600", 800, 600, std::nullopt, {198, 270, 251, 300}},
        TScreenCase{"SmallStoredOnA4k", "800x600", 800, 600, OnA4k, {549, 270, 251, 300}},
        TScreenCase{"SmallLargeStoredOnA4k", "800x600", 800, 600, LargeOnA4k, {200, 70, 600, 500}},
        TScreenCase{"SmallShowingWholeIsKept", "800x600", 800, 600, Whole, Whole},
        TScreenCase{"SmallShadedUnderThePanel", "800x600", 800, 600, ShadedLow, {100, 548, 251, 22}},
        TScreenCase{"Netbook", "1024x600", 1024, 600, std::nullopt, {198, 270, 251, 300}},
        TScreenCase{"NetbookStoredOnA4k", "1024x600", 1024, 600, OnA4k, {773, 270, 251, 300}},
        TScreenCase{"NetbookLargeStoredOnA4k", "1024x600", 1024, 600, LargeOnA4k, {424, 70, 600, 500}},
        TScreenCase{"Laptop", "1366x768", 1366, 768, std::nullopt, DefaultGeometry},
        TScreenCase{"LaptopStoredOnA4k", "1366x768", 1366, 768, OnA4k, {1115, 438, 251, 300}},
        TScreenCase{"LaptopLargeStoredOnA4k", "1366x768", 1366, 768, LargeOnA4k, {766, 238, 600, 500}}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST_F(E2ETest, SecondStartEndsAtOnceAndTouchesNothing)
{
    const std::string pages = std::string("kept\r\n") + Separator;
    const std::string settings = Settings({.X = 80, .Y = 120, .Width = 300, .Height = 320});
    WriteBytes(File(".dat"), pages);
    WriteBytes(File(".ini"), settings);
    TProcess first = Start();
    const TWindow main = MainWindow(first);

    TTempDir otherFolder;
    TProcess second = Start(CopyProgram(otherFolder));
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_EQ(desktop.VisibleWindowsNamed(AppTitle), std::vector<TWindow>{main});
    EXPECT_EQ(CountEntries(otherFolder.Path()), 1) << "the second copy created files";
    EXPECT_EQ(ReadBytes(File(".dat")), pages);
    EXPECT_EQ(ReadBytes(File(".ini")), settings);

    // The first copy goes on unaffected.
    Focus(main);
    desktop.Type("more");
    EXPECT_EQ(CloseWithEsc(first, main), 0);
    EXPECT_EQ(ReadBytes(File(".dat")), "morekept\r\n" + std::string(Separator));
}

// How the running copy's window is out of the user's sight when the program is started again.
enum class THidden { Minimised, Covered, ShadedAndMinimised };

struct TSecondStartCase {
    const char* Name;
    THidden Hidden;
    friend void PrintTo(const TSecondStartCase& c, std::ostream* out) { *out << c.Name; }
};

class E2EBringForwardTest : public E2ETest {
protected:
    /// Puts another program's window over most of the screen and makes it the active one;
    /// throws when it does not come up.
    void Cover()
    {
        cover.emplace(TCommand{.Argv = {"xmessage", "-geometry", "1000x900+0+0", "cover"},
                               .Env = {EnvEntry("PATH"), "DISPLAY=" + desktop.Display()},
                               .Output = TOutput::Discard});
        std::optional<TWindow> other;
        WaitFor([&] {
            for (TWindow w :
                 WindowIds(desktop.Run({"xdotool", "search", "--onlyvisible", "--class", "Xmessage"})))
                other = w;
            return other.has_value();
        });
        if (!other)
            throw std::runtime_error("no covering window came up");
        Focus(*other);
        if (!WaitFor([&] { return OnTop(*other); }))
            throw std::runtime_error("the covering window is not on top");
    }

    /// The window that is active now; 0 for none.
    TWindow ActiveWindow()
    {
        std::istringstream in(desktop.Run({"xdotool", "getactivewindow"}).value_or(""));
        TWindow active = 0;
        in >> active;
        return active;
    }

    /// True when `window` is the topmost of the window manager's windows.
    bool OnTop(TWindow window)
    {
        // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x..., 0x...", the bottom one first
        const std::string list = desktop.Run({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}).value_or("");
        const size_t last = list.rfind("0x");
        return last != std::string::npos && std::stoul(list.substr(last), nullptr, 16) == window;
    }

    std::optional<TProcess> cover;
};

class E2ESecondStartTest : public E2EBringForwardTest,
                           public ::testing::WithParamInterface<TSecondStartCase> {};

TEST_P(E2ESecondStartTest, BringsTheRunningWindowForwardAndChangesNothingElse)
{
    const std::string pages = std::string("kept\r\n") + Separator;
    WriteBytes(File(".dat"), pages);
    TProcess first = Start();
    const TWindow main = MainWindow(first);
    ASSERT_EQ(Settled(main, DefaultGeometry), DefaultGeometry);
    TGeometry expected = DefaultGeometry;
    if (GetParam().Hidden == THidden::ShadedAndMinimised) {
        expected = WithHeight(DefaultGeometry, TitleHeight);
        ClickAt(main, ShadeBoxPoint(DefaultGeometry));
        ASSERT_EQ(Settled(main, expected), expected);
    }
    if (GetParam().Hidden == THidden::Covered) {
        Cover();
    } else {
        desktop.Minimise(main);
        ASSERT_TRUE(WaitFor([&] { return desktop.VisibleWindows(first.Pid()).empty(); })) << "not minimised";
    }
    ASSERT_NE(ActiveWindow(), main);

    TProcess second = Start();
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_TRUE(WaitFor([&] {
        return ActiveWindow() == main && OnTop(main) &&
               desktop.VisibleWindows(first.Pid()) == std::vector<TWindow>{main};
    })) << "the running window stayed out of sight";
    EXPECT_EQ(desktop.Property(main, "_NET_WM_STATE").find("_NET_WM_STATE_HIDDEN"), std::string::npos);
    EXPECT_EQ(desktop.VisibleWindowsNamed(AppTitle), std::vector<TWindow>{main}) << "a second window";
    EXPECT_EQ(Settled(main, expected), expected) << "the window's place or its shade changed";

    // The keys go to it now, on the page it showed.
    if (GetParam().Hidden != THidden::ShadedAndMinimised)
        desktop.Type("more");
    EXPECT_EQ(CloseWithEsc(first, main), 0);
    EXPECT_EQ(ReadBytes(File(".dat")), GetParam().Hidden == THidden::ShadedAndMinimised
                                           ? pages
                                           : "morekept\r\n" + std::string(Separator));
    EXPECT_EQ(IniSection(ReadBytes(File(".ini")), "TMainForm"), GeometryKeys(expected));
}

INSTANTIATE_TEST_SUITE_P(Hidden, E2ESecondStartTest,
                         ::testing::Values(TSecondStartCase{"Minimised", THidden::Minimised},
                                           TSecondStartCase{"Covered", THidden::Covered},
                                           TSecondStartCase{"ShadedAndMinimised",
                                                            THidden::ShadedAndMinimised}),
                         [](const auto& test) { return std::string(test.param.Name); });

// A box that holds the program modal comes forward: it is what the user has to answer
// before anything else. Here the error box of an exit that could not write the pages (the
// about box needs no help: it stays on top of every window).
TEST_F(E2EBringForwardTest, ACoveredErrorBoxAtTheExitComesForward)
{
    const std::string pages = std::string("old\r\n") + Separator;
    WriteBytes(File(".dat"), pages);
    ::chmod(File(".dat").c_str(), 0444);
    TProcess first = Start();
    const TWindow main = MainWindow(first);
    Focus(main);
    desktop.Type("new");
    desktop.Key("Escape");
    const TWindow box = ErrorBox(first);
    Cover();
    ASSERT_NE(ActiveWindow(), box);

    TProcess second = Start();
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_TRUE(WaitFor([&] { return ActiveWindow() == box && OnTop(box); })) << "the box stayed covered";
    desktop.Key("Return");
    EXPECT_EQ(first.Wait(), ExitPagesNotWritten);
    EXPECT_EQ(ReadBytes(File(".dat")), pages);
}

// A request that cannot be delivered (the running copy's socket gone, a token that is no
// token) costs the second start nothing: it ends as silently, and the running copy goes on.
TEST_F(E2ETest, SecondStartWhoseRequestCannotBeDeliveredEndsSilently)
{
    TProcess first = Start();
    const TWindow main = MainWindow(first);
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    const std::string socket =
        std::string(user->pw_dir) + "/.local/state/pagememo/{4755072D-8284-4B38-8059-2CA59583CE46}/activate";
    ASSERT_TRUE(fs::exists(fs::symlink_status(socket))) << "the running copy does not listen";

    TProcess junk = Start(exe, {"XDG_ACTIVATION_TOKEN=" + std::string(600, 'x') + "\n; rm -rf ~"});
    EXPECT_EQ(junk.Wait(), 0);
    ASSERT_EQ(::unlink(socket.c_str()), 0);
    TProcess second = Start();
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_EQ(desktop.VisibleWindowsNamed(AppTitle), std::vector<TWindow>{main});
    Focus(main);
    desktop.Type("on");
    EXPECT_EQ(CloseWithEsc(first, main), 0);
    EXPECT_EQ(ReadBytes(File(".dat")), std::string("on\r\n") + Separator);
}

TEST_F(E2ETest, SecondStartWithoutTheSessionsEnvironmentEndsAtOnce)
{
    TProcess first = Start();
    const TWindow main = MainWindow(first);

    // A start from cron, su or ssh: no runtime folder, another HOME and XDG folders.
    TTempDir otherFolder;
    TTempDir otherHome;
    TProcess second =
        Start(CopyProgram(otherFolder), {"XDG_RUNTIME_DIR", "HOME=" + otherHome.Path(), "XDG_DATA_HOME",
                                         "XDG_CONFIG_HOME", "XDG_STATE_HOME=" + otherHome.Path()});
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_EQ(desktop.VisibleWindowsNamed(AppTitle), std::vector<TWindow>{main});
    EXPECT_EQ(CountEntries(otherFolder.Path()), 1) << "the second copy created files";

    // The same copy again, with no runtime folder.
    TProcess third = Start(exe, {"XDG_RUNTIME_DIR"});
    EXPECT_EQ(third.Wait(), 0);
    Focus(main);
    desktop.Type("one");
    EXPECT_EQ(CloseWithEsc(first, main), 0);
    EXPECT_EQ(ReadBytes(File(".dat")), std::string("one\r\n") + Separator);
}

// A folder nested so deep inside `base` that its path is longer than the kernel tells for a
// running executable, with a copy of the program in it. Two relative links keep the path to
// it short ("near/far"); it is made and removed through open folders, as no path reaches it.
class TDeepFolder {
public:
    TDeepFolder(const std::string& base, const std::string& program) : m_base(base)
    {
        m_folders.push_back(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        std::string halves[2];
        for (int i = 0; i < Depth; ++i) {
            const std::string name = Name(i);
            ::mkdirat(m_folders.back(), name.c_str(), 0700);
            m_folders.push_back(::openat(m_folders.back(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            std::string& half = halves[i < Depth / 2 ? 0 : 1];
            half += (half.empty() ? "" : "/") + name;
        }
        if (std::find(m_folders.begin(), m_folders.end(), -1) != m_folders.end() ||
            ::symlinkat(halves[0].c_str(), m_folders.front(), "near") != 0 ||
            ::symlinkat(halves[1].c_str(), m_folders[Depth / 2], "far") != 0)
            throw std::runtime_error("cannot make the deep folder");
        const std::string bytes = ReadBytes(program);
        const int copy = ::openat(m_folders.back(), "pagememo", O_WRONLY | O_CREAT | O_CLOEXEC, 0755);
        const bool written = copy >= 0 && ::write(copy, bytes.data(), bytes.size()) == ssize_t(bytes.size());
        if (copy >= 0)
            ::close(copy);
        if (!written)
            throw std::runtime_error("cannot copy the program into the deep folder");
    }
    ~TDeepFolder()
    {
        if (m_folders.front() >= 0) {
            ::unlinkat(m_folders.front(), "near", 0);
            RemoveTree(m_folders.front(), Name(0));
        }
        for (int fd : m_folders)
            if (fd >= 0)
                ::close(fd);
    }
    TDeepFolder(const TDeepFolder&) = delete;
    TDeepFolder& operator=(const TDeepFolder&) = delete;

    /// The copy of the program, by the short path.
    std::string Program() const { return m_base + "/near/far/pagememo"; }
    /// The names in the deep folder.
    std::vector<std::string> Entries() const { return Names(m_folders.back()); }

private:
    static constexpr int Depth = 20;
    static std::string Name(int i) { return std::to_string(i) + std::string(250, 'd'); }

    static std::vector<std::string> Names(int folder)
    {
        std::vector<std::string> names;
        DIR* dir = ::fdopendir(::dup(folder));
        if (!dir)
            return names;
        ::rewinddir(dir);
        while (const dirent* entry = ::readdir(dir))
            if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..")
                names.emplace_back(entry->d_name);
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        return names;
    }
    static void RemoveTree(int parent, const std::string& name)
    {
        const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            ::unlinkat(parent, name.c_str(), 0);
            return;
        }
        for (const std::string& inside : Names(fd))
            RemoveTree(fd, inside);
        ::close(fd);
        ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    }

    std::string m_base;
    std::vector<int> m_folders; // the base, then each folder down to the deepest
};

TEST_F(E2ETest, CopyWhosePathTheKernelCannotTellKeepsItsPagesInTheDataFolder)
{
    TDeepFolder deep(folder.Path(), PAGEMEMO_EXE);
    TProcess app = Start(deep.Program());
    const TWindow main = MainWindow(app);
    Focus(main);
    desktop.Type("deep");
    EXPECT_EQ(CloseWithEsc(app, main), 0);
    EXPECT_EQ(ReadBytes(home + "/data/pagememo/pagememo.dat"), std::string("deep\r\n") + Separator);
    EXPECT_EQ(deep.Entries(), std::vector<std::string>{"pagememo"}) << "files beside a copy no path reaches";
}

TEST_F(E2ETest, StartAfterKilledCopyRunsNormally)
{
    TProcess killed = Start();
    MainWindow(killed);
    killed.Signal(SIGKILL);
    ASSERT_EQ(killed.Wait(), 128 + SIGKILL);

    TProcess next = Start();
    const TWindow main = MainWindow(next);
    Focus(main);
    desktop.Type("after");
    EXPECT_EQ(CloseWithEsc(next, main), 0);
    EXPECT_EQ(ReadBytes(File(".dat")), std::string("after\r\n") + Separator);
}

TEST_F(E2ETest, LeftDragOnTitleAndEdgesMovesWithoutResizing)
{
    struct TCase {
        const char* Piece;
        TPoint (*At)(const TGeometry&);
        TPoint By;
    };
    const TCase cases[] = {
        {"title", TitlePoint, {40, 25}},
        {"grow box", GrowBoxPoint, {-30, 40}},
        {"left edge", LeftEdgePoint, {50, -20}},
        {"right edge", RightEdgePoint, {-40, -30}},
        {"bottom edge", BottomEdgePoint, {30, 35}},
    };
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    ASSERT_EQ(Settled(main, DefaultGeometry), DefaultGeometry);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Piece);
        const TGeometry before = GeometryOf(main);
        const auto move = MovingDrag(main, c.At(before), c.By);
        ASSERT_TRUE(move) << "the window does not follow the pointer";
        EXPECT_EQ(move->To, Moved(move->From, c.By));
        EXPECT_EQ(Size(move->To), Size(before));
    }
}

TEST_F(E2ETest, RightOrMiddleDragOnTitleDoesNotMove)
{
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    ASSERT_EQ(Settled(main, DefaultGeometry), DefaultGeometry);
    Drag(main, TitlePoint(DefaultGeometry), {60, 40}, RightButton);
    Drag(main, TitlePoint(DefaultGeometry), {-50, 30}, MiddleButton);
    // The program sees a click after the drags only once it has handled them, and only when
    // no move holds the pointer.
    ClickAt(main, ShadeBoxPoint(DefaultGeometry));
    const TGeometry shaded = WithHeight(DefaultGeometry, TitleHeight);
    EXPECT_EQ(Settled(main, shaded), shaded);
}

TEST_F(E2ETest, ShadeBoxTogglesHeightAndAShadedCloseReopensShaded)
{
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    ASSERT_EQ(Settled(main, DefaultGeometry), DefaultGeometry);
    const TGeometry shaded = WithHeight(DefaultGeometry, TitleHeight);

    ClickAt(main, ShadeBoxPoint(DefaultGeometry));
    EXPECT_EQ(Settled(main, shaded), shaded);
    ClickAt(main, OtherShadeBoxPoint(shaded));
    EXPECT_EQ(Settled(main, DefaultGeometry), WithHeight(DefaultGeometry, DesignedHeight));
    ClickAt(main, ShadeBoxPoint(DefaultGeometry));
    ASSERT_EQ(Settled(main, shaded), shaded);
    EXPECT_EQ(CloseWithEsc(app, main), 0);
    EXPECT_EQ(IniSection(ReadBytes(File(".ini")), "TMainForm")["Height"], std::to_string(TitleHeight));

    TProcess again = Start();
    const TWindow reopened = MainWindow(again);
    EXPECT_EQ(Settled(reopened, shaded), shaded);
    EXPECT_EQ(CloseWithEsc(again, reopened), 0);
}

TEST_F(E2ETest, CloseBoxClosesOnDoubleClickOnly)
{
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    ASSERT_EQ(Settled(main, DefaultGeometry), DefaultGeometry);
    Focus(main);
    desktop.Type("memo");

    ClickAt(main, CloseBoxPoint(DefaultGeometry));
    // The shade click after it shows that the single click has been handled.
    const TGeometry shaded = WithHeight(DefaultGeometry, TitleHeight);
    ClickAt(main, ShadeBoxPoint(DefaultGeometry));
    EXPECT_EQ(Settled(main, shaded), shaded) << "the window is gone after a single click on the close box";
    EXPECT_TRUE(app.Running());

    ClickAt(main, CloseBoxPoint(shaded), 2);
    EXPECT_EQ(app.Wait(), 0);
    EXPECT_EQ(ReadBytes(File(".dat")), std::string("memo\r\n") + Separator);
    EXPECT_EQ(IniSection(ReadBytes(File(".ini")), "TMainForm"), GeometryKeys(shaded));
}

TEST_F(E2ETest, ReadOnlyPageFileIsKeptAndTheErrorShownAtExit)
{
    ReadOnlyPageFileCase();
}

// A small real file system, mounted for one test and gone after it; needs root.
class TSmallFileSystem {
public:
    TSmallFileSystem(const std::string& at, const std::string& size) : m_at(at)
    {
        fs::create_directory(at);
        m_mounted = ::mount("tmpfs", at.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    ~TSmallFileSystem() noexcept
    {
        if (m_mounted)
            ::umount2(m_at.c_str(), MNT_DETACH);
    }
    TSmallFileSystem(const TSmallFileSystem&) = delete;
    TSmallFileSystem& operator=(const TSmallFileSystem&) = delete;

    bool Mounted() const { return m_mounted; }
    /// Fills it with one file until only `free` bytes are left.
    void LeaveFree(uintmax_t free) const
    {
        const uintmax_t available = fs::space(m_at).available;
        if (available > free)
            WriteBytes(m_at + "/filler", std::string(available - free, 'f'));
    }

private:
    std::string m_at;
    bool m_mounted = false;
};

enum class TPageFileFault { FullDisk, ReadOnly, Folder };
enum class TEnd { Esc, Signal };

struct TFailingExit {
    const char* Name;
    TPageFileFault Fault;
    TEnd End;
    friend void PrintTo(const TFailingExit& e, std::ostream* out) { *out << e.Name; }
};

class E2EFailingExitTest : public E2ETest, public ::testing::WithParamInterface<TFailingExit> {};

// The exit write fails: the old page file stays whole, the text goes to a rescue file, the
// status says that the pages are not where they belong. A user who pressed Esc gets the
// error box; a polite signal ends without waiting for anyone.
TEST_P(E2EFailingExitTest, RescuesTheTextAndEndsWithAFailure)
{
    constexpr uintmax_t PageFileSize = 1 << 20;
    constexpr uintmax_t FreeSpace = 200 << 10;
    std::optional<TSmallFileSystem> small;
    std::string pages = std::string("old\r\n") + Separator;
    switch (GetParam().Fault) {
    case TPageFileFault::FullDisk: {
        small.emplace(scratch.File("small"), "4m");
        if (!small->Mounted())
            GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
        pages += std::string(PageFileSize, 'p') + "\r\n" + Separator;
        const std::string real = scratch.File("small/pagememo.dat");
        WriteBytes(real, pages);
        ASSERT_EQ(::symlink(real.c_str(), File(".dat").c_str()), 0);
        small->LeaveFree(FreeSpace);
        break;
    }
    case TPageFileFault::ReadOnly:
        WriteBytes(File(".dat"), pages);
        ::chmod(File(".dat").c_str(), 0444);
        break;
    case TPageFileFault::Folder:
        fs::create_directory(File(".dat"));
        pages.clear();
        break;
    }
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    Focus(main);
    desktop.Type("new");
    if (GetParam().End == TEnd::Esc) {
        desktop.Key("Escape");
        const TWindow box = ErrorBox(app);
        EXPECT_EQ(desktop.Title(box), AppTitle);
        Focus(box);
        desktop.Key("Return");
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the keys arrive
        app.Signal(SIGTERM);
    }
    EXPECT_EQ(app.Wait(), ExitPagesNotWritten);
    if (GetParam().Fault == TPageFileFault::Folder)
        EXPECT_TRUE(fs::is_directory(File(".dat")));
    else
        EXPECT_EQ(ReadBytes(File(".dat")), pages) << "the old page file is whole";
    EXPECT_EQ(Rescued(), "new" + (pages.empty() ? std::string("\r\n") + Separator : pages));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, E2EFailingExitTest,
    ::testing::Values(TFailingExit{"FullDiskEsc", TPageFileFault::FullDisk, TEnd::Esc},
                      TFailingExit{"FullDiskSignal", TPageFileFault::FullDisk, TEnd::Signal},
                      TFailingExit{"ReadOnlySignal", TPageFileFault::ReadOnly, TEnd::Signal},
                      TFailingExit{"FolderEsc", TPageFileFault::Folder, TEnd::Esc}),
    [](const auto& param) { return std::string(param.param.Name); });

// A page or settings file that is no regular file: what the path is made into, and the type
// it must still have after the run.
struct TOddFile {
    const char* Name;
    const char* Extension;
    mode_t Kind;
    bool (*Make)(const TTempDir& folder, const std::string& path);
    friend void PrintTo(const TOddFile& f, std::ostream* out) { *out << f.Name; }
};

bool MakeFifo(const TTempDir&, const std::string& path)
{
    return ::mkfifo(path.c_str(), 0600) == 0;
}

// A character device of the test's own (the system's zero device, made with mknod), so that
// a fault could never replace the one in /dev.
bool MakeZeroDevice(const TTempDir&, const std::string& path)
{
    return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 5)) == 0;
}

bool MakeLinkToZeroDevice(const TTempDir& folder, const std::string& path)
{
    const std::string device = folder.File("zero");
    return MakeZeroDevice(folder, device) && ::symlink(device.c_str(), path.c_str()) == 0;
}

class E2EOddFileTest : public E2ETest, public ::testing::WithParamInterface<TOddFile> {};

TEST_P(E2EOddFileTest, StartReachesAWindowAndTheNodeStays)
{
    const TOddFile& odd = GetParam();
    const std::string path = File(odd.Extension);
    if (!odd.Make(folder, path))
        GTEST_SKIP() << "cannot make " << odd.Name << " here (mknod needs root)";
    TProcess app = Start();
    if (std::string(odd.Extension) == ".dat") {
        // The page file's open error; the window opens all the same.
        const TWindow box = ErrorBox(app);
        EXPECT_EQ(desktop.Title(box), AppTitle);
        Focus(box);
        desktop.Key("Return");
    }
    const TWindow main = MainWindow(app);
    EXPECT_EQ(Settled(main, DefaultGeometry), DefaultGeometry) << "the settings' defaults";
    EXPECT_EQ(CloseWithEsc(app, main), 0);
    EXPECT_FALSE(VisibleWindow(app, TKind::ErrorBox));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, odd.Kind) << "a regular file was put in the node's place";
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, E2EOddFileTest,
    ::testing::Values(TOddFile{"PagesFifo", ".dat", S_IFIFO, MakeFifo},
                      TOddFile{"PagesLinkToDevice", ".dat", S_IFCHR, MakeLinkToZeroDevice},
                      TOddFile{"PagesDevice", ".dat", S_IFCHR, MakeZeroDevice},
                      TOddFile{"SettingsFifo", ".ini", S_IFIFO, MakeFifo},
                      TOddFile{"SettingsLinkToDevice", ".ini", S_IFCHR, MakeLinkToZeroDevice},
                      TOddFile{"SettingsDevice", ".ini", S_IFCHR, MakeZeroDevice}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST_F(E2ETest, FailingAutosaveIsShownOnceAndAWriteAfterFreedSpaceClearsIt)
{
    TSmallFileSystem small(scratch.File("small"), "4m");
    if (!small.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    const std::string pages = std::string(1 << 20, 'p') + "\r\n" + Separator;
    const std::string real = scratch.File("small/pagememo.dat");
    WriteBytes(real, pages);
    ASSERT_EQ(::symlink(real.c_str(), File(".dat").c_str()), 0);
    small.LeaveFree(200 << 10);

    TProcess app = Start();
    const TWindow main = MainWindow(app);
    Focus(main);
    desktop.Type("new");
    const TWindow box = ErrorBox(app); // the autosave, two seconds later
    EXPECT_EQ(desktop.Title(box), AppTitle);
    Focus(box);
    desktop.Key("Return");
    EXPECT_TRUE(WaitFor([&] { return !VisibleWindow(app, TKind::ErrorBox); }));
    Focus(main);
    desktop.Type("more");
    // Long enough for the next autosave, which fails again without a second box.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_FALSE(VisibleWindow(app, TKind::ErrorBox)) << "a box at every failing autosave";
    EXPECT_EQ(ReadBytes(real), pages);
    fs::remove(scratch.File("small/filler"));
    desktop.Type("x");
    EXPECT_TRUE(WaitFor([&] { return ReadBytes(real).starts_with("newmorexp"); }));
    EXPECT_EQ(CloseWithEsc(app, main), 0);
    EXPECT_EQ(ReadBytes(real), "newmorex" + pages);
}

// One small file system that holds the page folder, the home and /tmp, as a one-partition
// install has them, in a mount namespace of the program's own: a tmpfs over /tmp that holds
// copies of the test's folders (all of them under /tmp), the others bound over their paths.
// Root makes the namespace outright; an ordinary user makes it in a user namespace of their
// own, where they are root, and the program runs in a nested one as the user again. A second
// process, the holder, keeps the namespace for the test to look into through /proc after the
// program has ended.
class E2EFullDiskTest : public E2ETest {
protected:
    void SetUp() override
    {
        const bool root = ::geteuid() == 0;
        const char* const flags = root ? "-m" : "-rm";
        if (!desktop.Run({"unshare", flags, "sh", "-c", "mount -t tmpfs -o size=1m tmpfs \"$1\"", "sh",
                          mountPoint.Path()}))
            GTEST_SKIP() << (root ? "no private mount namespace with a tmpfs can be made here"
                                  : "no user namespaces here: an ordinary user cannot make a private mount");
        const std::string script = std::string(R"(set -e
mount -t tmpfs -o size=)") + SizeOption +
                                   R"( tmpfs "$1"
mkdir -p "$1/tmp"
chmod 1777 "$1/tmp"
for d in "$3" "$4" "$5"; do mkdir -p "$1$d"; cp -a "$d/." "$1$d/"; chmod --reference="$d" "$1$d"; done
sleep 300 & echo $! > "$2"
mount --bind "$1/tmp" /tmp
for d in "$3" "$4" "$5"; do case "$d" in /tmp/*) ;; *) mount --bind "$1$d" "$d";; esac; done
shift 5
exec "$@")";
        runAs = {"unshare",         flags,      "sh",          "-c", script, "sh",
                 mountPoint.Path(), holderFile, folder.Path(), home, runtime};
        if (!root)
            runAs.insert(runAs.end(), {"unshare", "--map-user=" + std::to_string(::geteuid()),
                                       "--map-group=" + std::to_string(::getegid()), "--"});
    }
    void TearDown() override
    {
        if (holder > 0)
            ::kill(holder, SIGKILL);
        E2ETest::TearDown();
    }

    /// The path inside the namespace, seen from outside; empty until the holder is up.
    std::string Inside(const std::string& path)
    {
        if (holder <= 0)
            WaitFor([&] { return (holder = std::atoi(ReadBytes(holderFile).c_str())) > 0; });
        return holder > 0 ? "/proc/" + std::to_string(holder) + "/root" + path : std::string();
    }

    /// Fills the small file system to the last byte.
    void Fill()
    {
        const std::string filler = Inside("/tmp/filler");
        const uintmax_t available = fs::space(Inside("/tmp")).available;
        WriteBytes(filler, std::string(available + (1 << 20), 'f'));
        ASSERT_EQ(fs::space(Inside("/tmp")).available, 0u);
    }

    static constexpr const char* SizeOption = "32m"; // the program itself and a little room
    TTempDir mountPoint;
    std::string holderFile{scratch.File("holder")};
    pid_t holder = -1;
};

// Every way of asking for the close while no place takes the pages: the window stays with the
// text in it, and says so. Once there is room, Esc writes the pages where they belong.
TEST_F(E2EFullDiskTest, TheWindowStaysWithTheTextUntilAPlaceTakesIt)
{
    const std::string pages = std::string("old\r\n") + Separator;
    WriteBytes(File(".dat"), pages);
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    ASSERT_FALSE(Inside("/tmp").empty()) << "the holder did not come up";
    Fill();
    Focus(main);
    desktop.Type("new");
    // The failing autosave's box, once the typing has paused.
    const TWindow autosaveBox = ErrorBox(app);
    Focus(autosaveBox);
    desktop.Key("Return");
    EXPECT_TRUE(WaitFor([&] { return !VisibleWindow(app, TKind::ErrorBox); }));

    const struct {
        const char* Name;
        std::function<void()> Close;
    } closes[] = {
        {"Esc",
         [&] {
             Focus(main);
             desktop.Key("Escape");
         }},
        {"the close box",
         [&] {
             Focus(main);
             ClickAt(main, CloseBoxPoint(GeometryOf(main)), 2);
         }},
        {"the window manager's Alt+F4",
         [&] {
             Focus(main);
             desktop.Key("alt+F4");
         }},
        {"SIGTERM", [&] { app.Signal(SIGTERM); }},
        {"SIGHUP", [&] { app.Signal(SIGHUP); }},
    };
    for (const auto& close : closes) {
        close.Close();
        const TWindow box = ErrorBox(app);
        EXPECT_EQ(desktop.Title(box), AppTitle) << close.Name;
        EXPECT_TRUE(app.Running()) << close.Name;
        EXPECT_EQ(desktop.VisibleWindowsNamed(AppTitle).size(), 2u)
            << close.Name << ": the window and the box";
        Focus(box);
        desktop.Key("Return");
        EXPECT_TRUE(WaitFor([&] { return !VisibleWindow(app, TKind::ErrorBox); })) << close.Name;
    }
    EXPECT_EQ(ReadBytes(Inside(File(".dat"))), pages);

    fs::remove(Inside("/tmp/filler"));
    EXPECT_EQ(CloseWithEsc(app, main), 0);
    EXPECT_EQ(ReadBytes(Inside(File(".dat"))), "new" + pages);
}

// The page file becomes read-only under a running copy while the user types on without a
// pause: the autosave fails at its longest wait, in the middle of the typing. Every key goes
// into the memo, and the box comes once the typing has paused.
TEST_F(E2ETest, KeysTypedWhileAnAutosaveFailsAllReachTheMemo)
{
    using Clock = std::chrono::steady_clock;
    // Past the longest autosave wait (10 s), a word at a time, never a pause of 2 s.
    constexpr auto Typing = std::chrono::seconds(13);
    constexpr auto Gap = std::chrono::milliseconds(250);
    const std::string pages = std::string("old\r\n") + Separator;
    WriteBytes(File(".dat"), pages);
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    ::chmod(File(".dat").c_str(), 0444);
    Focus(main);
    const char* const words[] = {"the", "quick", "brown", "fox", "jumps", "over", "the", "lazy", "dog"};
    std::string typed;
    const auto end = Clock::now() + Typing;
    for (size_t i = 0; Clock::now() < end; ++i) {
        const std::string word = std::string(words[i % std::size(words)]) + " ";
        desktop.Type(word);
        typed += word;
        std::this_thread::sleep_for(Gap);
    }
    std::optional<TWindow> box;
    EXPECT_TRUE(WaitFor([&] { return (box = VisibleWindow(app, TKind::ErrorBox)).has_value(); }))
        << "no box once the typing had paused (a box that came up during it took a key and went)";
    if (box) {
        EXPECT_EQ(desktop.Title(*box), AppTitle);
        // It is seen, above the window, and the keys stay with the window until the user
        // turns to the box.
        desktop.SyncWindowManager();
        const std::string stacking =
            desktop.Run({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}).value_or("");
        EXPECT_GT(stacking.find(ToHex(*box)), stacking.find(ToHex(main))) << stacking;
        EXPECT_EQ(desktop.Run({"xdotool", "getactivewindow"}), std::to_string(main) + "\n");
        Focus(*box);
        desktop.Key("Return");
        EXPECT_TRUE(WaitFor([&] { return !VisibleWindow(app, TKind::ErrorBox); }));
    }
    ::chmod(File(".dat").c_str(), 0644);
    EXPECT_EQ(CloseWithEsc(app, main), 0);
    EXPECT_EQ(ReadBytes(File(".dat")), typed + pages);
}

// Esc held down a moment too long: its repeats reach the exit's error box as it comes up, and
// must not dismiss it unread.
TEST_F(E2ETest, EscHeldDownThroughTheExitLeavesItsBoxUp)
{
    const std::string pages = std::string("old\r\n") + Separator;
    WriteBytes(File(".dat"), pages);
    ::chmod(File(".dat").c_str(), 0444);
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    Focus(main);
    desktop.Type("new");
    ASSERT_TRUE(desktop.Run({"xdotool", "keydown", "Escape"}));
    const TWindow box = ErrorBox(app);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // the server repeats the key
    ASSERT_TRUE(desktop.Run({"xdotool", "keyup", "Escape"}));
    desktop.SyncWindowManager();
    EXPECT_TRUE(VisibleWindow(app, TKind::ErrorBox)) << "the held key dismissed the box";
    EXPECT_TRUE(app.Running());
    if (VisibleWindow(app, TKind::ErrorBox)) {
        Focus(box);
        desktop.Key("Return");
    }
    EXPECT_EQ(app.Wait(), ExitPagesNotWritten);
    EXPECT_EQ(Rescued(), "newold\r\n" + std::string(Separator));
}

TEST_F(E2ETest, PoliteSignalWhileAnErrorBoxWaitsStillEndsAndRescues)
{
    const std::string pages = std::string("old\r\n") + Separator;
    WriteBytes(File(".dat"), pages);
    ::chmod(File(".dat").c_str(), 0444);
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    Focus(main);
    desktop.Type("new");
    ErrorBox(app); // the failing autosave's
    app.Signal(SIGTERM);
    EXPECT_EQ(app.Wait(), ExitPagesNotWritten);
    EXPECT_EQ(ReadBytes(File(".dat")), pages);
    EXPECT_EQ(Rescued(), "newold\r\n" + std::string(Separator));
}

TEST_F(E2ETest, PoliteSignalWhileTheStartsErrorBoxWaitsEndsTheRun)
{
    // The page file's open error comes up before the window's first showing is over.
    ASSERT_EQ(::mkfifo(File(".dat").c_str(), 0600), 0);
    TProcess app = Start();
    ErrorBox(app);
    app.Signal(SIGTERM);
    EXPECT_EQ(app.Wait(), 0);
    struct stat st {};
    ASSERT_EQ(::stat(File(".dat").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The same as E2ETest, but the program runs as a user for whom file modes count: "nobody"
// when the tests run as root, else the tests' own user.
class E2EUnprivilegedTest : public E2ETest {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            return;
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody || ::access(SetPriv, X_OK) != 0)
            GTEST_SKIP() << "running as root without a user \"nobody\" and setpriv to drop to";
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
        runAs = {SetPriv, "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(gid),
                 "--clear-groups"};
        ::chmod(scratch.Path().c_str(), 0711);
        for (const std::string& own : {runtime, home})
            GiveToRunner(own);
    }

    /// Hands a file or folder to the user the program runs as.
    void GiveToRunner(const std::string& path) const
    {
        if (!runAs.empty() && ::chown(path.c_str(), uid, gid) != 0)
            throw std::runtime_error("chown failed: " + path);
    }

    uid_t uid{};
    gid_t gid{};
};

TEST_F(E2EUnprivilegedTest, ReadOnlyPageFileIsKeptAndTheErrorShownAtExit)
{
    GiveToRunner(folder.Path());
    ReadOnlyPageFileCase([this](const std::string& path) { GiveToRunner(path); });
}

TEST_F(E2EUnprivilegedTest, UnreadablePageFileIsReportedAndKept)
{
    GiveToRunner(folder.Path());
    const std::string pages = std::string("secret\r\n") + Separator;
    WriteBytes(File(".dat"), pages);
    ::chmod(File(".dat").c_str(), 0);

    TProcess app = Start();
    const TWindow box = ErrorBox(app);
    EXPECT_EQ(desktop.Title(box), AppTitle);
    Focus(box);
    desktop.Key("Return");
    const TWindow main = MainWindow(app);
    const TGeometry g = Settled(main, DefaultGeometry).value_or(TGeometry{});
    EXPECT_EQ(g, DefaultGeometry);
    Focus(main);
    // The editor takes no text while there is no page to keep it: the window looks the same
    // after typing as before.
    const std::string shot = scratch.File("shot.png");
    auto picture = [&] {
        return desktop.Screenshot(shot)
                   ? desktop.Run({"convert", shot, "-crop",
                                  std::to_string(g.Width) + "x" + std::to_string(g.Height) + "+" +
                                      std::to_string(g.X) + "+" + std::to_string(g.Y),
                                  "+repage", "-format", "%#", "info:"})
                   : std::nullopt;
    };
    // Once painted, the window holds still.
    std::optional<std::string> before = picture();
    WaitFor([&] {
        const std::optional<std::string> previous = std::exchange(before, picture());
        return previous == before;
    });
    ASSERT_TRUE(before && !before->empty());
    desktop.Type("typed");
    desktop.SyncWindowManager();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(picture(), before) << "the typed text appeared in the editor";
    EXPECT_EQ(CloseWithEsc(app, main), 0);

    ::chmod(File(".dat").c_str(), 0600);
    EXPECT_EQ(ReadBytes(File(".dat")), pages);
    EXPECT_EQ(IniSection(ReadBytes(File(".ini")), "TMainForm"), GeometryKeys(DefaultGeometry));
}

TEST_F(E2EUnprivilegedTest, WhateverTheGuardSaysOnePageFileHasOneCopy)
{
    if (runAs.empty())
        GTEST_SKIP() << "the tests' own user has a home, so the guard turns the second copy away first";
    // "nobody" has no home of its own, so there is no guard; the lock on the page file's folder
    // still turns a second copy on the same pages away at once.
    GiveToRunner(folder.Path());
    TProcess first = Start();
    const TWindow main = MainWindow(first);
    TProcess second = Start();
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_EQ(desktop.VisibleWindowsNamed(AppTitle), std::vector<TWindow>{main});
    Focus(main);
    desktop.Type("mine");
    EXPECT_EQ(CloseWithEsc(first, main), 0);
    EXPECT_EQ(ReadBytes(File(".dat")), std::string("mine\r\n") + Separator);
}

// A copy in another folder whose page file is a link to the page file of a copy that runs:
// it ends at once, and the first copy's text survives.
class E2ELinkedPageFileTest : public E2ETest {
protected:
    /// Starts a second copy, in a folder of its own with its page file a link to the first
    /// copy's, and expects it to end at once without touching anything; its standard error.
    std::string SecondThroughALinkEndsAtOnce(const std::vector<std::string>& as = {}, uid_t uid = 0)
    {
        TTempDir otherFolder;
        const std::string second = CopyProgram(otherFolder);
        const std::string link = otherFolder.File("pagememo.dat");
        if (::symlink(File(".dat").c_str(), link.c_str()) != 0 ||
            (!as.empty() && ::chown(otherFolder.Path().c_str(), uid, uid) != 0))
            throw std::runtime_error("cannot make the second copy's folder");
        const std::string errors = scratch.File("second.err");
        TFileHandle errorFile(::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
        errorOutput = errorFile.Fd();
        runAs = as;
        TProcess app = Start(second, {"XDG_RUNTIME_DIR", "HOME=" + otherFolder.Path()});
        runAs.clear();
        errorOutput = -1;
        EXPECT_EQ(app.Wait(), 0) << "the second copy runs on the same pages";
        EXPECT_EQ(CountEntries(otherFolder.Path()), 2) << "the second copy created files";
        EXPECT_TRUE(fs::is_symlink(link));
        return ReadBytes(errors);
    }

    const std::string pages = std::string("first\r\n") + Separator;

    /// The first copy, on `pages`.
    TProcess StartFirst()
    {
        WriteBytes(File(".dat"), pages);
        return Start();
    }

    /// Types into the first copy and closes it: its text is what the page file holds.
    void FirstCopyKeepsItsText(TProcess& first, TWindow main)
    {
        Focus(main);
        desktop.Type("mine");
        EXPECT_EQ(CloseWithEsc(first, main), 0);
        EXPECT_EQ(ReadBytes(File(".dat")), "mine" + pages);
    }
};

TEST_F(E2ELinkedPageFileTest, ASecondCopyOfAnotherUserEndsAtOnce)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the second copy as another user";
    if (!nobody || ::access(SetPriv, X_OK) != 0)
        GTEST_SKIP() << "no user \"nobody\" and setpriv to run the second copy as";
    // A shared folder: the other user may read and replace the pages there.
    ::chmod(folder.Path().c_str(), 0777);
    TProcess first = StartFirst();
    ::chmod(File(".dat").c_str(), 0666);
    const TWindow main = MainWindow(first);
    // "nobody" has no home, so it has no single-instance guard: only the lock on the folder of
    // the file the link leads to keeps it off the pages, and it says that it runs unguarded.
    const std::string errors =
        SecondThroughALinkEndsAtOnce({SetPriv, "--reuid=" + std::to_string(nobody->pw_uid),
                                      "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"},
                                     nobody->pw_uid);
    EXPECT_NE(errors.find("多重起動を防げません"), std::string::npos) << errors;
    FirstCopyKeepsItsText(first, main);
}

TEST_F(E2ELinkedPageFileTest, ASecondCopyOfTheSameUserWithTheStateFolderOpenToOthersEndsAtOnce)
{
    const passwd* user = ::getpwuid(::geteuid());
    struct stat st {};
    if (!user || !user->pw_dir || ::stat(user->pw_dir, &st) != 0 || st.st_uid != ::geteuid())
        GTEST_SKIP() << "the tests' user has no home of their own";
    // The guard's folders as a "chmod -R go+rX ~" leaves them.
    const std::string program = std::string(user->pw_dir) + "/.local/state/pagememo";
    const std::string guard = program + "/{4755072D-8284-4B38-8059-2CA59583CE46}";
    fs::create_directories(guard);
    ::chmod(program.c_str(), 0755);
    ::chmod(guard.c_str(), 0755);
    TProcess first = StartFirst();
    const TWindow main = MainWindow(first);
    SecondThroughALinkEndsAtOnce();
    // The first copy made the folders private again, as they were made.
    for (const std::string& path : {program, guard}) {
        ::stat(path.c_str(), &st);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << path;
        ::chmod(path.c_str(), 0700);
    }
    FirstCopyKeepsItsText(first, main);
}

TEST_F(E2EUnprivilegedTest, FolderThatLostItsWritePermissionRescuesTheText)
{
    GiveToRunner(folder.Path());
    const std::string pages = std::string("old\r\n") + Separator;
    WriteBytes(File(".dat"), pages);
    GiveToRunner(File(".dat"));
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    ::chmod(folder.Path().c_str(), 0555); // while the program runs
    Focus(main);
    desktop.Type("new");
    desktop.Key("Escape");
    const TWindow box = ErrorBox(app);
    Focus(box);
    desktop.Key("Return");
    EXPECT_EQ(app.Wait(), ExitPagesNotWritten);
    EXPECT_EQ(ReadBytes(File(".dat")), pages);
    EXPECT_EQ(Rescued(), "newold\r\n" + std::string(Separator));
}

TEST_F(E2EUnprivilegedTest, UnwritableFolderKeepsTheNotesInTheXdgFolders)
{
    ::chmod(folder.Path().c_str(), 0555);
    const std::string dat = home + "/data/pagememo/pagememo.dat";
    const std::string ini = home + "/config/pagememo/pagememo.ini";

    for (const char* typed : {"kept", "two"}) {
        TProcess app = Start();
        const TWindow main = MainWindow(app);
        Focus(main);
        if (std::string(typed) == "two")
            desktop.Key("ctrl+n");
        desktop.Type(typed);
        EXPECT_EQ(CloseWithEsc(app, main), 0);
        EXPECT_FALSE(VisibleWindow(app, TKind::ErrorBox));
    }
    // The second start read the first page back from where the first one wrote it.
    EXPECT_EQ(ReadBytes(dat), std::string("kept\r\n") + Separator + "two\r\n" + Separator);
    EXPECT_EQ(IniSection(ReadBytes(ini), "TMainForm"), GeometryKeys(DefaultGeometry));
    EXPECT_EQ(CountEntries(folder.Path()), 1) << "files were created in the unwritable folder";
}

TEST_F(E2EUnprivilegedTest, UnwritableFolderWithPagesBesideTheProgramShowsThem)
{
    // A portable copy whose folder has become read-only: its notes are the store still.
    const std::string pages = std::string("old\r\n") + Separator;
    WriteBytes(File(".dat"), pages);
    ::chmod(folder.Path().c_str(), 0555);

    TProcess app = Start();
    const TWindow main = MainWindow(app);
    Focus(main);
    desktop.Type("new");
    desktop.Key("Escape");
    // The page file cannot be replaced in that folder: the file-creation error, and the text
    // typed onto the notes goes to the rescue file.
    const TWindow box = ErrorBox(app);
    Focus(box);
    desktop.Key("Return");
    EXPECT_EQ(app.Wait(), ExitPagesNotWritten);
    EXPECT_EQ(ReadBytes(File(".dat")), pages);
    EXPECT_EQ(Rescued(), std::string("newold\r\n") + Separator)
        << "the notes beside the program were not shown";
    EXPECT_FALSE(fs::exists(home + "/data/pagememo/pagememo.dat")) << "the XDG folder took over";
}

// The colours of a rectangle of a screenshot, row by row, as 0xRRGGBB.
std::vector<unsigned> Pixels(const TDesktop& desktop, const std::string& png, const TGeometry& r)
{
    const auto text = desktop.Run({"convert", png, "-crop",
                                   std::to_string(r.Width) + "x" + std::to_string(r.Height) + "+" +
                                       std::to_string(r.X) + "+" + std::to_string(r.Y),
                                   "+repage", "txt:-"});
    std::vector<unsigned> colours;
    std::istringstream lines(text.value_or(""));
    for (std::string line; std::getline(lines, line);) {
        const size_t hash = line.find('#');
        if (line.starts_with('#') || hash == std::string::npos)
            continue;
        colours.push_back(static_cast<unsigned>(std::stoul(line.substr(hash + 1, 6), nullptr, 16)));
    }
    return colours;
}

// The colours of `count` pixels down one column of a screenshot, as 0xRRGGBB.
std::vector<unsigned> Column(const TDesktop& desktop, const std::string& png, int x, int y, int count)
{
    return Pixels(desktop, png, {.X = x, .Y = y, .Width = 1, .Height = count});
}

// The title strip's rows from the top, as its picture draws them.
std::vector<unsigned> TitleProfile()
{
    constexpr unsigned Black = 0x000000, White = 0xFFFFFF, Face = 0xCCCCCC, Shadow = 0x999999,
                       Ridge = 0x777777;
    std::vector<unsigned> rows = {Black, White, Face, Face};
    for (int ridge = 0; ridge < 6; ++ridge)
        rows.insert(rows.end(), {White, Ridge});
    rows.insert(rows.end(), {Face, Face, Face, Face, Shadow, Black});
    return rows;
}

struct TScale {
    const char* Name;
    int Factor;
    friend void PrintTo(const TScale& s, std::ostream* out) { *out << s.Name; }
};

class E2EScaleTest : public E2ETest, public ::testing::WithParamInterface<TScale> {};

TEST_P(E2EScaleTest, TitleBarRowsOnScreenAreTheFrameProfileInWholePixels)
{
    const int factor = GetParam().Factor;
    TProcess app = Start(exe, {"QT_SCALE_FACTOR=" + std::to_string(factor)});
    const TWindow main = MainWindow(app);
    TGeometry g;
    WaitFor([&] {
        g = GeometryOf(main);
        return g.Width == DefaultGeometry.Width * factor;
    });
    ASSERT_EQ(g.Height, DefaultGeometry.Height * factor) << "the layout keeps its proportions";
    const std::string png = scratch.File("shot.png");
    std::vector<unsigned> expected;
    for (unsigned row : TitleProfile())
        expected.insert(expected.end(), static_cast<size_t>(factor), row);
    // Left of the caption, inside the title strip (window columns 22 to W-40).
    const int x = g.X + 30 * factor;
    EXPECT_TRUE(WaitFor([&] {
        return desktop.Screenshot(png) && Column(desktop, png, x, g.Y, TitleHeight * factor) == expected;
    })) << "title column at x="
        << x;
    EXPECT_EQ(CloseWithEsc(app, main), 0);
    // At twice the scale the screen is 640 x 512 logical pixels: the designed place would cut
    // the footer off, so the window stands higher up, whole.
    const TGeometry logical{g.X / factor, g.Y / factor, DefaultGeometry.Width, DefaultGeometry.Height};
    EXPECT_EQ(logical.Y + logical.Height, factor == 1 ? DefaultGeometry.Y + DefaultGeometry.Height : 512);
    EXPECT_EQ(IniSection(ReadBytes(File(".ini")), "TMainForm"), GeometryKeys(logical))
        << "the geometry is stored in logical pixels, as the window stands";
}

INSTANTIATE_TEST_SUITE_P(Scales, E2EScaleTest, ::testing::Values(TScale{"One", 1}, TScale{"Two", 2}),
                         [](const auto& param) { return std::string(param.param.Name); });

struct TPoliteEnd {
    const char* Name;
    int Signal;
    friend void PrintTo(const TPoliteEnd& e, std::ostream* out) { *out << e.Name; }
};

class E2ESignalTest : public E2ETest, public ::testing::WithParamInterface<TPoliteEnd> {};

TEST_P(E2ESignalTest, ClosesTheNormalWayAndWritesEverything)
{
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    Focus(main);
    desktop.Type("typed");
    desktop.SyncWindowManager();
    app.Signal(GetParam().Signal);
    EXPECT_EQ(app.Wait(), 0);
    EXPECT_EQ(ReadBytes(File(".dat")), std::string("typed\r\n") + Separator);
    EXPECT_EQ(IniSection(ReadBytes(File(".ini")), "TMainForm"), GeometryKeys(DefaultGeometry));
}

INSTANTIATE_TEST_SUITE_P(Signals, E2ESignalTest,
                         ::testing::Values(TPoliteEnd{"Term", SIGTERM}, TPoliteEnd{"Hup", SIGHUP},
                                           TPoliteEnd{"Int", SIGINT}),
                         [](const auto& param) { return std::string(param.param.Name); });

// Two polite signals, the second while the first one's exit write is under way.
struct TSecondSignal {
    int First;
    int Second;
    int DelayMs;
};

TEST_F(E2ETest, SecondPoliteSignalDuringTheExitWriteKillsNothing)
{
    // 100 MB: the exit write takes long enough for the second signal to come in the middle.
    std::string big;
    const std::string line(10000, 'x');
    for (int page = 0; page < 10000; ++page)
        big += line + "\r\n" + Separator;
    const std::string oldFile = "a\r\n" + std::string(Separator) + big;
    const std::string newFile = "Za\r\n" + std::string(Separator) + big;
    constexpr TSecondSignal Rounds[] = {
        {SIGTERM, SIGHUP, 30}, {SIGINT, SIGINT, 80}, {SIGTERM, SIGTERM, 150}, {SIGTERM, SIGHUP, 100}};
    for (const TSecondSignal& round : Rounds) {
        WriteBytes(File(".dat"), oldFile);
        TProcess app = Start();
        const TWindow main = MainWindow(app);
        Focus(main);
        desktop.Type("Z");
        // Let the key arrive, but end well before the autosave would write it.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const auto start = std::chrono::steady_clock::now();
        app.Signal(round.First);
        std::this_thread::sleep_for(std::chrono::milliseconds(round.DelayMs));
        const bool wasRunning = app.Running();
        app.Signal(round.Second);
        EXPECT_EQ(app.Wait(std::chrono::seconds(60)), 0) << "signals " << round.First << ", " << round.Second;
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        std::cout << "signals " << round.First << " then " << round.Second << " after " << round.DelayMs
                  << " ms: " << (wasRunning ? "still writing" : "ended already") << ", ended after "
                  << took.count() << " ms\n";
        const std::string now = ReadBytes(File(".dat"));
        EXPECT_TRUE(now == newFile) << now.size() << " bytes, " << newFile.size() << " expected";
    }
}

TEST_F(E2ETest, TextAfterANulIsKeptInABackupThatTheFirstWriteNames)
{
    const std::string bytes("shown\r\n\x01\r\n\0after the NUL\r\n\x01\r\n", 30);
    WriteBytes(File(".dat"), bytes);
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    Focus(main);
    desktop.Type("x");
    const TWindow box = ErrorBox(app); // at the autosave
    EXPECT_EQ(desktop.Title(box), AppTitle);
    Focus(box);
    desktop.Key("Return");
    EXPECT_TRUE(WaitFor([&] { return !VisibleWindow(app, TKind::ErrorBox); }));
    EXPECT_EQ(CloseWithEsc(app, main), 0);
    EXPECT_FALSE(VisibleWindow(app, TKind::ErrorBox));
    const std::string backups = folder.File(".pagememo.dat.backups");
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(backups))
        found.push_back(entry.path());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(ReadBytes(found[0]), bytes);
    EXPECT_EQ(ReadBytes(File(".dat")), std::string("xshown\r\n") + Separator);
}

// The files in a folder, by their bytes.
std::vector<std::string> Contents(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        found.push_back(ReadBytes(entry.path()));
    return found;
}

bool Holds(const std::vector<std::string>& contents, const std::string& bytes)
{
    return std::find(contents.begin(), contents.end(), bytes) != contents.end();
}

// True while the process `pid` has the file at `path` open.
bool HasOpen(pid_t pid, const std::string& path)
{
    std::error_code ignored;
    const fs::path file = fs::canonical(path, ignored);
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored))
        if (fs::read_symlink(fd.path(), ignored) == file)
            return true;
    return false;
}

struct TOutsideVersion {
    const char* Name;
    void (*Make)(const std::string& pageFile, const std::string& bytes);
    friend void PrintTo(const TOutsideVersion& way, std::ostream* out) { *out << way.Name; }
};

class E2EOutsideVersionTest : public E2ETest, public ::testing::WithParamInterface<TOutsideVersion> {};

// Another program puts its version in place while the memo pad runs; the exit writes the
// pages over it only once that version is in a backup, and says where.
TEST_P(E2EOutsideVersionTest, IsInABackupAfterTheExit)
{
    const std::string ours = std::string("ours\r\n") + Separator;
    WriteBytes(File(".dat"), ours);
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    // The outside version comes once the program has read the page file and closed it.
    ASSERT_TRUE(WaitFor([&] { return !HasOpen(app.Pid(), File(".dat")); }));
    const std::string theirs = std::string("from another machine\r\n") + Separator;
    GetParam().Make(File(".dat"), theirs);
    Focus(main);
    desktop.Key("Escape");
    const TWindow box = ErrorBox(app);
    EXPECT_EQ(desktop.Title(box), AppTitle);
    Focus(box);
    desktop.Key("Return");
    EXPECT_EQ(app.Wait(), 0);
    EXPECT_TRUE(Holds(Contents(folder.File(".pagememo.dat.backups")), theirs));
    EXPECT_EQ(ReadBytes(File(".dat")), ours);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, E2EOutsideVersionTest,
    ::testing::Values(TOutsideVersion{"RenamedOver",
                                      [](const std::string& pageFile, const std::string& bytes) {
                                          WriteBytes(pageFile + ".sync", bytes);
                                          ::rename((pageFile + ".sync").c_str(), pageFile.c_str());
                                      }},
                      TOutsideVersion{"CopiedOver",
                                      [](const std::string& pageFile, const std::string& bytes) {
                                          WriteBytes(pageFile, bytes);
                                      }}),
    [](const ::testing::TestParamInfo<TOutsideVersion>& param) { return std::string(param.param.Name); });

TEST_F(E2ETest, BackupsMovedElsewhereByTheUsersOwnLinkGetTheVersion)
{
    const std::string old = std::string("old\r\n") + Separator;
    WriteBytes(File(".dat"), old);
    TTempDir otherDisk;
    const std::string moved = MakeDir(otherDisk.File("backups"), 0700);
    ASSERT_EQ(::symlink(moved.c_str(), folder.File(".pagememo.dat.backups").c_str()), 0);
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    Focus(main);
    desktop.Type("x");
    EXPECT_EQ(CloseWithEsc(app, main), 0);
    EXPECT_EQ(Contents(moved), std::vector<std::string>{old});
    EXPECT_TRUE(fs::is_symlink(folder.File(".pagememo.dat.backups")));
    EXPECT_EQ(ReadBytes(File(".dat")), std::string("xold\r\n") + Separator);
}

TEST_F(E2ETest, ABackupFolderThatTakesNoVersionIsToldOfAndThePagesAreWritten)
{
    const std::string old = std::string("old\r\n") + Separator;
    WriteBytes(File(".dat"), old);
    WriteBytes(folder.File(".pagememo.dat.backups"), "in the way");
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    Focus(main);
    desktop.Type("x");
    desktop.Key("Escape");
    const TWindow box = ErrorBox(app);
    EXPECT_EQ(desktop.Title(box), AppTitle);
    Focus(box);
    desktop.Key("Return");
    EXPECT_EQ(app.Wait(), 0);
    EXPECT_EQ(ReadBytes(folder.File(".pagememo.dat.backups")), "in the way");
    EXPECT_EQ(ReadBytes(File(".dat")), std::string("xold\r\n") + Separator);
}

// The notice of the first write comes up beside the window; a user who closes the window
// without having read it gets it again as the exit's box.
TEST_F(E2ETest, ANoticeLeftOpenAtTheExitIsShownThereAgain)
{
    WriteBytes(File(".dat"), std::string("shown\r\n\x01\r\n\0after the NUL\r\n\x01\r\n", 30));
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    Focus(main);
    desktop.Type("x");
    const TWindow notice = ErrorBox(app); // at the autosave
    Focus(main);
    desktop.Key("Escape");
    EXPECT_TRUE(WaitFor([&] {
        const std::optional<TWindow> box = VisibleWindow(app, TKind::ErrorBox);
        return box && *box != notice;
    })) << "the exit took the notice away unread";
    if (const std::optional<TWindow> box = VisibleWindow(app, TKind::ErrorBox)) {
        Focus(*box);
        desktop.Key("Return");
    }
    EXPECT_EQ(app.Wait(), 0);
    EXPECT_EQ(ReadBytes(File(".dat")), std::string("xshown\r\n") + Separator);
}

// A page file from Windows, in code page 932, of three pages: "表ソ ｱｲｳ" / "①㈱",
// "ページ２" with the NEC form of ∵, and "日本語の検索".
const std::string LegacyPage1 = "\x95\x5C\x83\x5C \xB1\xB2\xB3\r\n\x87\x40\x87\x8A\r\n";
const std::string LegacyPage2 = "\x83\x79\x81\x5B\x83\x57\x82\x51\x87\x9A\r\n";
const std::string LegacyPage3 = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x8C\x9F\x8D\xF5\r\n";
const std::string LegacyPages = LegacyPage1 + Separator + LegacyPage2 + Separator + LegacyPage3 + Separator;

TEST_F(E2ETest, ALegacyPageIsCopiedAsItsCharactersAndEscLeavesTheFileByteForByte)
{
    WriteBytes(File(".dat"), LegacyPages);
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    Focus(main);
    desktop.Key("ctrl+a");
    desktop.Key("ctrl+c");
    std::optional<std::string> copied;
    WaitFor([&] { return (copied = desktop.Run({"xclip", "-o", "-selection", "clipboard"})).has_value(); });
    ASSERT_TRUE(copied) << "nothing on the clipboard";
    EXPECT_EQ(*copied, "表ソ ｱｲｳ\n①㈱\n");
    EXPECT_EQ(CloseWithEsc(app, main), 0);
    EXPECT_EQ(ReadBytes(File(".dat")), LegacyPages);
    EXPECT_FALSE(fs::exists(folder.File(".pagememo.dat.backups")));
}

TEST_F(E2ETest, ACharacterOutsideTheCodePageTurnsTheFileIntoUtf8AndTheBackupKeepsTheOriginal)
{
    WriteBytes(File(".dat"), LegacyPages);
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    // Pasted: xdotool may drop a character it types by a key it maps for the moment.
    ASSERT_TRUE(desktop.Run({"bash", "-c", "printf %s 한 | xclip -selection clipboard -i >/dev/null 2>&1"},
                            {EnvEntry("PATH"), "DISPLAY=" + desktop.Display(), "LANG=C.UTF-8"}));
    Focus(main);
    desktop.Key("ctrl+v");
    const TWindow box = ErrorBox(app); // at the autosave
    EXPECT_EQ(desktop.Title(box), AppTitle);
    Focus(box);
    desktop.Key("Return");
    EXPECT_TRUE(WaitFor([&] { return !VisibleWindow(app, TKind::ErrorBox); }));
    Focus(main);
    desktop.Type("-");
    EXPECT_EQ(CloseWithEsc(app, main), 0);
    EXPECT_FALSE(VisibleWindow(app, TKind::ErrorBox)) << "said once";
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder.File(".pagememo.dat.backups")))
        found.push_back(entry.path());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(ReadBytes(found[0]), LegacyPages);
    EXPECT_EQ(ReadBytes(File(".dat")), std::string("한-表ソ ｱｲｳ\r\n①㈱\r\n") + Separator + "ページ２∵\r\n" +
                                           Separator + "日本語の検索\r\n" + Separator);
}

struct TTodaysFile {
    const char* name;
    std::string pages;
};

void PrintTo(const TTodaysFile& file, std::ostream* out)
{
    *out << file.name;
}

class E2ETodaysFileTest : public E2ETest, public ::testing::WithParamInterface<TTodaysFile> {};

// Files that are not legacy ones behave as they always have: UTF-8 and ASCII files, and a
// file valid in neither encoding, whose bytes survive as stand-ins.
TEST_P(E2ETodaysFileTest, LeftAsItWasUnchangedAndTypedIntoByteForByte)
{
    const std::string& pages = GetParam().pages;
    for (const bool typed : {false, true}) {
        WriteBytes(File(".dat"), pages);
        TProcess app = Start();
        const TWindow main = MainWindow(app);
        Focus(main);
        if (typed)
            desktop.Type("x");
        EXPECT_EQ(CloseWithEsc(app, main), 0);
        EXPECT_EQ(ReadBytes(File(".dat")), typed ? "x" + pages : pages) << (typed ? "typed" : "unchanged");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, E2ETodaysFileTest,
    ::testing::Values(TTodaysFile{"Utf8",
                                  std::string("表ソ ｱｲｳ①\r\n") + Separator + "日本語\r\n" + Separator},
                      TTodaysFile{"Ascii", std::string("plain\r\n") + Separator + "text\r\n" + Separator},
                      TTodaysFile{"InvalidInBoth", std::string("\x95\x5C\xFF\x82\r\n") + Separator +
                                                       "\x87\x40\r\n" + Separator}),
    [](const ::testing::TestParamInfo<TTodaysFile>& param) { return param.param.name; });

TEST_F(E2ETest, AutosavedTextSurvivesAKillAndNothingUnchangedIsWritten)
{
    const std::string pages = std::string("old\r\n") + Separator;
    WriteBytes(File(".dat"), pages);
    const auto before = fs::last_write_time(File(".dat"));
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    // Long enough for an autosave to have happened, had anything changed.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(fs::last_write_time(File(".dat")), before) << "written with nothing changed";
    Focus(main);
    desktop.Type("new ");
    EXPECT_TRUE(WaitFor([&] { return ReadBytes(File(".dat")) == std::string("new old\r\n") + Separator; }));
    app.Signal(SIGKILL);
    app.Wait();
    EXPECT_EQ(ReadBytes(File(".dat")), std::string("new old\r\n") + Separator);
}

TEST_F(E2ETest, SteadyTypingIsAutosavedWithinTheLongestWait)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto KeyEvery = std::chrono::milliseconds(600);
    constexpr int Keys = 20; // 12 s of typing without a pause of 2 s
    constexpr auto LongestWait = std::chrono::milliseconds(10000);
    // What xdotool and a loaded machine may add to the program's own wait.
    constexpr auto Slack = std::chrono::milliseconds(1500);
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    Focus(main);
    std::vector<Clock::time_point> typedAt;
    auto savedKeys = [&] {
        const std::string bytes = ReadBytes(File(".dat"));
        return bytes.empty() ? size_t{0} : bytes.find('\r');
    };
    size_t saved = 0;
    Clock::duration longestUnsaved{};
    auto watch = [&] {
        const size_t now = savedKeys();
        for (; saved < now && saved < typedAt.size(); ++saved)
            longestUnsaved = std::max(longestUnsaved, Clock::now() - typedAt[saved]);
    };
    for (int key = 0; key < Keys; ++key) {
        desktop.Type(std::string(1, static_cast<char>('a' + key)));
        typedAt.push_back(Clock::now());
        const auto next = typedAt.back() + KeyEvery;
        while (Clock::now() < next) {
            watch();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    app.Signal(SIGKILL);
    const auto killedAt = Clock::now();
    app.Wait();
    watch();
    for (size_t key = saved; key < typedAt.size(); ++key)
        longestUnsaved = std::max(longestUnsaved, killedAt - typedAt[key]);
    const std::string bytes = ReadBytes(File(".dat"));
    std::string expected;
    for (int key = 0; key < Keys; ++key)
        if (killedAt - typedAt[static_cast<size_t>(key)] > LongestWait + Slack)
            expected += static_cast<char>('a' + key);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(bytes.starts_with(expected)) << "the file holds \"" << bytes << "\"";
    std::cout << "steady typing: " << saved << " of " << Keys << " keys saved at the kill; longest unsaved "
              << std::chrono::duration_cast<std::chrono::milliseconds>(longestUnsaved).count() << " ms\n";
    EXPECT_LE(longestUnsaved, LongestWait + Slack);
}

// The toolkit ends the process when the display goes; what was typed since the last
// autosave is written on the way out all the same.
TEST_F(E2ETest, TextTypedSinceTheLastAutosaveOutlivesTheDisplay)
{
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    Focus(main);
    desktop.Type("before");
    EXPECT_TRUE(WaitFor([&] { return ReadBytes(File(".dat")) == std::string("before\r\n") + Separator; }));
    desktop.Type(" after");
    // Long enough for the keys to reach the editor, well short of the autosave's 2 s.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    desktop.KillServer();
    EXPECT_TRUE(app.Wait().has_value());
    EXPECT_EQ(ReadBytes(File(".dat")), std::string("before after\r\n") + Separator);
}

TEST_F(E2ETest, KillDuringTheExitWriteLeavesTheOldOrTheNewFile)
{
    // Large enough that the exit write takes a while.
    std::string big;
    for (int page = 0; page < 2000; ++page)
        big += std::string(10000, static_cast<char>('a' + page % 26)) + "\r\n" + Separator;
    const std::string oldFile = "a\r\n" + std::string(Separator) + big;
    const std::string newFile = "Za\r\n" + std::string(Separator) + big;
    constexpr int Rounds = 12;
    int old = 0, written = 0;
    for (int round = 0; round < Rounds; ++round) {
        WriteBytes(File(".dat"), oldFile);
        TProcess app = Start();
        const TWindow main = MainWindow(app);
        Focus(main);
        desktop.Type("Z");
        desktop.Key("Escape");
        // Somewhere in the exit write: each round waits a little longer.
        std::this_thread::sleep_for(std::chrono::milliseconds(40 * round));
        app.Signal(SIGKILL);
        app.Wait();
        const std::string now = ReadBytes(File(".dat"));
        ASSERT_TRUE(now == oldFile || now == newFile) << "round " << round << ": " << now.size() << " bytes";
        (now == oldFile ? old : written)++;
    }
    std::cout << "kill -9 rounds: " << old << " left the old file, " << written << " the new one\n";
    // The next start clears what the killed writes left behind.
    TProcess app = Start();
    EXPECT_EQ(CloseWithEsc(app, MainWindow(app)), 0);
    EXPECT_EQ(CountEntries(folder.Path()), 4)
        << "the program, its pages, its settings and its backups folder, nothing else";
    // Every round read the old file, so each backup that a round got to finish holds it
    // whole, and no half-written one is left.
    int backups = 0;
    for (const auto& entry : fs::directory_iterator(folder.File(".pagememo.dat.backups"))) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
        EXPECT_TRUE(ReadBytes(entry.path()) == oldFile) << entry.path();
        ++backups;
    }
    std::cout << "backups kept: " << backups << "\n";
}

TEST_F(E2ETest, LeftoverTemporariesOfBothFilesGoAtTheNextStart)
{
    const std::string kept = folder.File("kept");
    WriteBytes(kept, "not ours to remove");
    const std::vector<std::string> leftovers = {".pagememo.ini.tmpab12cd34", ".pagememo.dat.tmpzz99yy88"};
    for (const std::string& name : leftovers)
        WriteBytes(folder.File(name), "half written");
    // Look-alikes stay: a link by the exact pattern and a name off the pattern.
    ASSERT_EQ(::symlink(kept.c_str(), folder.File(".pagememo.ini.tmpqqqqqqqq").c_str()), 0);
    WriteBytes(folder.File(".pagememo.ini.tmp1234567"), "seven");

    TProcess app = Start();
    const TWindow main = MainWindow(app);
    for (const std::string& name : leftovers)
        EXPECT_FALSE(fs::exists(folder.File(name))) << name;
    EXPECT_TRUE(fs::is_symlink(folder.File(".pagememo.ini.tmpqqqqqqqq")));
    EXPECT_TRUE(fs::exists(folder.File(".pagememo.ini.tmp1234567")));
    EXPECT_EQ(CloseWithEsc(app, main), 0);
    EXPECT_EQ(ReadBytes(kept), "not ours to remove");
}

// The rest of a large page file is still being read when Esc comes right after the window
// shows: the exit waits for the whole file and writes it back byte for byte.
TEST_F(E2ETest, EscRightAfterTheFirstFrameOfALargeFileWritesItWhole)
{
    constexpr size_t FileBytes = 200u << 20;
    constexpr size_t PageBytes = 10000;
    std::string pages;
    pages.reserve(FileBytes + PageBytes);
    for (int page = 0; pages.size() < FileBytes; ++page)
        pages += "page " + std::to_string(page) + "\r\n" +
                 std::string(PageBytes, static_cast<char>('a' + page % 26)) + "\r\n" + Separator;
    WriteBytes(File(".dat"), pages);
    TProcess app = Start();
    EXPECT_EQ(CloseWithEsc(app, MainWindow(app)), 0);
    EXPECT_TRUE(ReadBytes(File(".dat")) == pages) << "the page file changed";
}

TEST_F(E2ETest, OfTwentyStartsAtOnceExactlyOneRuns)
{
    constexpr int Starts = 20;
    std::vector<TProcess> apps;
    apps.reserve(Starts);
    for (int i = 0; i < Starts; ++i)
        apps.push_back(Start());
    auto stillRunning = [&] {
        std::vector<TProcess*> running;
        for (TProcess& app : apps)
            if (app.Running())
                running.push_back(&app);
        return running;
    };
    WaitFor([&] { return stillRunning().size() <= 1; });
    const std::vector<TProcess*> running = stillRunning();
    int ended = 0;
    for (TProcess& app : apps)
        if (!app.Running() && app.Wait() == 0)
            ++ended;
    EXPECT_EQ(ended, Starts - 1);
    ASSERT_EQ(running.size(), 1u);
    const TWindow main = MainWindow(*running[0]);
    EXPECT_EQ(desktop.VisibleWindowsNamed(AppTitle).size(), 1u);
    EXPECT_EQ(CloseWithEsc(*running[0], main), 0);
}

TEST_F(E2ETest, AboutImageOpensTheModalAboutBoxAndEscClosesIt)
{
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    const TWindow box = OpenAboutBox(main);
    desktop.Type("x"); // the main window takes no input while the box is up
    Focus(box);
    desktop.Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return desktop.VisibleWindowsNamed(AboutCaption).empty(); }));
    EXPECT_EQ(CloseWithEsc(app, main), 0);
    EXPECT_EQ(ReadBytes(File(".dat")), Separator);
}

// The bus programs (dbus-launch, dbus-daemon) that run with this display in their
// environment: what an autolaunched session bus for a program on the display leaves.
std::vector<pid_t> BusProcessesOn(const std::string& display)
{
    std::vector<pid_t> found;
    const std::string entry = "DISPLAY=" + display;
    std::error_code ignored;
    for (const auto& proc : fs::directory_iterator("/proc", ignored)) {
        const std::string name = proc.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string comm = ReadBytes(proc.path() / "comm");
        if (comm != "dbus-launch\n" && comm != "dbus-daemon\n")
            continue;
        const std::string environment = ReadBytes(proc.path() / "environ");
        std::istringstream entries(environment);
        for (std::string e; std::getline(entries, e, '\0');)
            if (e == entry)
                found.push_back(std::stoi(name));
    }
    return found;
}

TEST_F(E2ETest, WithoutASessionBusNoBusIsLeftBehind)
{
    if (::access("/usr/bin/dbus-launch", X_OK) != 0)
        GTEST_SKIP() << "dbus-launch (dbus-x11) is not installed, so no bus could be autolaunched";
    // The fixture's environment has no bus address and a runtime folder without a bus.
    for (int start = 0; start < 2; ++start) {
        TProcess app = Start();
        const TWindow main = MainWindow(app);
        const TWindow box = OpenAboutBox(main);
        Focus(box);
        desktop.Key("Escape");
        EXPECT_TRUE(WaitFor([&] { return desktop.VisibleWindowsNamed(AboutCaption).empty(); }));
        EXPECT_EQ(CloseWithEsc(app, main), 0);
    }
    const std::vector<pid_t> left = BusProcessesOn(desktop.Display());
    EXPECT_TRUE(left.empty()) << left.size() << " bus processes outlive the program";
    for (pid_t pid : left)
        ::kill(pid, SIGTERM);
}

enum class TBusPlace { Environment, RuntimeFolder };

struct TSessionBus {
    const char* Name;
    TBusPlace Place;
    friend void PrintTo(const TSessionBus& bus, std::ostream* out) { *out << bus.Name; }
};

class E2ESessionBusTest : public E2ETest, public ::testing::WithParamInterface<TSessionBus> {};

// Where a session bus exists, the program still finds and uses it, however it is given.
TEST_P(E2ESessionBusTest, AnExistingBusIsUsed)
{
    if (::access("/usr/bin/dbus-daemon", X_OK) != 0 || ::access("/usr/bin/dbus-send", X_OK) != 0)
        GTEST_SKIP() << "dbus-daemon and dbus-send are needed";
    const bool inRuntime = GetParam().Place == TBusPlace::RuntimeFolder;
    const std::string socket = inRuntime ? runtime + "/bus" : scratch.File("bus");
    const std::string address = "unix:path=" + socket;
    TProcess bus(TCommand{
        .Argv = {"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address},
        .Env = {EnvEntry("PATH"), "HOME=" + home},
        .Output = TOutput::Discard});
    ASSERT_TRUE(WaitFor([&] { return fs::exists(socket); })) << "the test's bus did not start";

    TProcess app = inRuntime ? Start() : Start(exe, {"DBUS_SESSION_BUS_ADDRESS=" + address});
    const TWindow main = MainWindow(app);
    // The program's connection shows on the bus with its process id.
    auto connected = [&] {
        const auto names =
            desktop.Run({"dbus-send", "--bus=" + address, "--print-reply", "--dest=org.freedesktop.DBus",
                         "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"});
        std::istringstream words(names.value_or(""));
        for (std::string word; words >> word;) {
            if (!word.starts_with("\":"))
                continue;
            const std::string unique = word.substr(1, word.size() - 2);
            const auto pid =
                desktop.Run({"dbus-send", "--bus=" + address, "--print-reply", "--dest=org.freedesktop.DBus",
                             "/org/freedesktop/DBus", "org.freedesktop.DBus.GetConnectionUnixProcessID",
                             "string:" + unique});
            if (pid && pid->find("uint32 " + std::to_string(app.Pid())) != std::string::npos)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(WaitFor(connected)) << "the program did not reach the session bus";
    EXPECT_EQ(CloseWithEsc(app, main), 0);
}

INSTANTIATE_TEST_SUITE_P(Places, E2ESessionBusTest,
                         ::testing::Values(TSessionBus{"AddressInTheEnvironment", TBusPlace::Environment},
                                           TSessionBus{"SocketInTheRuntimeFolder", TBusPlace::RuntimeFolder}),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST_F(E2ETest, AnErrorBoxMinimisedAtTheExitComesBack)
{
    WriteBytes(File(".dat"), std::string("old\r\n") + Separator);
    ::chmod(File(".dat").c_str(), 0444);
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    Focus(main);
    desktop.Type("new");
    desktop.Key("Escape");
    const TWindow box = ErrorBox(app);
    desktop.Minimise(box);
    desktop.SyncWindowManager();
    ASSERT_TRUE(WaitFor([&] { return VisibleWindow(app, TKind::ErrorBox) == box; }))
        << "the minimised error box stayed out of reach";
    Focus(box);
    desktop.Key("Return");
    EXPECT_EQ(app.Wait(), ExitPagesNotWritten);
    EXPECT_EQ(Rescued(), std::string("newold\r\n") + Separator);
}

// The value of field `index` of a window's _MOTIF_WM_HINTS ("flags, functions, decorations,
// ..."); nothing when the window has no such hints.
std::optional<unsigned long> MotifHint(const TDesktop& desktop, TWindow window, int index)
{
    std::istringstream fields(desktop.Property(window, "_MOTIF_WM_HINTS"));
    std::string field;
    for (int i = 0; i <= index; ++i)
        if (!std::getline(fields >> std::ws, field, ','))
            return std::nullopt;
    return std::stoul(field, nullptr, 16);
}

TEST_F(E2ETest, TheAboutBoxHasOnlyCaptionAndCloseAndComesBackWhenMinimised)
{
    constexpr unsigned long FunctionMinimise = 0x08, FunctionMaximise = 0x10, FunctionClose = 0x20;
    constexpr unsigned long DecorMinimise = 0x20, DecorMaximise = 0x40;
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    const TWindow box = OpenAboutBox(main);
    EXPECT_TRUE(desktop.HasWindowType(box, DialogType));
    EXPECT_EQ(desktop.Property(box, "WM_TRANSIENT_FOR"), "window id # 0x" + ToHex(main));
    const auto functions = MotifHint(desktop, box, 1);
    const auto decorations = MotifHint(desktop, box, 2);
    ASSERT_TRUE(functions && decorations) << desktop.Property(box, "_MOTIF_WM_HINTS");
    EXPECT_EQ(*functions & (FunctionMinimise | FunctionMaximise | FunctionClose), FunctionClose);
    EXPECT_EQ(*decorations & (DecorMinimise | DecorMaximise), 0u);

    // The window manager may still minimise it (openbox takes the owner along): the box
    // comes back, and Esc reaches it.
    desktop.Minimise(box);
    desktop.SyncWindowManager();
    ASSERT_TRUE(WaitFor([&] {
        return desktop.VisibleWindowsNamed(AboutCaption) == std::vector<TWindow>{box};
    })) << "the minimised box stayed out of reach";
    Focus(box);
    desktop.Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return desktop.VisibleWindowsNamed(AboutCaption).empty(); }));

    // Minimising the owner while the box is up ends the same way.
    const TWindow again = OpenAboutBox(main, OtherAboutImagePoint);
    desktop.Minimise(main);
    desktop.SyncWindowManager();
    ASSERT_TRUE(
        WaitFor([&] { return desktop.VisibleWindowsNamed(AboutCaption) == std::vector<TWindow>{again}; }));
    Focus(again);
    desktop.Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return desktop.VisibleWindowsNamed(AboutCaption).empty(); }));
    EXPECT_EQ(CloseWithEsc(app, main), 0);
}

TEST_F(E2ETest, WindowStoredOffEveryScreenOpensOnOne)
{
    // Where on the screen is the window manager's choice; the title bar is on it.
    for (const char* position : {"Top=-4000\r\nLeft=9000", "Top=2147483647\r\nLeft=-2147483648",
                                 "Top=-2147483648\r\nLeft=2147483647"}) {
        SCOPED_TRACE(position);
        WriteBytes(File(".ini"), std::string("[TMainForm]\r\n") + position + "\r\n");
        TProcess app = Start();
        const TWindow main = MainWindow(app);
        const TGeometry g = GeometryOf(main);
        EXPECT_GE(g.X, 0);
        EXPECT_GE(g.Y, 0);
        EXPECT_LE(g.X + g.Width, 1280);
        EXPECT_LE(g.Y + TitleHeight, 1024);
        EXPECT_EQ(g.Width, 251);
        EXPECT_EQ(CloseWithEsc(app, main), 0);
    }
}

// The find box is a dialog to the window manager: it closes it alone, and may minimise it
// (openbox takes the memo along, and both come back together), but offers no maximising.
TEST_F(E2ETest, FindBoxClosesAndMinimisesByTheWindowManagerAndIsNeverMaximised)
{
    const std::string pages = std::string("text\r\n") + Separator;
    WriteBytes(File(".dat"), pages);
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    const TWindow box = OpenFindBox(app, main);
    const std::string actions = desktop.Property(box, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_NE(actions.find("_NET_WM_ACTION_CLOSE"), std::string::npos) << actions;
    EXPECT_EQ(actions.find("_NET_WM_ACTION_MAXIMIZE"), std::string::npos) << actions;
    EXPECT_EQ(actions.find("_NET_WM_ACTION_RESIZE"), std::string::npos) << actions;
    Focus(box);
    desktop.Key("alt+F4");
    EXPECT_TRUE(WaitFor([&] { return desktop.VisibleWindows(app.Pid()) == std::vector<TWindow>{main}; }))
        << "the box stayed, or the memo went with it";

    const TWindow again = OpenFindBox(app, main);
    desktop.Minimise(again);
    desktop.SyncWindowManager();
    Focus(main);
    desktop.Key("ctrl+f");
    EXPECT_TRUE(WaitFor([&] { return desktop.VisibleWindows(app.Pid()).size() == 2; })) << "no box again";
    EXPECT_EQ(CloseWithEsc(app, main), 0);
    EXPECT_EQ(ReadBytes(File(".dat")), pages);
}

// The find box belongs to the main window: kept above it, with no entry of its own in the
// task bar or the pager, every time it opens (the window manager forgets a window's state
// when it closes).
TEST_F(E2ETest, FindBoxIsAToolWindowOfTheMainOne)
{
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        const TWindow box = OpenFindBox(app, main);
        EXPECT_EQ(desktop.Property(box, "WM_TRANSIENT_FOR"), "window id # 0x" + ToHex(main));
        std::string state;
        EXPECT_TRUE(WaitFor([&] {
            state = desktop.Property(box, "_NET_WM_STATE");
            return state.find("_NET_WM_STATE_SKIP_TASKBAR") != std::string::npos &&
                   state.find("_NET_WM_STATE_SKIP_PAGER") != std::string::npos;
        })) << state;
        EXPECT_TRUE(desktop.HasWindowType(box, "_NET_WM_WINDOW_TYPE_UTILITY"));
        EXPECT_EQ(desktop.Property(main, "_NET_WM_STATE").find("SKIP"), std::string::npos)
            << "the main window is in the task bar";
        Focus(box);
        desktop.Key("Escape");
        ASSERT_TRUE(WaitFor([&] { return desktop.VisibleWindows(app.Pid()) == std::vector<TWindow>{main}; }));
    }
    EXPECT_EQ(CloseWithEsc(app, main), 0);
}

// The find box has a frame of the window manager's: the whole of it, title bar and all, comes
// onto the screen, not only the box's inside.
TEST_F(E2ETest, FindBoxStoredOffEveryScreenOpensWithItsTitleBarOnOne)
{
    for (const char* position :
         {"Top=-90000\r\nLeft=500", "Top=5\r\nLeft=9000", "Top=-2147483648\r\nLeft=2147483647"}) {
        SCOPED_TRACE(position);
        WriteBytes(File(".ini"), std::string("[TFindForm]\r\n") + position + "\r\n");
        TProcess app = Start();
        const TWindow main = MainWindow(app);
        const TWindow box = OpenFindBox(app, main);
        std::optional<std::array<int, 4>> frame;
        ASSERT_TRUE(WaitFor([&] { return (frame = FrameExtents(box)).has_value(); })) << "never framed";
        const int left = (*frame)[0];
        const int top = (*frame)[2];
        const std::optional<TPoint> corner = ClientCorner(box);
        ASSERT_TRUE(corner.has_value());
        EXPECT_GE(corner->X - left, 0);
        EXPECT_GE(corner->Y - top, 0) << "the title bar is above the screen";
        EXPECT_LT(corner->X, 1280);
        EXPECT_LT(corner->Y, 1024);
        EXPECT_EQ(CloseWithEsc(app, main), 0);
    }
}

// The same, with a Japanese input method (IBus with Anthy, typing hiragana) for the program.
class E2EInputMethodTest : public E2ETest {
protected:
    void SetUp() override { inputMethod.emplace(desktop, scratch.Path(), FocusOut()); }
    /// The input method's setting for an open composition at a reset.
    virtual TAnthyFocusOut FocusOut() const { return TAnthyFocusOut::Clear; }

    TProcess StartWithInputMethod() { return Start(exe, inputMethod->ClientEnv()); }

    /// The rightmost column of the editor's first text row that holds ink; -1 for none.
    int TextRowEnd(TWindow main) { return InkEnd(EditorRow(main)); }
    TPoint EditorRow(TWindow main) { return Origin(GeometryOf(main)) + TPoint{EditorLeft, EditorTop}; }

    /// The rightmost column that holds ink in the row of text at screen point `at`.
    int InkEnd(TPoint at)
    {
        const std::string png = scratch.File("row.png");
        if (!desktop.Screenshot(png))
            return -1;
        const TGeometry row{.X = at.X, .Y = at.Y, .Width = RowWidth, .Height = RowHeight};
        const std::vector<unsigned> pixels = Pixels(desktop, png, row);
        int end = -1;
        for (size_t i = 0; i < pixels.size(); ++i) {
            const unsigned p = pixels[i];
            if (((p >> 16) & 0xFF) < Ink && ((p >> 8) & 0xFF) < Ink && (p & 0xFF) < Ink)
                end = std::max(end, static_cast<int>(i % RowWidth));
        }
        return end;
    }

    /// Types `romaji` into the input method a key at a time, each once the editor shows what
    /// the one before made of the composition: the input method answers keys later, and a
    /// press on the window after them must find the composition as the user saw it. Every
    /// key of these words makes the composition wider (s, さ, さk, さく, ...) and so pushes the
    /// row's end to the right, further than the blinking caret alone can.
    void Compose(TWindow main, const std::string& romaji) { Compose(EditorRow(main), romaji); }
    /// The same in the row of text at screen point `row`.
    void Compose(TPoint row, const std::string& romaji)
    {
        for (char c : romaji) {
            const int before = InkEnd(row);
            desktop.Key(std::string(1, c));
            if (!WaitFor([&] { return InkEnd(row) > before + CaretWidth; }))
                throw std::runtime_error(std::string("the composition did not grow on the screen at ") + c);
        }
    }

    // Where the editor's first text row lies in the window; how dark a pixel is to count as
    // ink; how far the caret alone can move the row's end.
    static constexpr int EditorLeft = 11;
    static constexpr int EditorTop = 27;
    static constexpr int RowWidth = 200;
    static constexpr int RowHeight = 20;
    static constexpr unsigned Ink = 0x80;
    static constexpr int CaretWidth = 2;
    // The find box's text field, from the box's corner.
    static constexpr TPoint FindFieldRow{10, 24};

    std::optional<TInputMethod> inputMethod;
};

TEST_F(E2EInputMethodTest, RomajiConvertsAndCommitsAndEscCancelsTheComposition)
{
    TProcess app = StartWithInputMethod();
    const TWindow main = MainWindow(app);
    Focus(main);
    Compose(main, "sakura");
    desktop.Key("space");  // converts
    desktop.Key("Return"); // commits
    desktop.Type("sakura");
    desktop.Key("Escape"); // cancels the composition; the window stays
    desktop.Type("ni");
    desktop.Key("Return");
    EXPECT_EQ(CloseWithEsc(app, main), 0);
    EXPECT_EQ(ReadBytes(File(".dat")), "桜に\r\n" + std::string(Separator));
}

// While the input method converts, Ctrl+N is its own (the next candidate) and flips nothing;
// once the word is committed it flips again.
TEST_F(E2EInputMethodTest, CtrlNPicksACandidateWhileConvertingAndFlipsOnceCommitted)
{
    WriteBytes(File(".dat"), std::string("one\r\n") + Separator + "two\r\n" + Separator);
    TProcess app = StartWithInputMethod();
    const TWindow main = MainWindow(app);
    Focus(main);
    Compose(main, "kami");
    desktop.Key("space"); // converts
    desktop.Key("ctrl+n");
    desktop.Key("Return"); // commits the candidate picked
    desktop.Key("ctrl+n");
    desktop.Type("ka");
    desktop.Key("Return");
    EXPECT_EQ(CloseWithEsc(app, main), 0);
    const std::string pages = ReadBytes(File(".dat"));
    const std::string rest = "one\r\n" + std::string(Separator) + "かtwo\r\n" + Separator;
    ASSERT_TRUE(pages.ends_with(rest)) << pages;
    const std::string word = pages.substr(0, pages.size() - rest.size());
    EXPECT_FALSE(word.empty());
    EXPECT_NE(word, "かみ"); // converted, not just committed as typed
}

enum class TFlipBy { CtrlN, CtrlP, IconForward, IconBack };

struct TFlip {
    const char* Name;
    TFlipBy By;
    TAnthyFocusOut FocusOut;
    friend void PrintTo(const TFlip& f, std::ostream* out) { *out << f.Name; }
};

class E2ECompositionFlipTest : public E2EInputMethodTest, public ::testing::WithParamInterface<TFlip> {
protected:
    TAnthyFocusOut FocusOut() const override { return GetParam().FocusOut; }

    void Flip(TWindow main, TFlipBy by)
    {
        const int iconRow = GeometryOf(main).Height - PageIconFromBottom;
        switch (by) {
        case TFlipBy::CtrlN: desktop.Key("ctrl+n"); break;
        case TFlipBy::CtrlP: desktop.Key("ctrl+p"); break;
        case TFlipBy::IconForward: ClickAt(main, {PageIconLeft + PageIconForwardX, iconRow}); break;
        case TFlipBy::IconBack: ClickAt(main, {PageIconLeft + PageIconBackX, iconRow}); break;
        }
    }
    static bool Back(TFlipBy by) { return by == TFlipBy::CtrlP || by == TFlipBy::IconBack; }

    // The page-corner icon: its left edge in the window, a point of its backward and of its
    // forward part, and its middle row from the window's bottom.
    static constexpr int PageIconLeft = 6;
    static constexpr int PageIconBackX = 4;
    static constexpr int PageIconForwardX = 18;
    static constexpr int PageIconFromBottom = 18;
};

TEST_P(E2ECompositionFlipTest, CommitsTheCompositionOnItsOwnPage)
{
    const TFlipBy by = GetParam().By;
    WriteBytes(File(".dat"), std::string("one\r\n") + Separator + "two\r\n" + Separator);
    TProcess app = StartWithInputMethod();
    const TWindow main = MainWindow(app);
    Focus(main);
    if (Back(by))
        desktop.Key("ctrl+n");
    Compose(main, "sakura");
    Flip(main, by);
    // Typed on the page now shown; a composition still open would take these keys in.
    desktop.Type("ka");
    desktop.Key("Return");
    // A composition still open would take the Esc for itself.
    EXPECT_EQ(CloseWithEsc(app, main), 0);
    const std::string composedOn = Back(by) ? "two" : "one";
    const std::string flippedTo = Back(by) ? "one" : "two";
    const std::string first = Back(by) ? "か" + flippedTo : "さくら" + composedOn;
    const std::string second = Back(by) ? "さくら" + composedOn : "か" + flippedTo;
    EXPECT_EQ(ReadBytes(File(".dat")), first + "\r\n" + Separator + second + "\r\n" + Separator);
}

// A window closed while a word is still being composed keeps the word: the close box and
// the polite signals close without the Esc that the input method would take for itself.
enum class TCloseBy { CloseBox, Term };

struct TCompositionClose {
    const char* Name;
    TCloseBy By;
    friend void PrintTo(const TCompositionClose& c, std::ostream* out) { *out << c.Name; }
};

class E2ECompositionCloseTest : public E2EInputMethodTest,
                                public ::testing::WithParamInterface<TCompositionClose> {};

TEST_P(E2ECompositionCloseTest, KeepsTheComposedWordInThePage)
{
    TProcess app = StartWithInputMethod();
    const TWindow main = MainWindow(app);
    Focus(main);
    Compose(main, "sakura");
    if (GetParam().By == TCloseBy::CloseBox)
        ClickAt(main, CloseBoxPoint(GeometryOf(main)), 2);
    else
        app.Signal(SIGTERM);
    EXPECT_EQ(app.Wait(), 0);
    EXPECT_EQ(ReadBytes(File(".dat")), "さくら\r\n" + std::string(Separator));
}

INSTANTIATE_TEST_SUITE_P(Closes, E2ECompositionCloseTest,
                         ::testing::Values(TCompositionClose{"CloseBox", TCloseBy::CloseBox},
                                           TCompositionClose{"Term", TCloseBy::Term}),
                         [](const auto& param) { return std::string(param.param.Name); });

// In the find box the Enter that commits a composition is the input method's; the next one
// finds the word composed.
TEST_F(E2EInputMethodTest, FindBoxTakesAComposedWordAndTheNextEnterFindsIt)
{
    const std::string before = std::string("one\r\n") + Separator + "two\r\n" + Separator;
    WriteBytes(File(".dat"), before + "the がいど page\r\n" + Separator);
    TProcess app = StartWithInputMethod();
    const TWindow main = MainWindow(app);
    const TWindow box = OpenFindBox(app, main);
    Focus(box);
    const std::optional<TPoint> corner = ClientCorner(box);
    ASSERT_TRUE(corner.has_value());
    Compose(*corner + FindFieldRow, "gaido");
    desktop.Key("Return"); // commits
    desktop.Key("Return"); // finds
    desktop.Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return desktop.VisibleWindows(app.Pid()).size() == 1; })) << "the box stayed";
    Focus(main);
    desktop.Type("ka"); // over the word found
    desktop.Key("Return");
    EXPECT_EQ(CloseWithEsc(app, main), 0);
    EXPECT_EQ(ReadBytes(File(".dat")), before + "the か page\r\n" + Separator);
}

TEST_F(E2EInputMethodTest, JapaneseComposedOnALegacyPageIsWrittenInTheCodePageAndFindReachesPage3)
{
    const std::string page3 =
        "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x82\xAA\x82\xA2\x82\xC7\r\n"; // 日本語のがいど
    WriteBytes(File(".dat"), LegacyPage1 + Separator + LegacyPage2 + Separator + page3 + Separator);
    TProcess app = StartWithInputMethod();
    const TWindow main = MainWindow(app);
    Focus(main);
    desktop.Key("ctrl+n");
    Compose(main, "sakura");
    desktop.Key("Return"); // commits さくら
    // Find folds and matches the legacy page's characters and selects the match on page 3:
    // typing replaces exactly it.
    const TWindow box = OpenFindBox(app, main);
    Focus(box);
    const std::optional<TPoint> corner = ClientCorner(box);
    ASSERT_TRUE(corner.has_value());
    Compose(*corner + FindFieldRow, "gaido");
    desktop.Key("Return"); // commits
    desktop.Key("Return"); // finds
    desktop.Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return desktop.VisibleWindows(app.Pid()).size() == 1; })) << "the box stayed";
    Focus(main);
    desktop.Type("ka"); // over the word found
    desktop.Key("Return");
    EXPECT_EQ(CloseWithEsc(app, main), 0);
    // Page 2 is written in the code page, the NEC form of ∵ in the line typed into becoming the
    // JIS one Windows writes; the untouched page 1 keeps every byte.
    EXPECT_EQ(ReadBytes(File(".dat")), LegacyPage1 + Separator + "\x82\xB3\x82\xAD\x82\xE7" +
                                           "\x83\x79\x81\x5B\x83\x57\x82\x51\x81\xE6\r\n" + Separator +
                                           "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x82\xA9\r\n" +
                                           Separator); // 日本語のか
}

INSTANTIATE_TEST_SUITE_P(
    Flips, E2ECompositionFlipTest,
    ::testing::Values(TFlip{"CtrlN", TFlipBy::CtrlN, TAnthyFocusOut::Clear},
                      TFlip{"CtrlP", TFlipBy::CtrlP, TAnthyFocusOut::Clear},
                      TFlip{"IconForward", TFlipBy::IconForward, TAnthyFocusOut::Clear},
                      TFlip{"IconBack", TFlipBy::IconBack, TAnthyFocusOut::Clear},
                      TFlip{"CtrlNCommitOnReset", TFlipBy::CtrlN, TAnthyFocusOut::Commit},
                      TFlip{"IconBackCommitOnReset", TFlipBy::IconBack, TAnthyFocusOut::Commit}),
    [](const auto& param) { return std::string(param.param.Name); });

} // namespace

// A word that overlaps itself: Shift+F3 moves on from the match found to the one that starts
// before it, and what is typed then takes that one's place.
TEST_F(E2ETest, ShiftF3MovesOnThroughAWordThatOverlapsItself)
{
    WriteBytes(File(".dat"), std::string("a---b\r\n") + Separator);
    TProcess app = Start();
    const TWindow main = MainWindow(app);
    Focus(OpenFindBox(app, main));
    desktop.Type("--");
    desktop.Key("shift+Return"); // backward from the caret at the start: round to the last one
    desktop.Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return desktop.VisibleWindows(app.Pid()).size() == 1; })) << "the box stayed";
    Focus(main);
    desktop.Key("shift+F3");
    desktop.Type("X");
    EXPECT_EQ(CloseWithEsc(app, main), 0);
    EXPECT_EQ(ReadBytes(File(".dat")), std::string("aX-b\r\n") + Separator);
}

TEST_F(E2ETest, FindBoxFindsAWordOnPage3AndEscClosesTheBoxThenTheWindow)
{
    const std::string pages = std::string("first\r\n") + Separator + "second\r\n" + Separator +
                              "third with a needle in it\r\n" + Separator;
    // Once to look and leave, once to type over what was found: the match was selected on
    // page 3, and only typing ever changes the file.
    for (const bool typeOver : {false, true}) {
        WriteBytes(File(".dat"), pages);
        TProcess app = Start();
        const TWindow main = MainWindow(app);
        Focus(OpenFindBox(app, main));
        desktop.Type("NEEDLE");
        desktop.Key("Return");
        desktop.Key("Escape");
        EXPECT_TRUE(WaitFor([&] { return desktop.VisibleWindows(app.Pid()).size() == 1; }))
            << "the box stayed";
        if (typeOver) {
            Focus(main);
            desktop.Type("pin");
        }
        EXPECT_EQ(CloseWithEsc(app, main), 0);
        const std::string expected = typeOver ? std::string("first\r\n") + Separator + "second\r\n" +
                                                    Separator + "third with a pin in it\r\n" + Separator
                                              : pages;
        EXPECT_EQ(ReadBytes(File(".dat")), expected) << (typeOver ? "typed over the match" : "only looked");
        EXPECT_EQ(IniSection(ReadBytes(File(".ini")), "TFindForm").count("Width"), 1u); // its own section
    }
}

namespace {

// A real disk that reads slowly: an ext4 file system in an image file, mounted through a loop
// device for one test, whose reads the kernel's block-I/O throttling holds to a given rate for
// the processes put in its control group (cgroup v2's io.max, or v1's blkio). Needs root.
class TSlowDisk {
public:
    TSlowDisk(const TDesktop& tools, const std::string& scratch, uint64_t bytesPerSecond)
        : m_at(scratch + "/slow"), m_group("pagememo-slow-" + std::to_string(::getpid()))
    {
        if (::geteuid() != 0) {
            m_why = "a loop device and a block-I/O control group need root";
            return;
        }
        const std::string image = scratch + "/slow.img";
        fs::create_directory(m_at);
        // Room for the program (its debug build is large), the page file, its backup and the
        // file as written anew.
        if (!tools.Run({"truncate", "-s", "160M", image}) || !tools.Run({"mkfs.ext4", "-q", "-F", image}) ||
            !tools.Run({"mount", "-o", "loop", image, m_at})) {
            m_why = "no ext4 file system on a loop device can be mounted here";
            return;
        }
        m_mounted = true;
        struct stat st {};
        ::stat(m_at.c_str(), &st);
        const std::string device = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
        if (!Throttle(device, bytesPerSecond))
            m_why = "no block-I/O control group can throttle reads here";
    }
    ~TSlowDisk() noexcept
    {
        if (!m_groupDir.empty())
            ::rmdir(m_groupDir.c_str());
        if (m_mounted)
            ::umount2(m_at.c_str(), MNT_DETACH); // the loop device goes with it
    }
    TSlowDisk(const TSlowDisk&) = delete;
    TSlowDisk& operator=(const TSlowDisk&) = delete;

    /// Empty when the disk is ready; else why it cannot be had here.
    const std::string& Why() const { return m_why; }
    /// The mounted folder.
    const std::string& Folder() const { return m_at; }
    /// From now on the process reads from the disk at the given rate.
    void Slow(pid_t pid) const { WriteBytes(m_groupDir + "/cgroup.procs", std::to_string(pid)); }
    /// Writes the file out and drops it from the page cache, so that the next read comes from
    /// the disk.
    static void Uncache(const std::string& file)
    {
        const int fd = ::open(file.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::fsync(fd), 0);
        EXPECT_EQ(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
        ::close(fd);
    }

private:
    bool Throttle(const std::string& device, uint64_t rate)
    {
        // cgroup v2 where its io controller is there to be had, else v1's blkio.
        for (const char* root : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"}) {
            const std::string base(root);
            if (ReadBytes(base + "/cgroup.controllers").find("io") == std::string::npos)
                continue;
            WriteBytes(base + "/cgroup.subtree_control", "+io");
            if (MakeGroup(base) && Written(m_groupDir + "/io.max", device + " rbps=" + std::to_string(rate)))
                return true;
        }
        const std::string blkio = "/sys/fs/cgroup/blkio";
        return MakeGroup(blkio) &&
               Written(m_groupDir + "/blkio.throttle.read_bps_device", device + " " + std::to_string(rate));
    }
    bool MakeGroup(const std::string& base)
    {
        const std::string dir = base + "/" + m_group;
        if (::mkdir(dir.c_str(), 0755) != 0)
            return false;
        m_groupDir = dir;
        return true;
    }
    static bool Written(const std::string& file, const std::string& text)
    {
        WriteBytes(file, text);
        return ReadBytes(file).find(text.substr(0, text.find(' '))) != std::string::npos;
    }

    std::string m_at;
    std::string m_group;
    std::string m_groupDir;
    std::string m_why;
    bool m_mounted = false;
};

// What the process has read from storage so far (not from the page cache), in bytes.
uint64_t ReadFromStorage(pid_t pid)
{
    std::istringstream io(ReadBytes("/proc/" + std::to_string(pid) + "/io"));
    for (std::string key; io >> key;) {
        uint64_t value = 0;
        io >> value;
        if (key == "read_bytes:")
            return value;
    }
    return 0;
}

} // namespace

// A large page file on a slow disk is still being read when the user finds a word on its last
// page, closes the find box and types: the search waits under the busy cursor, and the keys
// typed meanwhile are handled after it, in order, so the letter replaces the match.
TEST_F(E2ETest, KeysTypedWhileASearchWaitsForTheFileAreHandledAfterIt)
{
    constexpr uint64_t Rate = 2u << 20;
    constexpr size_t FileBytes = 12u << 20;
    constexpr auto ReadAndWrite = std::chrono::seconds(40);
    TSlowDisk disk(desktop, scratch.Path(), Rate);
    if (!disk.Why().empty())
        GTEST_SKIP() << disk.Why();
    const std::string first = std::string("first\r\n") + Separator;
    std::string middle;
    while (middle.size() < FileBytes)
        middle += std::string(1000, 'm') + "\r\n" + Separator;
    const std::string last = std::string("the zebra ends\r\n") + Separator;
    const std::string program = disk.Folder() + "/pagememo";
    fs::copy_file(PAGEMEMO_EXE, program);
    fs::permissions(program, fs::perms::owner_all);
    const std::string pageFile = disk.Folder() + "/pagememo.dat";
    WriteBytes(pageFile, first + middle + last);
    TSlowDisk::Uncache(pageFile);

    TProcess app = Start(program);
    disk.Slow(app.Pid());
    const TWindow main = MainWindow(app);
    Focus(OpenFindBox(app, main));
    desktop.Type("zebra");
    desktop.Key("Return");
    desktop.Key("Escape");
    desktop.Type("X");
    EXPECT_LT(ReadFromStorage(app.Pid()), FileBytes) << "the file was read before the keys came";
    desktop.Key("Escape");
    EXPECT_EQ(app.Wait(ReadAndWrite), 0);
    const std::string written = ReadBytes(pageFile);
    EXPECT_TRUE(written == first + middle + "the X ends\r\n" + Separator)
        << "first page: " << written.substr(0, 20)
        << "... last page: " << written.substr(written.size() - 30);
}
