/*
 * Checks the about box against chosen memory figures and a recording shell opener, so that neither
 * the machine's memory nor its browser matters. A test builds the box through the fixture, shows
 * it plainly or modally where it needs a window, and compares what the box shows or opened with
 * fixed values. The figures and the opener reach the box through scopes that the fixture holds for
 * the length of the test. Creating the box does not show it, and the fixture destroys it
 * afterwards.
 */
#include "About.h"
#include "ShellExecute.h"
#include "TApplication.h"
#include "TImage.h"
#include "TLabel.h"
#include "TMemo.h"
#include "TMemoryStatus.h"
#include "TPanel.h"
#include "TestSupport.h"
#include "qt/ApplicationImpl.h"
#include "qt/Widgets.h"

#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <gtest/gtest.h>

#include <clocale>

namespace {

constexpr uint64_t GiB = 1024ull * 1024 * 1024;

// An about box on chosen memory figures, with a shell opener that only takes notes. The C
// locale's decimal point keeps the figures' text fixed.
class AboutTest : public ::testing::Test {
protected:
    void SetUp() override { std::setlocale(LC_NUMERIC, "C"); }
    void TearDown() override
    {
        // Null when a test never created the box. DoDestroy() pairs with the DoCreate() in
        // Create() and must come before the delete.
        if (box) {
            box->DoDestroy();
            delete box;
        }
    }

    // Call it once per test: `box` holds a single pointer, and TearDown() frees only the last one.
    TAboutBox& Create()
    {
        box = new TAboutBox();
        box->DoCreate();
        return *box;
    }
    // Runs the box modally; `whileShown` runs inside the modal run and should end it.
    void ShowModal(std::function<void()> whileShown)
    {
        // Queued before ShowModal() blocks, so it fires inside the modal loop. The box's widget is
        // the timer's context, so the callback cannot run after that widget is gone.
        QTimer::singleShot(0, &Widget(*box), [this, whileShown] {
            whileShown();
            // A box left open would keep ShowModal() from returning; closing it here turns a hang
            // into a failed test.
            if (Widget(*box).isVisible()) {
                ADD_FAILURE() << "the box is still open";
                box->Close();
            }
        });
        box->ShowModal();
    }
    void Reshow()
    {
        // The box is already visible, so it has to be hidden first for show() to count as a new
        // showing.
        Widget(*box).hide();
        Widget(*box).show();
    }

    TMemoryStatus figures;
    std::vector<std::string> opened;
    TAboutBox* box = nullptr;
    // Reads `figures` at the time of each call, so a test can change them after the box exists.
    // Declared after `figures`, the scope ends before they do.
    TMemoryStatusScope provider{[this] { return figures; }};
    // Returning true reports a successful opening to the caller, though nothing is started.
    TShellOpenerScope opener{[this](const std::string& target, const std::string&) {
        opened.push_back(target);
        return true;
    }};
};

TEST_F(AboutTest, TheLayoutPlacesEveryComponent)
{
    Widget(Create()).show();
    EXPECT_EQ(Widget(*box).size(), QSize(305, 226));
    EXPECT_EQ(box->Caption(), "バージョン情報");
    EXPECT_TRUE(Widget(*box).windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    struct TCase {
        const char* name;
        TWinControl* control;
        QRect geometry;
    };
    // Positions are relative to the parent widget. The five stacked rows add up to the box's
    // height: 49 + 20 + 20 + 39 + 98 = 226.
    const TCase cases[] = {
        {"Panel1", box->Panel1, {0, 0, 305, 49}},  {"ImgExe", box->ImgExe, {16, 8, 33, 33}},
        {"Label1", box->Label1, {0, 49, 305, 20}}, {"Label2", box->Label2, {0, 69, 305, 20}},
        {"LblURL", box->LblURL, {0, 89, 305, 39}}, {"Panel2", box->Panel2, {0, 128, 305, 98}},
        {"Memo1", box->Memo1, {5, 5, 295, 88}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Widget(*c.control).geometry(), c.geometry) << c.name;
    EXPECT_EQ(Widget(*box->LblCopy).pos(), QPoint(72, 16));
    EXPECT_EQ(Widget(*box->LblCopy).font().pixelSize(), 16);
    EXPECT_EQ(Widget(*box).font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(Widget(*box).font().pixelSize(), 13);

    EXPECT_EQ(box->LblURL->Caption(), "https://pagememo.example/");
    EXPECT_TRUE(Widget(*box->LblURL).font().underline());
    EXPECT_EQ(Widget(*box->LblURL).palette().color(QPalette::WindowText), QColor(0, 102, 204));
    EXPECT_EQ(Widget(*box->LblURL).cursor().shape(), Qt::PointingHandCursor);

    EXPECT_EQ(box->Memo1->Lines().Text(), "P  M  D  V    2  0  0  3\r\n"
                                          "Win2000  service  pack 2\r\n"
                                          "g++ 12  Debian  update 2\r\n"
                                          "------------------------\r\n"
                                          "no Registory (only .ini)\r\n");
    // Equal lengths give the centred lines a common left edge in a fixed-width font; the check on
    // the cursor below relies on the 24.
    for (int i = 0; i < box->Memo1->Lines().Count(); ++i)
        EXPECT_EQ(box->Memo1->Lines().Strings(i).size(), 24u) << "line " << i + 1;
    QPlainTextEdit* memo = EditorOf(*box->Memo1);
    EXPECT_TRUE(memo->isReadOnly());
    // Every line of the note is centred; they are all equally long.
    const int lineWidth = memo->fontMetrics().horizontalAdvance(QString(24, QLatin1Char('-')));
    // Blocks count from 0, so 4 is the fifth and last line of text. The tolerance of 2 pixels
    // allows for rounding and margins.
    QTextCursor lineStart(memo->document()->findBlockByNumber(4));
    EXPECT_NEAR(memo->cursorRect(lineStart).left(), (memo->viewport()->width() - lineWidth) / 2, 2);
}

TEST_F(AboutTest, EveryShowingReadsTheMemoryFiguresAfresh)
{
    figures = {6 * GiB, 16 * GiB, 0, 2 * GiB};
    Widget(Create()).show();
    // The first figure stands before the brackets and the second inside them: 6 GiB is 6144 MB, 16
    // GiB is 16384 MB. A zero shows as 0.0KB.
    EXPECT_EQ(box->Label1->Caption(), "RAM :6144.0MB(16384.0MB)");
    EXPECT_EQ(box->Label2->Caption(), "SWAP:0.0KB(2048.0MB)");

    // At the borders of the old 32-bit figures, which came out negative or as nothing.
    figures = {1048576, 1048577, 4 * GiB - 1, 4 * GiB};
    Reshow();
    // Exactly 1048576 bytes still show as 1024.0KB, and one byte more switches to 1.0MB. One byte
    // short of 4 GiB rounds to 4096.0MB.
    EXPECT_EQ(box->Label1->Caption(), "RAM :1024.0KB(1.0MB)");
    EXPECT_EQ(box->Label2->Caption(), "SWAP:4096.0MB(4096.0MB)");
}

TEST_F(AboutTest, TheNameIsTheExecutablesWithoutFolderAndLastExtension)
{
    // Covers a name with two dots, which loses only the last part, and a dot in a folder, which
    // must not be taken for an extension.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/memo/memo.exe", "memo"},    {"/opt/memo/my.memo.exe", "my.memo"},
        {"/usr/bin/pagememo", "pagememo"}, {"/opt/v1.2/pagememo", "pagememo"},
        {"/tmp/x.tar.gz", "x.tar"},
    };
    for (const auto& [exe, name] : cases)
        EXPECT_EQ(TAboutBox::ProgramName(exe), name) << exe;

    Create();
    // This is the running test program's own name, so the check holds only while the executable is
    // called AboutTest.
    EXPECT_EQ(box->LblCopy->Caption(), "AboutTest");
}

TEST_F(AboutTest, ThePictureIsTheApplicationsIcon)
{
    // The application object outlives this test, so its icon is kept and put back for the tests
    // that follow.
    const QIcon previous = Application->Impl().Icon();
    QPixmap icon(32, 32);
    icon.fill(Qt::red);
    Application->Impl().SetIcon(QIcon(icon));
    Create();
    // Restored before the checks, which therefore also show that the box took its picture while
    // being created and does not follow later icon changes.
    Application->Impl().SetIcon(previous);
    EXPECT_EQ(PictureOf(*box->ImgExe).size(), QSize(32, 32));
    EXPECT_EQ(PictureOf(*box->ImgExe).pixelColor(5, 5), QColor(Qt::red));
    // The control shrinks to the picture, from the 33 by 33 of the layout to 32 by 32.
    EXPECT_EQ(Widget(*box->ImgExe).size(), QSize(32, 32));
}

TEST_F(AboutTest, EscClosesTheModalBoxFromTheReadOnlyMemo)
{
    Create();
    QPlainTextEdit* memo = EditorOf(*box->Memo1);
    const std::string note = box->Memo1->Lines().Text();
    bool shownWhileModal = false;
    ShowModal([&] {
        shownWhileModal = Widget(*box).isVisible() && QApplication::activeModalWidget() == &Widget(*box);
        memo->setFocus();
        // A letter, Tab and Return must neither close the box nor change the note, which is
        // compared with its earlier text at the end.
        QTest::keyClicks(memo, QStringLiteral("x\t"));
        QTest::keyClick(memo, Qt::Key_Return);
        EXPECT_TRUE(Widget(*box).isVisible()) << "only Esc closes";
        QTest::keyClick(memo, Qt::Key_Escape);
    });
    EXPECT_TRUE(shownWhileModal);
    EXPECT_FALSE(Widget(*box).isVisible());
    EXPECT_EQ(box->Memo1->Lines().Text(), note);
}

TEST_F(AboutTest, TheBoxOpensCentredAndThenWhereItWasLeft)
{
    Widget(Create()).show();
    const QRect screen = Widget(*box).screen()->availableGeometry();
    // Centred as a whole; the window system's frame may shift the client area a little.
    EXPECT_LE((Widget(*box).frameGeometry().center() - screen.center()).manhattanLength(), 4);
    Widget(*box).hide();
    // Moved while hidden, so the next showing would reveal a second centring by putting the box
    // elsewhere.
    Widget(*box).move(10, 20);
    Widget(*box).show();
    EXPECT_EQ(Widget(*box).pos(), QPoint(10, 20));
}

TEST_F(AboutTest, AClickOnTheAddressOpensIt)
{
    Widget(Create()).show();
    // The click goes to the top-level window, so the label's centre is mapped into window
    // coordinates and Qt finds the label under the point itself.
    const QPoint at = Widget(*box->LblURL).mapTo(&Widget(*box), Widget(*box->LblURL).rect().center());
    QTest::mouseClick(Widget(*box).windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(opened, std::vector<std::string>{"https://pagememo.example/"});
}

} // namespace
