/*
 * Shows dialogs and a message box as real windows, waits until each is exposed, and only then
 * compares its width with what CaptionWidth measures for its caption.
 */
#include "CaptionWidth.h"
#include "TForm.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>

namespace {

class TDialog final : public TForm {
public:
    TDialog(const std::string& caption, int width) : TForm("Dialog")
    {
        SetCaption(caption);
        SetBorderStyle(TBorderStyle::Dialog);
        resize(width, 80);
    }
    std::string ClassName() const override { return "TDialog"; }
};

struct TCase {
    const char* caption;
    int width;
};

// A dialog grows to what its caption needs and never shrinks below its own width.
const TCase Cases[] = {
    {"テンプレート のバージョン情報", 120},
    {"a caption in Latin letters that runs on and on", 150},
    {"", 200},
    {"バージョン情報", 305},
};

TEST(CaptionWidth, ADialogIsAtLeastAsWideAsItsCaptionNeeds)
{
    for (const TCase& c : Cases) {
        TDialog dialog(c.caption, c.width);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog)) << c.caption;
        const int needed = CaptionWidth(QString::fromStdString(c.caption));
        EXPECT_EQ(dialog.width(), std::max(c.width, needed)) << c.caption;
        // Equal limits are how Qt holds a size fixed, so a dialog that grows for its caption has
        // to move both.
        EXPECT_EQ(dialog.minimumWidth(), dialog.maximumWidth()) << "the size stays fixed: " << c.caption;
    }
    // Guards the loop above against a measure that ignores the text: if needed were 0 each time,
    // the loop would expect plain c.width and still pass.
    EXPECT_GT(CaptionWidth("テンプレート のバージョン情報"), CaptionWidth("テンプレート"));
}

TEST(CaptionWidth, AMessageBoxIsAtLeastAsWideAsItsCaptionNeeds)
{
    const QString caption = QStringLiteral("テンプレート のバージョン情報");
    QMessageBox box(QMessageBox::Information, caption, QStringLiteral("OK"), QMessageBox::Ok);
    FitCaption(box);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_GE(box.width(), CaptionWidth(caption));
}

} // namespace
