#pragma once

#include "TWinControl.h"

#include <string>

// A dialog's frame has a title and a close button, and its size is fixed at the one it has
// at its first showing: the window manager offers neither resizing nor maximising.
enum class TBorderStyle { Sizeable, None, Dialog };

// A top-level window. Its controls dock into it in the order the layout creates them. The
// application object runs OnCreate once the form is constructed and OnDestroy before it is
// deleted; OnShow runs each time it becomes visible. With KeyPreview on, OnKeyDown sees
// every key pressed in any of its controls before that control does, and the key then goes
// on unchanged. Closing hides the form; closing the application's main form ends the run.
class TForm : public TWinControl {
public:
    explicit TForm(const char* name);
    ~TForm() override;

    /// The most derived form class's name, as the settings file's sections use it.
    virtual std::string ClassName() const = 0;

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    /// False where the window system neither tells a window where it is nor lets it choose
    /// (Wayland): Left and Top are then only what the form was last told.
    virtual bool PositionKnown() const;
    /// Left and top are kept within a range far beyond every screen, where the window
    /// system's arithmetic (and Qt's) cannot overflow; the first showing puts a window that is
    /// off every screen onto one.
    void SetLeft(int left);
    void SetTop(int top);
    /// Width and height are brought into the form's size bounds (see SetSizeBounds).
    void SetWidth(int width);
    void SetHeight(int height);
    /// The smallest size at which the form's whole frame shows, and the height of the form
    /// rolled up to its title bar (0 for none): the width and height setters raise what lies
    /// below the first, except that height, and cut what the largest screen cannot hold.
    void SetSizeBounds(TSize minimum, int rolledUpHeight);

    void SetBorderStyle(TBorderStyle style);
    void SetStayOnTop(bool on);
    /// The rows at the top of the form that make its title bar: they are kept on a screen.
    void SetTitleHeight(int height);
    void SetKeyPreview(bool on);
    /// Centres the form on its screen at its first showing only.
    void SetCenterOnFirstShow(bool on);

    /// Moves the window with the mouse until the button is released: the window system does
    /// it where it can (X11 and Wayland), otherwise the window follows the mouse itself.
    void BeginMouseMove();

    /// Hides the form (asking OnCloseQuery); for the main form this ends the run.
    void Close();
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
    void BringForward(const std::string& token);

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

    /// Runs OnCreate; called once by the application object after construction.
    void DoCreate();
    /// Runs OnDestroy; called once by the application object before deletion.
    void DoDestroy();
};
