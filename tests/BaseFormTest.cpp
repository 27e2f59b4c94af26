#include "About.h"
#include "AppFiles.h"
#include "Base.h"
#include "DropLayoutForm.h"
#include "Params.h"
#include "ShellExecute.h"
#include "SysUtils.h"
#include "TApplication.h"
#include "TLabel.h"
#include "TMemo.h"
#include "TPanel.h"
#include "TWindowMenu.h"
#include "TestSupport.h"
#include "qt/Widgets.h"

#include <QAction>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSysInfo>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

using TLines = std::vector<std::string>;

// What one call of PathsReceived found.
struct TIntake {
    TLines files;
    TLines folders;
    QPoint dropPoint;
    TObject* dropTarget;
};

// A drop form that keeps what every intake handed it.
class TProbeForm final : public TDropLayoutForm {
public:
    TProbeForm() : TDropLayoutForm("ProbeForm") {}
    std::string ClassName() const override { return "TProbeForm"; }
    bool PositionKnown() const override { return positionKnown; }
    void PathsReceived() override
    {
        intakes.push_back({Files->Lines(), Folders->Lines(), QPoint(DropPoint.X, DropPoint.Y), DropTarget});
    }

    std::vector<TIntake> intakes;
    bool positionKnown = true;
};

class BaseFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(folder);
        for (const std::string& file : {fileA, fileB, fileC})
            WriteBytes(file, "x");
    }
    void TearDown() override
    {
        if (form) {
            form->DoDestroy();
            delete form;
        }
    }

    TProbeForm& Open(TLines params)
    {
        programParams.emplace(std::move(params));
        form = new TProbeForm();
        form->DoCreate();
        Widget(*form).show();
        return *form;
    }
    void ShowAgain()
    {
        Widget(*form).hide();
        Widget(*form).show();
    }

    static std::unique_ptr<QMimeData> FileUrls(const TLines& paths)
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const std::string& path : paths)
            urls << QUrl::fromLocalFile(QString::fromStdString(path));
        data->setUrls(urls);
        return data;
    }
    // Drags `data` onto the centre of `onto` and drops it there; Qt hands both events on to
    // the form, which takes drops for its controls. Returns the point in the form.
    QPoint Drop(TWinControl* control, const QMimeData& data)
    {
        QWidget* onto = &Widget(*control);
        const QPoint at = onto->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(onto, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(onto, &drop);
        return onto->mapTo(&Widget(*form), at);
    }
    QPoint Drop(TWinControl* onto, const TLines& paths) { return Drop(onto, *FileUrls(paths)); }
    bool DragEnterAccepted(const QMimeData& data)
    {
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&Widget(*form), &enter);
        return enter.isAccepted();
    }

    TTempDir dir;
    const std::string folder = dir.File("folder");
    const std::string fileA = dir.File("a.txt");
    const std::string fileB = dir.File("b c.txt");
    const std::string fileC = dir.File("c");
    const std::string missing = dir.File("missing");
    TProbeForm* form = nullptr;
    std::vector<std::string> opened;
    TAppFileBaseScope fileBase{dir.File("probe")};
    TShellOpenerScope opener{[this](const std::string& target, const std::string&) {
        opened.push_back(target);
        return true;
    }};
    std::optional<TParamsScope> programParams;
};

// The geometry goes to the settings file in one replace, and in none when it is as stored.
TEST_F(BaseFormTest, TheBoundsAreSavedInOneWriteOrNone)
{
    WriteBytes(dir.File("probe.ini"), "[Other]\r\nx=1\r\n");
    TProbeForm& probe = Open({});
    {
        TCountingCalls calls;
        probe.SaveBounds();
        EXPECT_EQ(calls.renames, 1);
        probe.SaveBounds();
        EXPECT_EQ(calls.renames, 1);
    }
    const std::string saved = ReadBytes(dir.File("probe.ini"));
    EXPECT_EQ(saved.rfind("[Other]\r\nx=1\r\n[TProbeForm]\r\nTop=", 0), 0u) << saved;
    EXPECT_NE(saved.find("\r\nHeight="), std::string::npos) << saved;
}

TEST_F(BaseFormTest, EveryShowingSortsTheArgumentsAndCallsPathsReceivedOnce)
{
    Open({fileA, folder, missing, fileA, fileB});
    ASSERT_EQ(form->intakes.size(), 1u);
    EXPECT_EQ(form->intakes[0].files, (TLines{fileA, fileA, fileB}));
    EXPECT_EQ(form->intakes[0].folders, TLines{folder});
    EXPECT_EQ(form->intakes[0].dropPoint, QPoint(-1, -1));
    EXPECT_EQ(form->intakes[0].dropTarget, nullptr);

    ShowAgain();
    ASSERT_EQ(form->intakes.size(), 2u);
    EXPECT_EQ(form->intakes[1].files, form->intakes[0].files);
    EXPECT_EQ(form->intakes[1].folders, form->intakes[0].folders);
}

TEST_F(BaseFormTest, NoArgumentsStillMakeAnIntake)
{
    Open({});
    ASSERT_EQ(form->intakes.size(), 1u);
    EXPECT_TRUE(form->intakes[0].files.empty());
    EXPECT_TRUE(form->intakes[0].folders.empty());
}

TEST_F(BaseFormTest, ADropReplacesTheListsAndNotesPointAndControl)
{
    Open({fileC});
    const QPoint at = Drop(form->memo, {fileA, folder, fileB, fileC});
    ASSERT_EQ(form->intakes.size(), 2u);
    const TIntake& drop = form->intakes[1];
    EXPECT_EQ(drop.files, (TLines{fileA, fileB, fileC}));
    EXPECT_EQ(drop.folders, TLines{folder});
    EXPECT_EQ(drop.dropPoint, at);
    EXPECT_EQ(drop.dropTarget, form->memo);

    // The next showing takes the arguments again and leaves the drop's point and control.
    ShowAgain();
    ASSERT_EQ(form->intakes.size(), 3u);
    EXPECT_EQ(form->intakes[2].files, TLines{fileC});
    EXPECT_TRUE(form->intakes[2].folders.empty());
    EXPECT_EQ(form->intakes[2].dropPoint, at);
    EXPECT_EQ(form->intakes[2].dropTarget, form->memo);
}

TEST_F(BaseFormTest, TheDropTargetIsTheInnermostEnabledControl)
{
    Open({});
    struct TCase {
        const char* name;
        TWinControl* onto;
        TWinControl* target;
    };
    const TCase cases[] = {
        {"the memo's own editor", form->memo, form->memo},
        {"a label in a disabled panel", form->inner, form},
        {"no control", form, form},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Drop(c.onto, {fileA});
        EXPECT_EQ(form->intakes.back().dropTarget, c.target);
        EXPECT_EQ(form->intakes.back().files, TLines{fileA});
    }
}

TEST_F(BaseFormTest, DroppedPathsAreTakenWhole)
{
    // Far beyond 255 characters, in two components that each stay within a name's limit.
    const std::string deep = dir.File(std::string(200, 'd'));
    std::filesystem::create_directory(deep);
    const std::string longFile = deep + "/" + std::string(200, 'f') + ".txt";
    WriteBytes(longFile, "x");
    // A name that is not UTF-8 comes as percent-encoded bytes and must name the same file.
    const std::string latin1 = dir.File("caf\xE9");
    WriteBytes(latin1, "x");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(longFile)),
                  QUrl::fromEncoded("file://" + QByteArray::fromStdString(latin1).toPercentEncoding("/"))});

    Open({});
    Drop(form, data);
    ASSERT_EQ(form->intakes.size(), 2u);
    EXPECT_EQ(form->intakes[1].files, (TLines{longFile, latin1}));
}

TEST_F(BaseFormTest, ADroppedPathWithANulIsNoPath)
{
    // %00 decodes to a NUL; the part before it exists, but the path is not that part.
    QMimeData data;
    data.setUrls({QUrl::fromEncoded("file://" + QByteArray::fromStdString(fileA) + "%00.txt"),
                  QUrl::fromEncoded("file://" + QByteArray::fromStdString(folder) + "%00")});
    Open({});
    Drop(form, data);
    ASSERT_EQ(form->intakes.size(), 2u);
    EXPECT_TRUE(form->intakes[1].files.empty());
    EXPECT_TRUE(form->intakes[1].folders.empty());
}

TEST_F(BaseFormTest, ADropOfNothingThatExistsStillMakesOneIntake)
{
    Open({fileA});
    Drop(form->memo, {missing});
    ASSERT_EQ(form->intakes.size(), 2u);
    EXPECT_TRUE(form->intakes[1].files.empty());
    EXPECT_TRUE(form->intakes[1].folders.empty());
}

TEST_F(BaseFormTest, OnlyDragsOfLocalFilesAreTakenAndOnlyWhileRegistered)
{
    Open({});
    QMimeData text;
    text.setText(QString::fromStdString(fileA));
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/a.txt"))});
    EXPECT_TRUE(DragEnterAccepted(*FileUrls({fileA})));
    EXPECT_FALSE(DragEnterAccepted(text));
    EXPECT_FALSE(DragEnterAccepted(web));
    Drop(form, web);
    EXPECT_EQ(form->intakes.size(), 1u);

    EXPECT_TRUE(Widget(*form).acceptDrops());
    form->DoDestroy();
    EXPECT_FALSE(Widget(*form).acceptDrops());
    Drop(form, {fileA});
    EXPECT_EQ(form->intakes.size(), 1u);
    delete form;
    form = nullptr;
}

// Runs `step`, which should open a modal window; `inspect` sees that window, which is then
// closed. False when no modal window came.
bool WithModal(const std::function<void()>& step, const std::function<void(QWidget*)>& inspect)
{
    bool seen = false;
    QObject scope; // a step that opens nothing leaves no timer behind
    QTimer::singleShot(0, &scope, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            seen = true;
            inspect(modal);
            modal->close();
        }
    });
    step();
    return seen;
}

// Esc held down as the error box comes up: the X server repeats it as a release and a press
// at the same time, and the toolkit marks the press as a repeat only when it holds both at
// once. Marked or not, the repeats leave the box up; the press after the key is let go
// answers it.
TEST_F(BaseFormTest, AHeldKeysRepeatsLeaveTheErrorBoxUpAndAFreshPressAnswersIt)
{
    constexpr quint32 EscScanCode = 9;
    bool upThroughTheRepeats = false;
    bool answered = false;
    const bool shown = WithModal([] { Application->ShowException("書き込めません"); },
                                 [&](QWidget* box) {
                                     QWidget* target = box->focusWidget() ? box->focusWidget() : box;
                                     const auto send = [&](QEvent::Type type, quint64 at, bool marked) {
                                         QKeyEvent key(type, Qt::Key_Escape, Qt::NoModifier, EscScanCode, 0,
                                                       0, QString(), marked);
                                         key.setTimestamp(at);
                                         QApplication::sendEvent(target, &key);
                                     };
                                     send(QEvent::KeyRelease, 1000, false); // a repeat not marked
                                     send(QEvent::KeyPress, 1000, false);
                                     send(QEvent::KeyRelease, 1040, true); // one marked
                                     send(QEvent::KeyPress, 1040, true);
                                     send(QEvent::KeyRelease, 1075, false); // the key let go
                                     upThroughTheRepeats = box->isVisible();
                                     send(QEvent::KeyPress, 1600, false);
                                     answered = !box->isVisible();
                                 });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(upThroughTheRepeats);
    EXPECT_TRUE(answered);
}

TEST_F(BaseFormTest, TheWindowMenuEndsWithTheFormsThreeCommands)
{
    Open({});
    ASSERT_NE(form->SystemMenu(), nullptr);
    const std::vector<TMenuItem> expected{
        {SC::Close, "閉じる"},         {}, {101, "バージョン情報"}, {102, "手抜きバージョン情報"},
        {103, "インストールフォルダ"},
    };
    EXPECT_EQ(form->SystemMenu()->Items(), expected);
    for (QAction* action : MenuOf(*form->SystemMenu()).actions())
        EXPECT_TRUE(action->isEnabled() && !action->isCheckable()) << action->text().toStdString();
}

TEST_F(BaseFormTest, AltSpacePopsTheMenuUpAndGoesNoFurther)
{
    Open({});
    QPlainTextEdit* editor = EditorOf(*form->memo);
    QMenu& menu = MenuOf(*form->SystemMenu());
    QTest::keyClick(editor, Qt::Key_Space);
    EXPECT_FALSE(menu.isVisible());
    QTest::keyClick(editor, Qt::Key_Space, Qt::AltModifier);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.pos(), Widget(*form).mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral(" "));
    menu.hide();
}

TEST_F(BaseFormTest, ChoosingAnItemCarriesOutItsCommand)
{
    Open({});
    const QList<QAction*> actions = MenuOf(*form->SystemMenu()).actions();
    actions.at(4)->trigger();
    EXPECT_EQ(opened, std::vector<std::string>{ExtractFilePath(ExecutablePath())});
    EXPECT_TRUE(Widget(*form).isVisible());
    actions.at(0)->trigger();
    EXPECT_FALSE(Widget(*form).isVisible());
}

TEST_F(BaseFormTest, CommandsSentWithoutTheMenuAreCarriedOut)
{
    Open({});
    // The about box, modally; the form stays as it was.
    TAboutBox about;
    about.DoCreate();
    AboutBox = &about;
    const bool aboutShown = WithModal([this] { form->SysMenuCommand(101); },
                                      [&](QWidget* modal) { EXPECT_EQ(modal, &Widget(about)); });
    AboutBox = nullptr;
    EXPECT_TRUE(aboutShown);
    EXPECT_FALSE(about.Visible());
    EXPECT_TRUE(Widget(*form).isVisible());

    // The desktop's about dialog, with the title of this moment.
    const std::string title = Application->Title();
    Application->SetTitle("別の題");
    QString text;
    const bool dialogShown = WithModal([this] { form->SysMenuCommand(102); },
                                       [&](QWidget* modal) {
                                           if (auto* box = qobject_cast<QMessageBox*>(modal))
                                               text = box->text();
                                       });
    Application->SetTitle(title);
    EXPECT_TRUE(dialogShown);
    const QString platform = QSysInfo::prettyProductName();
    EXPECT_EQ(text, QStringLiteral("別の題\n%1\nQt %2").arg(platform, QLatin1StringView(qVersion())));

    // The executable's folder, with its trailing slash.
    form->SysMenuCommand(103);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], ExtractFilePath(ExecutablePath()));
    EXPECT_EQ(opened[0].back(), '/');

    // Neither an unknown id nor the about box's id without an about box does anything.
    form->SysMenuCommand(104);
    form->SysMenuCommand(101);
    EXPECT_TRUE(Widget(*form).isVisible());
    EXPECT_EQ(opened.size(), 1u);

    form->SysMenuCommand(SC::Close);
    EXPECT_FALSE(Widget(*form).isVisible());
}

TEST_F(BaseFormTest, WhereThePositionIsUnknownTheOneReadIsWrittenBack)
{
    const std::string ini = dir.File("probe.ini");
    for (const bool known : {true, false}) {
        WriteBytes(ini, "[TProbeForm]\r\nTop=40\r\nLeft=30\r\nWidth=300\r\nHeight=200\r\n");
        Open({});
        form->positionKnown = known;
        // What Wayland leaves a form with, whatever it was told.
        Widget(*form).move(0, 0);
        Widget(*form).resize(320, 210);
        form->DoDestroy();
        delete form;
        form = nullptr;
        EXPECT_EQ(ReadBytes(ini), known ? "[TProbeForm]\r\nTop=0\r\nLeft=0\r\nWidth=320\r\nHeight=210\r\n"
                                        : "[TProbeForm]\r\nTop=40\r\nLeft=30\r\nWidth=320\r\nHeight=210\r\n");
    }
}

} // namespace
