#pragma once

// The Qt widgets behind the platform's forms and controls: the GUI half's own, and its
// tests'. The forms and the program never include this; they speak to TWinControl and its
// kind, and each of those holds one of these.

#include "TButton.h"
#include "TCheckBox.h"
#include "TEdit.h"
#include "TForm.h"
#include "TImage.h"
#include "TLabel.h"
#include "TMemo.h"
#include "TPanel.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

class QCheckBox;
class QEventLoop;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextDocument;
class TDockLayout;
class TMemoLines;
class TPageDocuments;

// The widget of a TWinControl, which it knows as its owner: a form's, which the form deletes,
// or a control's, which deletes the control with itself.
class TNativeWidget : public QWidget {
    Q_OBJECT
public:
    TNativeWidget(QWidget* parent, Qt::WindowFlags flags, const char* name, bool ownsOwner);
    ~TNativeWidget() override;

    /// The form or control this widget stands for; null once that is gone.
    TWinControl* Owner() const { return m_owner; }
    /// Binds the widget to `owner` (done once, by the owner's constructor).
    void Bind(TWinControl& owner) { m_owner = &owner; }

private:
    friend class TWinControl;
    TWinControl* m_owner = nullptr;
    bool m_ownsOwner;
};

/// The widget of `control`.
inline QWidget& Widget(const TWinControl& control)
{
    return control.Native();
}
/// The form or control that `widget` is, or the nearest one that holds it; null for none.
TWinControl* OwnerOf(QWidget* widget);

// A control's widget: the design size as its size hint, the mouse events.
class TControlWidget : public TNativeWidget {
    Q_OBJECT
public:
    TControlWidget(TWinControl* parent, const char* name);

    TControl& Control() const { return static_cast<TControl&>(*Owner()); }
    void SetAlign(TAlign align);
    void SetDesignSize(int width, int height);

    QSize sizeHint() const override { return m_designSize; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void FireMouseDown(QMouseEvent* event);

    QSize m_designSize;
    bool m_clickArmed = false;
};

inline TControlWidget& Widget(const TControl& control)
{
    return static_cast<TControlWidget&>(control.Native());
}

class TImageWidget final : public TControlWidget {
    Q_OBJECT
public:
    using TControlWidget::TControlWidget;

    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return m_picture; }
    void SetAutoSize(bool on);
    void SetStretch(bool on) { m_stretch = on, update(); }
    void SetCenter(bool on) { m_center = on, update(); }
    void SetProportional(bool on) { m_proportional = on, update(); }
    void SetTransparent(bool on);
    QRect PictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Prepare();

    QImage m_picture;
    QImage m_drawn; // the picture as painted: with its transparent colour cleared when asked
    bool m_autoSize = false;
    bool m_stretch = false;
    bool m_center = false;
    bool m_proportional = false;
    bool m_transparent = false;
};

inline TImageWidget& Widget(const TImage& image)
{
    return static_cast<TImageWidget&>(image.Native());
}
/// The picture `image` shows, as it was given.
inline const QImage& PictureOf(const TImage& image)
{
    return Widget(image).Picture();
}

class TLabelWidget final : public TControlWidget {
    Q_OBJECT
public:
    using TControlWidget::TControlWidget;

    void SetCaption(const QString& caption);
    const QString& Caption() const { return m_caption; }
    void SetAlignment(Qt::Alignment alignment) { m_alignment = alignment, update(); }
    void SetAutoSize(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void FitText();

    QString m_caption;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    bool m_autoSize = false;
};

inline TLabelWidget& Widget(const TLabel& label)
{
    return static_cast<TLabelWidget&>(label.Native());
}

class TMemoWidget final : public TControlWidget {
    Q_OBJECT
public:
    TMemoWidget(TWinControl* parent, const char* name);
    ~TMemoWidget() override;

    QPlainTextEdit* Editor() const { return m_editor; }
    TMemoLines& Lines() const { return *m_lines; }
    TPageDocuments& Pages() const { return *m_pages; }

private:
    /// A new empty document, laid out as the memo's are and set up like the one shown.
    QTextDocument* NewDocument();

    QPlainTextEdit* m_editor;
    std::unique_ptr<TMemoLines> m_lines;
    std::unique_ptr<TPageDocuments> m_pages;
};

inline TMemoWidget& Widget(const TMemo& memo)
{
    return static_cast<TMemoWidget&>(memo.Native());
}
/// The plain text editor inside `memo`.
inline QPlainTextEdit* EditorOf(const TMemo& memo)
{
    return Widget(memo).Editor();
}

/// The inner Qt widgets, for the GUI half and its tests.
QLineEdit* EditorOf(const TEdit& edit);
QPushButton* ButtonOf(const TButton& button);
QCheckBox* BoxOf(const TCheckBox& box);

// A form's widget: a top-level window.
class TFormWidget final : public TNativeWidget {
    Q_OBJECT
public:
    explicit TFormWidget(const char* name);

    TForm& Form() const { return static_cast<TForm&>(*Owner()); }

    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width) { resize(BoundedSize({width, height()})); }
    void SetHeight(int height) { resize(BoundedSize({width(), height})); }
    void SetSizeBounds(QSize minimum, int rolledUpHeight);
    void SetBorderStyle(TBorderStyle style);
    void SetStayOnTop(bool on);
    void SetTitleHeight(int height) { m_titleHeight = height; }
    void SetKeyPreview(bool on) { m_keyPreview = on; }
    void SetCenterOnFirstShow(bool on) { m_centerOnFirstShow = on; }
    void BeginMouseMove();
    void Show();
    /// Closes the form as the window manager's close button does, asking its close query;
    /// true when it went.
    bool Close() { return close(); }
    void SetOwnerForm(TFormWidget& owner);
    int ShowModal();

    /// Brings any top-level widget forward, a message box say; see TForm::BringForward.
    static void BringWidgetForward(QWidget& window, const std::string& token);
    /// The first showing brings the form onto a screen before its native window is made.
    void setVisible(bool visible) override;

    /// Where a window at `window` goes so that the top `titleHeight` rows lie on one of
    /// `screens`: unchanged when they already do, otherwise onto the nearest screen.
    static QPoint OnScreenPosition(const QRect& window, int titleHeight, const QList<QRect>& screens);
    /// `size` brought into bounds: each side at least `minimum`'s, except a height of exactly
    /// `rolledUpHeight` (when above 0), and at most the largest of `screens` (by area), unless
    /// that is below the minimum.
    static QSize BoundedSize(QSize size, QSize minimum, int rolledUpHeight, const QList<QRect>& screens);

    /// Runs the key preview for a key press addressed to this form or one of its controls.
    void PreviewKey(QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QSize m_minimumSize{0, 0};
    int m_rolledUpHeight = 0;
    bool m_keyPreview = false;
    // A form whose layout names no title bar keeps this many of its top rows on a screen.
    static constexpr int DefaultTitleHeight = 22;
    int m_titleHeight = DefaultTitleHeight;
    bool m_centerOnFirstShow = false;
    bool m_owned = false; // a tool window of another form, kept out of task bars
    bool m_fixedSize = false;
    bool m_shownOnce = false;
    bool m_painted = false;
    QEventLoop* m_modalLoop = nullptr;
    void KeepTitleOnScreen();
    /// Makes the native window, when there is none yet, with the form brought onto a screen.
    void CreateNativeWindow();
    QSize BoundedSize(QSize size) const;
    void KeepAboveOwner();

    bool m_manualMove = false;
    QPoint m_moveOffset; // cursor position relative to the window's corner at the press
};

inline TFormWidget& Widget(const TForm& form)
{
    return static_cast<TFormWidget&>(form.Native());
}

class QMenu;
class TWindowMenu;
/// The window system's menu behind `menu`.
QMenu& MenuOf(TWindowMenu& menu);

// A bare top-level widget without a layout, as a parent for controls placed by hand (tests,
// benchmarks).
class TBareWindow final : public TWinControl {
public:
    TBareWindow() : TWinControl(new TNativeWidget(nullptr, {}, "window", false)) {}
};
