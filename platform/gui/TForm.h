#pragma once

#include "Types.h"

#include <QWidget>

#include <string>

class TDockLayout;

// A dialog's frame has a title and a close button, and its size is fixed at the one it has
// at its first showing: the window manager offers neither resizing nor maximising.
enum class TBorderStyle { Sizeable, None, Dialog };

// A top-level window. Its controls dock into it in the order the layout creates them. The
// application object runs OnCreate once the form is constructed and OnDestroy before it is
// deleted; OnShow runs each time it becomes visible. With KeyPreview on, OnKeyDown sees
// every key pressed in any of its controls before that control does, and the key then goes
// on unchanged. Closing hides the form; closing the application's main form ends the run.
class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(const char* name);
    ~TForm() override;

    /// The most derived form class's name, as the settings file's sections use it.
    virtual std::string ClassName() const = 0;

    std::string Caption() const { return windowTitle().toStdString(); }
    void SetCaption(const std::string& caption);

    /// False where the window system neither tells a window where it is nor lets it choose
    /// (Wayland): Left and Top are then only what the form was last told.
    virtual bool PositionKnown() const;
    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }
    /// Left and top are kept within a range far beyond every screen, where the window
    /// system's arithmetic (and Qt's) cannot overflow; the first showing puts a window that is
    /// off every screen onto one.
    void SetLeft(int left);
    void SetTop(int top);
    /// Width and height are brought into the form's size bounds (see SetSizeBounds).
    void SetWidth(int width) { resize(BoundedSize({width, height()})); }
    void SetHeight(int height) { resize(BoundedSize({width(), height})); }
    /// The smallest size at which the form's whole frame shows, and the height of the form
    /// rolled up to its title bar (0 for none): the width and height setters raise what lies
    /// below the first, except that height, and cut what the largest screen cannot hold.
    void SetSizeBounds(QSize minimum, int rolledUpHeight);

    void SetBorderStyle(TBorderStyle style);
    void SetStayOnTop(bool on);
    void SetColor(QColor color);
    /// Draws the form's text in the font `name`, `pixels` high, unless a control has its own.
    void SetFont(const std::string& name, int pixels) { SetWidgetFont(*this, name, pixels); }
    /// The rows at the top of the form that make its title bar: they are kept on a screen.
    void SetTitleHeight(int height) { m_titleHeight = height; }
    void SetKeyPreview(bool on) { m_keyPreview = on; }
    /// Centres the form on its screen at its first showing only.
    void SetCenterOnFirstShow(bool on) { m_centerOnFirstShow = on; }

    /// Moves the window with the mouse until the button is released: the window system does
    /// it where it can (X11 and Wayland), otherwise the window follows the mouse itself.
    void BeginMouseMove();

    /// Hides the form (asking closeEvent); for the main form this ends the run.
    void Close() { close(); }
    /// Shows the form, above the others and active; the rest of the program stays free.
    void Show();
    /// Makes the form a tool window of `owner`: kept above it, and no window of its own in
    /// the task bar. Due before the first showing.
    void SetOwner(TForm& owner);
    /// Shows the form modally and returns when it is closed.
    int ShowModal();
    /// Brings the form forward as a second start of the program asks: unminimised, raised
    /// and active. `token` is the desktop's activation token that start was given ("" for
    /// none).
    void BringForward(const std::string& token) { BringWidgetForward(*this, token); }
    /// The same for any top-level widget, a message box say.
    static void BringWidgetForward(QWidget& window, const std::string& token);
    /// The first showing brings the form onto a screen before its native window is made.
    void setVisible(bool visible) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    /// Asked before every close, whoever asks for it (a key, a click, the window manager, a
    /// signal); a form that clears `canClose` stays open. A query that throws keeps it open
    /// too, and the error is shown.
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnShow;
    TKeyEvent OnKeyDown;
    /// Runs once, from the event loop, right after the form's first paint has gone out.
    TNotifyEvent OnFirstPaint;

    /// Where a window at `window` goes so that the top `titleHeight` rows lie on one of
    /// `screens`: unchanged when they already do, otherwise onto the nearest screen.
    static QPoint OnScreenPosition(const QRect& window, int titleHeight, const QList<QRect>& screens);
    /// `size` brought into bounds: each side at least `minimum`'s, except a height of exactly
    /// `rolledUpHeight` (when above 0), and at most the largest of `screens` (by area), unless
    /// that is below the minimum.
    static QSize BoundedSize(QSize size, QSize minimum, int rolledUpHeight, const QList<QRect>& screens);

    /// Runs OnCreate; called once by the application object after construction.
    void DoCreate();
    /// Runs OnDestroy; called once by the application object before deletion.
    void DoDestroy();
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
    class QEventLoop* m_modalLoop = nullptr;
    void KeepTitleOnScreen();
    /// Makes the native window, when there is none yet, with the form brought onto a screen.
    void CreateNativeWindow();
    QSize BoundedSize(QSize size) const;
    void KeepAboveOwner();

    bool m_manualMove = false;
    QPoint m_moveOffset; // cursor position relative to the window's corner at the press
};
