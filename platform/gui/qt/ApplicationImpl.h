#pragma once

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QTimer>

#include "TApplication.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TActivationBridge;
class TForm;
class TSignalBridge;

// The Qt application behind TApplication, which it serves: see there. Every event handler
// runs inside a catch that shows the error box and goes on, so no exception ever crosses
// Qt's event loop.
class TApplicationImpl final : public QApplication {
    Q_OBJECT
public:
    /// Takes Qt's own options out of argc and argv.
    TApplicationImpl(int& argc, char** argv, const std::string& name, TApplication& owner);
    ~TApplicationImpl() override;
    /// What the application object's end does before the toolkit goes: the notices still
    /// open go, and the forms are destroyed.
    void Shutdown();

    const std::string& Title() const { return m_title; }
    void SetTitle(const std::string& title);
    /// The running executable's full path.
    const std::string& ExeName() const { return m_exeName; }
    const QIcon& Icon() const { return m_icon; }
    void SetIcon(const QIcon& icon);
    /// Makes the picture at resource path `path` the icon; nothing changes when there is none.
    void SetIcon(const std::string& path);

    // The calls of TApplication, one for one: TApplication.h says what each does.
    void Adopt(TForm* form);
    void Defer(std::function<void()> create) { m_deferred.push_back(std::move(create)); }
    TForm* MainForm() const { return m_forms.empty() ? nullptr : m_forms.front(); }

    int Run();
    void Terminate();
    bool DestroyForms();
    bool EndingBySignal() const { return m_endedBySignal; }
    bool DestroyingForms() const { return m_destroyingForms; }

    void Guard(const std::function<void()>& step);
    bool Attempt(const std::function<void()>& step);
    void ShowException(const std::string& message);
    void ShowNotice(const std::string& message);
    void PrintException(const std::string& message);
    using TErrorSink = std::function<void(const std::string&)>;
    TErrorSink SetErrorSink(TErrorSink sink) { return std::exchange(m_errorSink, std::move(sink)); }

    std::chrono::steady_clock::time_point LastInput() const { return m_lastInput; }

    /// Takes the requests of second starts in the single-instance guard's open folder
    /// `folder`, held by this process: each brings the main form forward, with the box it
    /// holds modal, if any.
    void ListenForSecondStarts(int folder);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    struct TQtArguments;
    TApplicationImpl(int& argc, char** argv, TQtArguments& qt, TApplication& owner);
    static TQtArguments& QtArguments(int argc, char** argv, const std::string& name);
    static void GiveBackArguments(TQtArguments& qt, int& argc, char** argv);
    static void KeepModalWindowUp(QWidget& window);
    void LoadToolkitTranslation();
    void CreateDeferredForms();
    void ShowErrorBox(const std::string& text);
    /// Runs `step` from the event loop, once the event at hand is done.
    void Post(std::function<void()> step) { QTimer::singleShot(0, this, std::move(step)); }
    void TakeOpenNotices();
    void ShowUnreadNotices();
    void PoliteEnd();
    void BringForward(const std::string& token);

    TApplication& m_owner;
    std::string m_title;
    std::string m_exeName;
    QIcon m_icon;
    std::vector<TForm*> m_forms;
    std::vector<std::function<void()>> m_deferred;
    bool m_running = false;
    bool m_showing = false;  // the first showing of the main form, before the loop runs
    bool m_endAsked = false; // a polite end came then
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
