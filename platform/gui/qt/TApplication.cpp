#include "TApplication.h"

#include "qt/ApplicationImpl.h"
#include "qt/Convert.h"
#include "qt/Widgets.h"

#include "CaptionWidth.h"
#include "ErrorText.h"
#include "LaunchFeedback.h"
#include "ShortcutKey.h"
#include "SysUtils.h"
#include "TActivationBridge.h"
#include "TForm.h"
#include "TSignalBridge.h"

#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QSessionManager>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <cstdio>

namespace {

constexpr int DeferredFormsLatestMs = 1000;
// The toolkit's own texts in the language of the program's own.
constexpr const char* ToolkitTranslation = "qtbase_ja";

// The layouts ask for the classic Japanese faces by name; these are the installed faces that
// stand in for them. Substitutions are looked up only when a font is resolved, so this costs
// nothing at start-up.
void InsertFontSubstitutions()
{
    QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"),
                               {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
                                QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    QFont::insertSubstitutions(
        QStringLiteral("ＭＳ Ｐゴシック"),
        {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"), QStringLiteral("sans-serif")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"),
                               {QStringLiteral("Liberation Mono"), QStringLiteral("Nimbus Mono PS"),
                                QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
}

bool IsKeyEvent(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

// The window that is to take a key the display addressed to `receiver`: a key typed ahead of a
// window's closing (while the program was busy, or quicker than the window manager) reached
// the display while that window had the focus, and belongs to the window that takes the focus
// after it, its owner. Null when the key stays where it is.
QWindow* TypedAheadTo(QObject* receiver, QEvent::Type type)
{
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return nullptr;
    if (!receiver->isWindowType())
        return nullptr;
    auto* window = static_cast<QWindow*>(receiver);
    if (window->isVisible())
        return nullptr;
    QWindow* owner = window->transientParent();
    return owner && owner->isVisible() ? owner : nullptr;
}

} // namespace

// The arguments Qt is given: the program's own with "-name <program name>" put in after the
// first, so that X11 has the program's name as the instance of every window's class whatever
// the executable is called. Qt keeps referring to them while it runs.
struct TApplicationImpl::TQtArguments {
    std::string NameOption{"-name"};
    std::string Name;
    std::vector<char*> Values;
    int Count = 0;
};

TApplicationImpl::TQtArguments& TApplicationImpl::QtArguments(int argc, char** argv, const std::string& name)
{
    static TApplicationImpl::TQtArguments qt;
    qt.Name = name;
    qt.Values.assign(argv, argv + argc);
    if (!qt.Values.empty())
        qt.Values.insert(qt.Values.begin() + 1, {qt.NameOption.data(), qt.Name.data()});
    qt.Count = static_cast<int>(qt.Values.size());
    qt.Values.push_back(nullptr);
    return qt;
}

TApplicationImpl::TApplicationImpl(int& argc, char** argv, const std::string& name, TApplication& owner)
    : TApplicationImpl(argc, argv, QtArguments(argc, argv, name), owner)
{
}

TApplicationImpl::TApplicationImpl(int& argc, char** argv, TQtArguments& qt, TApplication& owner)
    : QApplication(qt.Count, qt.Values.data()), m_owner(owner), m_exeName(ExecutablePath())
{
    GiveBackArguments(qt, argc, argv);
    // The class of every window, and the desktop entry the desktop matches it with.
    setApplicationName(QString::fromStdString(qt.Name));
    setDesktopFileName(QString::fromStdString(qt.Name));
    InsertFontSubstitutions();
    LoadToolkitTranslation();
    setQuitOnLastWindowClosed(false);
}

void TApplicationImpl::LoadToolkitTranslation()
{
    // Every text of the program is Japanese, so the toolkit's own (the editor's context menu,
    // the buttons of the boxes) are Japanese too, whatever the locale; without the
    // translation file they stay as the toolkit has them, and nothing else changes.
    auto* translator = new QTranslator(this);
    if (translator->load(QString::fromLatin1(ToolkitTranslation),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
    else
        delete translator;
}

void TApplicationImpl::GiveBackArguments(TQtArguments& qt, int& argc, char** argv)
{
    // Only the X11 platform takes "-name" out; elsewhere it is dropped here, and the caller
    // gets what is left of its own arguments.
    if (qt.Count >= 3 && qt.Values[1] == qt.NameOption.data() && qt.Values[2] == qt.Name.data()) {
        qt.Values.erase(qt.Values.begin() + 1, qt.Values.begin() + 3);
        qt.Count -= 2;
    }
    for (int i = 0; i < qt.Count; ++i)
        argv[i] = qt.Values[static_cast<size_t>(i)];
    argv[qt.Count] = nullptr;
    argc = qt.Count;
}

TApplicationImpl::~TApplicationImpl() = default;

void TApplicationImpl::Shutdown()
{
    for (auto& notice : std::exchange(m_openNotices, {}))
        delete notice.first.data();
    DestroyForms();
}

void TApplicationImpl::SetTitle(const std::string& title)
{
    m_title = title;
    // Window captions are the title alone, with no application name appended.
    setApplicationDisplayName(QString());
}

void TApplicationImpl::SetIcon(const QIcon& icon)
{
    m_icon = icon;
    setWindowIcon(icon);
}

void TApplicationImpl::SetIcon(const std::string& path)
{
    const QImage picture(QString::fromStdString(path));
    if (!picture.isNull())
        SetIcon(QIcon(QPixmap::fromImage(picture)));
}

void TApplicationImpl::Adopt(TForm* form)
{
    m_forms.push_back(form);
    Guard([form] { form->DoCreate(); });
}

int TApplicationImpl::Run()
{
    // A polite end (SIGTERM, SIGHUP, SIGINT) closes the main form the normal way, so the run
    // ends as if the user had closed it and everything is written on the way out. The bridge
    // lives until the forms are gone: a second signal during the exit write must not end the
    // process by the default action half way.
    m_signals = std::make_unique<TSignalBridge>(nullptr, [this](int) { PoliteEnd(); });
    connect(this, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        if (m_owner.OnSaveRequest)
            Guard([this] { m_owner.OnSaveRequest(&m_owner); });
    });
    m_showing = true;
    if (TForm* main = MainForm()) {
        main->OnFirstPaint = [this](TObject*) { CreateDeferredForms(); };
        Widget(*main).show();
    }
    m_showing = false;
    // Should the main form never paint itself (its children covering all of it), the
    // deferred forms still come, a moment later.
    QTimer::singleShot(DeferredFormsLatestMs, this, [this] { CreateDeferredForms(); });
    m_running = true;
    // A polite end while the first showing still waited (for an answer to a box at the
    // start) is carried out now that the main form can close the normal way.
    if (m_endAsked)
        QTimer::singleShot(0, this, [this] { PoliteEnd(); });
    const int result = exec();
    m_running = false;
    ShowUnreadNotices();
    // A run that ended before its first paint still has every form, as the destroy steps
    // expect.
    CreateDeferredForms();
    return result;
}

void TApplicationImpl::PoliteEnd()
{
    if (m_running) {
        m_endedBySignal = true;
        // A box waiting for an answer (an error, the about box) would hold the end up.
        if (QWidget* box = activeModalWidget())
            box->close();
        if (TForm* main = MainForm()) {
            main->Close();
            // A main form that refused to close (it could not put its work anywhere) keeps
            // running, and its boxes are shown to the user as ever.
            if (main->Visible())
                m_endedBySignal = false;
        } else {
            Terminate();
        }
        return;
    }
    // Before the loop runs (a box at the start waits for an answer) the end comes once it
    // runs; on the way out the run has ended already. Either way only a box waiting for the
    // user could hold the end up, and a polite end means nobody is there to answer it.
    if (m_showing)
        m_endAsked = true;
    if (QWidget* box = activeModalWidget())
        box->close();
}

void TApplicationImpl::ListenForSecondStarts(int folder)
{
    m_secondStarts = std::make_unique<TActivationBridge>(
        folder, [this](const std::string& token) { Guard([&] { BringForward(token); }); });
}

void TApplicationImpl::BringForward(const std::string& token)
{
    // Under X11 the token is the launch's startup notification id: the window the launch
    // was for is on its way, so the launch's busy cursor goes.
    if (platformName() == QLatin1StringView("xcb"))
        EndLaunchFeedback(token);
    TForm* main = MainForm();
    // Before the first showing the window comes up by itself; on the way out it is gone.
    const bool mainShown = main && m_running && main->Visible();
    // A box that holds the program modal is what the user must answer first (an error box
    // at the exit among them): it comes forward too, above the main form, and takes the token.
    QWidget* box = activeModalWidget();
    if (main && box == &Widget(*main))
        box = nullptr;
    if (mainShown)
        main->BringForward(box ? std::string() : token);
    if (box)
        TFormWidget::BringWidgetForward(*box, token);
}

void TApplicationImpl::Terminate()
{
    m_quitting = true;
    TakeOpenNotices();
    quit();
}

bool TApplicationImpl::DestroyForms()
{
    bool done = true;
    m_destroyingForms = true;
    while (!m_forms.empty()) {
        TForm* form = m_forms.back();
        done = Attempt([form] { form->DoDestroy(); }) && done;
        m_forms.pop_back();
        delete form;
    }
    m_destroyingForms = false;
    m_signals.reset();
    return done;
}

void TApplicationImpl::Guard(const std::function<void()>& step)
{
    (void)Attempt(step);
}

void TApplicationImpl::ShowNotice(const std::string& message)
{
    if (m_errorSink || !m_running) {
        ShowException(message);
        return;
    }
    // Keys typed on into the memo stay there: the box neither takes the focus when it comes
    // up nor blocks the main form, so no key can go into it, or dismiss it, unread. The user
    // reads it and closes it when it suits them.
    // Kept above the main form as its transient; the application keeps the box, and takes
    // it back at the end of the run when the user has not closed it.
    auto* box = new QMessageBox(QMessageBox::Critical, QString::fromStdString(m_title),
                                QString::fromStdString(WithFullStop(message)), QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setWindowModality(Qt::NonModal);
    (void)box->winId(); // the native window, to be given its owner
    if (TForm* main = MainForm(); main && box->windowHandle())
        box->windowHandle()->setTransientParent(Widget(*main).windowHandle());
    box->show();
    std::erase_if(m_openNotices, [](const auto& notice) { return !notice.first; });
    m_openNotices.emplace_back(box, message);
}

void TApplicationImpl::TakeOpenNotices()
{
    // A box the user closed is gone (it deletes itself); one still here went unread. The
    // quit closes every window, so the boxes go now and their texts wait for the exit.
    for (auto& [box, message] : std::exchange(m_openNotices, {})) {
        if (!box)
            continue;
        delete box.data();
        m_unreadNotices.push_back(message);
    }
}

void TApplicationImpl::ShowUnreadNotices()
{
    TakeOpenNotices();
    for (const std::string& message : std::exchange(m_unreadNotices, {}))
        ShowException(message);
}

namespace {

// Keeps a key that the user holds down (Esc held a moment too long after the close, Enter at
// the end of a line) from dismissing a box as it comes up: the key's repeats go nowhere; a
// fresh press answers the box as ever.
//
// The X server repeats a held key as a release and a press with the same time. The toolkit
// marks such a press as a repeat only when it already holds the press as it handles the
// release; on a busy machine the press can come in a read of its own and then looks fresh.
// The server's times tell it either way: no hand lets go of a key and presses it again
// within a few milliseconds.
class TKeyRepeatGuard final : public QObject {
public:
    explicit TKeyRepeatGuard(QWidget& box) : m_box(box) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::KeyRelease) ||
            !watched->isWidgetType())
            return false;
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (type == QEvent::KeyRelease) {
            // Wherever it goes: the key may have been held down in another window.
            m_releasedKey = key.nativeScanCode();
            m_releasedAt = key.timestamp();
            m_released = true;
            return false;
        }
        if (static_cast<QWidget*>(watched)->window() != &m_box)
            return false;
        return key.isAutoRepeat() || (m_released && key.nativeScanCode() == m_releasedKey &&
                                      key.timestamp() - m_releasedAt <= RepeatedWithinMs);
    }

private:
    static constexpr quint64 RepeatedWithinMs = 10;

    QWidget& m_box;
    bool m_released = false;
    quint32 m_releasedKey = 0;
    quint64 m_releasedAt = 0;
};

} // namespace

void TApplicationImpl::ShowErrorBox(const std::string& text)
{
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(m_title), QString::fromStdString(text),
                    QMessageBox::Ok);
    FitCaption(box);
    const TKeyRepeatGuard guard(box);
    box.exec();
}

void TApplicationImpl::KeepModalWindowUp(QWidget& window)
{
    // A modal window that the window manager minimised (openbox takes its owner along) leaves
    // the application with no window that takes input, and at the exit with nothing at all on
    // the screen: the about box, an error box. It comes straight back instead, as a dialog
    // without a minimise button should.
    if (!window.isWindow() || !window.isModal() || !window.isVisible() || !window.isMinimized())
        return;
    QTimer::singleShot(0, &window, [&window] {
        if (!window.isVisible() || !window.isMinimized())
            return;
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
}

bool TApplicationImpl::notify(QObject* receiver, QEvent* event)
{
    try {
        if (QWindow* owner = TypedAheadTo(receiver, event->type()))
            return notify(owner, event);
        if (IsKeyEvent(event->type()))
            UseShortcutKey(*static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod)
            m_lastInput = std::chrono::steady_clock::now();
        // The session manager ends the session by a quit of its own (after its save request):
        // the main form closes the normal way, as at a polite signal, so that a form that
        // cannot put its work anywhere stays with it for as long as the process may live.
        if (receiver == this && event->type() == QEvent::Quit && !m_quitting && m_running && MainForm()) {
            PoliteEnd();
            return true;
        }
        if (event->type() == QEvent::WindowStateChange && receiver->isWidgetType())
            KeepModalWindowUp(*static_cast<QWidget*>(receiver));
        if (event->type() == QEvent::KeyPress && receiver->isWidgetType()) {
            // Key preview: the form sees the key before the control it is addressed to.
            if (auto* form = qobject_cast<TFormWidget*>(static_cast<QWidget*>(receiver)->window()))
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

TPicture TApplication::Icon(int size) const
{
    const QIcon& icon = m_impl->Icon();
    return icon.isNull() ? TPicture{} : FromQt(icon.pixmap(size, size).toImage());
}
