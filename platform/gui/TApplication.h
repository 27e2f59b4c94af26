#pragma once

#include <QApplication>
#include <QIcon>
#include <QPointer>

#include "Types.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TActivationBridge;
class TForm;
class TSignalBridge;

// The application object: title, executable name, icon, the forms it owns, the run of the
// message loop and the standard error box. Every event handler runs inside a catch that
// shows the error box and goes on, so no exception ever crosses Qt's event loop.
class TApplication final : public QApplication {
    Q_OBJECT
public:
    /// Takes Qt's own options out of argc and argv; `name` is the program's name, which the
    /// desktop knows its windows by (their class, and the desktop entry's name).
    TApplication(int& argc, char** argv, const std::string& name);
    ~TApplication() override;

    const std::string& Title() const { return m_title; }
    void SetTitle(const std::string& title);
    /// The running executable's full path.
    const std::string& ExeName() const { return m_exeName; }
    const QIcon& Icon() const { return m_icon; }
    void SetIcon(const QIcon& icon);
    /// Makes the picture at resource path `path` the icon; nothing changes when there is none.
    void SetIcon(const std::string& path);

    /// Creates a form of type T into `variable`: constructs it, keeps it and runs its creation
    /// step. The first form created is the main form.
    template <typename T>
    void CreateForm(T*& variable)
    {
        auto* form = new T();
        variable = form;
        Adopt(form);
    }
    /// Creates a form like CreateForm, but only once the main form's first frame is on the
    /// screen: forms that are shown later cost the start-up nothing. `variable` stays null
    /// until then.
    template <typename T>
    void CreateFormAfterFirstPaint(T*& variable)
    {
        m_deferred.push_back([this, &variable] { CreateForm(variable); });
    }
    TForm* MainForm() const { return m_forms.empty() ? nullptr : m_forms.front(); }

    /// Shows the main form and runs the message loop until the main form is closed.
    int Run();
    /// Ends the message loop.
    void Terminate();
    /// Frees the forms, the last created first, running their destroy steps; errors are shown.
    /// Polite signals stay caught until the last destroy step is done, so the writes on the
    /// way out always finish. False when a destroy step failed.
    bool DestroyForms();
    /// True while a polite signal (SIGTERM, SIGHUP, SIGINT), not the user, asks for the end.
    bool EndingBySignal() const { return m_endedBySignal; }
    /// True while DestroyForms runs: the program is ending.
    bool DestroyingForms() const { return m_destroyingForms; }

    /// Runs `step`, showing the error box for any exception it throws.
    void Guard(const std::function<void()>& step);
    /// The same; false when `step` threw.
    bool Attempt(const std::function<void()>& step);
    /// Shows the standard error box for `message` (a full stop appended when missing). Inside
    /// the message loop the box is queued, so it never opens in the middle of a paint. After
    /// a run that a signal ended, nobody waits for a box: the text goes to standard error.
    void ShowException(const std::string& message);
    /// Shows the standard error box for `message` as the program's own notice, not as an
    /// answer to the user: the box comes up beside the main form without taking the keys
    /// from it and without holding anything up, and goes when the user closes it. Outside the
    /// message loop it is the plain error box; one still open when the loop ends is shown
    /// again as the plain box then, so the exit never takes a notice away unread.
    void ShowNotice(const std::string& message);
    /// Writes `message` (a full stop appended when missing) to standard error, for where no
    /// window can show it any more; to the error sink when one is set.
    void PrintException(const std::string& message);
    using TErrorSink = std::function<void(const std::string&)>;
    /// Diverts error boxes to `sink` (tests); an empty sink restores the box. Returns the sink
    /// it replaces.
    TErrorSink SetErrorSink(TErrorSink sink) { return std::exchange(m_errorSink, std::move(sink)); }

    /// When the user last typed: pressed a key, or had an input method send text, in any of
    /// the program's windows; long ago before the first time.
    std::chrono::steady_clock::time_point LastInput() const { return m_lastInput; }

    /// Runs when the session manager asks the program to save its work (a logout, say).
    TNotifyEvent OnSaveRequest;

    /// Takes the requests of second starts in the single-instance guard's open folder
    /// `folder`, held by this process: each brings the main form forward, with the box it
    /// holds modal, if any.
    void ListenForSecondStarts(int folder);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    struct TQtArguments;
    TApplication(int& argc, char** argv, TQtArguments& qt);
    static TQtArguments& QtArguments(int argc, char** argv, const std::string& name);
    static void GiveBackArguments(TQtArguments& qt, int& argc, char** argv);
    static void KeepModalWindowUp(QWidget& window);
    void LoadToolkitTranslation();
    void Adopt(TForm* form);
    void CreateDeferredForms();
    void ShowErrorBox(const std::string& text);
    void TakeOpenNotices();
    void ShowUnreadNotices();
    void PoliteEnd();
    void BringForward(const std::string& token);

    std::string m_title;
    std::string m_exeName;
    QIcon m_icon;
    std::vector<TForm*> m_forms;
    std::vector<std::function<void()>> m_deferred;
    bool m_running = false;
    bool m_destroyingForms = false;
    bool m_endedBySignal = false;
    bool m_quitting = false; // the quit is our own
    std::unique_ptr<TSignalBridge> m_signals;
    std::unique_ptr<TActivationBridge> m_secondStarts;
    TErrorSink m_errorSink;
    std::chrono::steady_clock::time_point m_lastInput{};
    std::vector<std::pair<QPointer<QWidget>, std::string>> m_openNotices;
    std::vector<std::string> m_unreadNotices; // still open when the run ended
};

/// The one application object, set while it exists.
extern TApplication* Application;

/// The running executable's full path: the application object's, or the process's own where
/// there is no application object (plain tests).
std::string ApplicationExeName();
