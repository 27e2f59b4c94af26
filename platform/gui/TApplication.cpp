#include "TApplication.h"

#include "ShortcutKey.h"
#include "SysUtils.h"
#include "TForm.h"
#include "TSignalBridge.h"

#include <QFont>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSessionManager>
#include <QTimer>

#include <cstdio>

TApplication* Application = nullptr;

namespace {

constexpr int DeferredFormsLatestMs = 1000;

std::string WithFullStop(std::string message)
{
    if (message.empty() || message.back() != '.')
        message += '.';
    return message;
}

// The layouts ask for the classic Japanese faces by name; these are the installed faces that
// stand in for them. Substitutions are looked up only when a font is resolved, so this costs
// nothing at start-up.
void InsertFontSubstitutions()
{
    QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"),
                               {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
                                QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"),
                                QStringLiteral("sans-serif")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"),
                               {QStringLiteral("Liberation Mono"), QStringLiteral("Nimbus Mono PS"),
                                QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
}

bool IsKeyEvent(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv), m_exeName(ExecutablePath())
{
    Application = this;
    InsertFontSubstitutions();
    setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication()
{
    DestroyForms();
    Application = nullptr;
}

void TApplication::SetTitle(const std::string& title)
{
    m_title = title;
    setApplicationDisplayName(QString());
    setApplicationName(QString::fromStdString(title));
}

void TApplication::SetIcon(const QIcon& icon)
{
    m_icon = icon;
    setWindowIcon(icon);
}

void TApplication::Adopt(TForm* form)
{
    m_forms.push_back(form);
    Guard([form] { form->DoCreate(); });
}

int TApplication::Run()
{
    // A polite end (SIGTERM, SIGHUP, SIGINT) closes the main form the normal way, so the run
    // ends as if the user had closed it and everything is written on the way out. The bridge
    // lives until the forms are gone: a second signal during the exit write must not end the
    // process by the default action half way.
    m_signals = std::make_unique<TSignalBridge>(nullptr, [this](int) { PoliteEnd(); });
    connect(this, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        if (OnSaveRequest)
            Guard([this] { OnSaveRequest(this); });
    });
    if (TForm* main = MainForm()) {
        main->OnFirstPaint = [this](TObject*) { CreateDeferredForms(); };
        main->show();
    }
    // Should the main form never paint itself (its children covering all of it), the
    // deferred forms still come, a moment later.
    QTimer::singleShot(DeferredFormsLatestMs, this, [this] { CreateDeferredForms(); });
    m_running = true;
    const int result = exec();
    m_running = false;
    // A run that ended before its first paint still has every form, as the destroy steps
    // expect.
    CreateDeferredForms();
    return result;
}

void TApplication::PoliteEnd()
{
    if (m_running) {
        m_endedBySignal = true;
        // A box waiting for an answer (an error, the about box) would hold the end up.
        if (QWidget* box = activeModalWidget())
            box->close();
        if (TForm* main = MainForm())
            main->Close();
        else
            Terminate();
        return;
    }
    // On the way out the run has ended already; only a box waiting for the user could hold
    // the end up, and a polite end means nobody is there to answer it.
    if (QWidget* box = activeModalWidget())
        box->close();
}

void TApplication::CreateDeferredForms()
{
    std::vector<std::function<void()>> creators;
    creators.swap(m_deferred);
    for (const auto& create : creators)
        create();
}

void TApplication::Terminate()
{
    quit();
}

bool TApplication::DestroyForms()
{
    bool done = true;
    while (!m_forms.empty()) {
        TForm* form = m_forms.back();
        done = Attempt([form] { form->DoDestroy(); }) && done;
        m_forms.pop_back();
        delete form;
    }
    m_signals.reset();
    return done;
}

void TApplication::Guard(const std::function<void()>& step)
{
    (void)Attempt(step);
}

bool TApplication::Attempt(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        ShowException(e.what());
    } catch (...) {
        ShowException("unknown error");
    }
    return false;
}

void TApplication::ShowException(const std::string& message)
{
    const std::string text = WithFullStop(message);
    if (m_errorSink) {
        m_errorSink(text);
        return;
    }
    if (!m_running && m_endedBySignal) {
        std::fprintf(stderr, "%s: %s\n", m_exeName.c_str(), text.c_str());
        return;
    }
    if (m_running)
        QTimer::singleShot(0, this, [this, text] { ShowErrorBox(text); });
    else
        ShowErrorBox(text);
}

void TApplication::ShowErrorBox(const std::string& text)
{
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(m_title), QString::fromStdString(text),
                    QMessageBox::Ok);
    box.exec();
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        if (IsKeyEvent(event->type()))
            UseShortcutKey(*static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::KeyPress && receiver->isWidgetType()) {
            // Key preview: the form sees the key before the control it is addressed to.
            if (auto* form = qobject_cast<TForm*>(static_cast<QWidget*>(receiver)->window()))
                form->PreviewKey(*static_cast<QKeyEvent*>(event));
        }
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowException(e.what());
    } catch (...) {
        ShowException("unknown error");
    }
    return false;
}
