#include "AppFiles.h"
#include "Base.h"
#include "Params.h"
#include "TApplication.h"
#include "TLabel.h"
#include "TMemo.h"
#include "TPanel.h"
#include "TestSupport.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using TLines = std::vector<std::string>;

// What one call of PathsReceived found.
struct TIntake {
    TLines files;
    TLines folders;
    QPoint dropPoint;
    QWidget* dropTarget;
};

// A base form that keeps what every intake handed it. A memo fills its left part; on the
// right a disabled panel holds a label; between them the form itself shows.
class TProbeForm final : public TBaseForm {
public:
    TProbeForm() : TBaseForm("ProbeForm")
    {
        memo = new TMemo(this, "memo");
        memo->SetDesignSize(100, 0);
        memo->SetAlign(TAlign::Left);
        off = new TPanel(this, "off");
        off->SetDesignSize(100, 0);
        off->SetAlign(TAlign::Right);
        inner = new TLabel(off, "inner");
        inner->SetAlign(TAlign::Client);
        off->setEnabled(false);
    }
    std::string ClassName() const override { return "TProbeForm"; }
    void PathsReceived() override
    {
        intakes.push_back({Files->Lines(), Folders->Lines(), DropPoint, DropTarget});
    }

    TMemo* memo;
    TPanel* off;
    TLabel* inner;
    std::vector<TIntake> intakes;
};

class BaseFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFileBase(dir.File("probe"));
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
        SetParams(std::vector<std::string>{});
        SetAppFileBase({});
    }

    TProbeForm& Open(TLines params)
    {
        SetParams(std::move(params));
        form = new TProbeForm();
        form->DoCreate();
        form->show();
        return *form;
    }
    void ShowAgain()
    {
        form->hide();
        form->show();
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
    QPoint Drop(QWidget* onto, const QMimeData& data)
    {
        const QPoint at = onto->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(onto, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(onto, &drop);
        return onto->mapTo(form, at);
    }
    QPoint Drop(QWidget* onto, const TLines& paths) { return Drop(onto, *FileUrls(paths)); }
    bool DragEnterAccepted(const QMimeData& data)
    {
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form, &enter);
        return enter.isAccepted();
    }

    TTempDir dir;
    const std::string folder = dir.File("folder");
    const std::string fileA = dir.File("a.txt");
    const std::string fileB = dir.File("b c.txt");
    const std::string fileC = dir.File("c");
    const std::string missing = dir.File("missing");
    TProbeForm* form = nullptr;
};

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
        QWidget* onto;
        QWidget* target;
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

    EXPECT_TRUE(form->acceptDrops());
    form->DoDestroy();
    EXPECT_FALSE(form->acceptDrops());
    Drop(form, {fileA});
    EXPECT_EQ(form->intakes.size(), 1u);
    delete form;
    form = nullptr;
}

} // namespace
