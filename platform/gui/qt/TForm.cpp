#include "TForm.h"

#include "CaptionWidth.h"
#include "FormGeometry.h"
#include "ShortcutKey.h"
#include "TApplication.h"
#include "TDockLayout.h"
#include "TaskbarHint.h"
#include "WholeOnScreen.h"
#include "qt/Convert.h"
#include "qt/Widgets.h"

#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

std::string TForm::Caption() const
{
    return Widget(*this).windowTitle().toStdString();
}

void TForm::SetCaption(const std::string& caption)
{
    Widget(*this).setWindowTitle(QString::fromStdString(caption));
}

bool TForm::PositionKnown() const
{
    return !QGuiApplication::platformName().startsWith(QLatin1StringView("wayland"));
}

void TForm::SetLeft(int left)
{
    Widget(*this).SetLeft(left);
}

void TForm::SetTop(int top)
{
    Widget(*this).SetTop(top);
}

void TForm::SetWidth(int width)
{
    Widget(*this).SetWidth(width);
}

void TForm::SetHeight(int height)
{
    Widget(*this).SetHeight(height);
}

void TForm::BeginMouseMove()
{
    Widget(*this).BeginMouseMove();
}

void TForm::BringForward(const std::string& token)
{
    TFormWidget::BringWidgetForward(Widget(*this), token);
}

TFormWidget::TFormWidget(const char* name) : TNativeWidget(nullptr, Qt::Window, name, false)
{
    // The form owns its layout, which places the controls in the order they dock.
    new TDockLayout(this);
}

void TFormWidget::SetLeft(int left)
{
    move(NearCoordinate(left), y());
}

void TFormWidget::SetTop(int top)
{
    move(x(), NearCoordinate(top));
}

void TFormWidget::SetBorderStyle(TBorderStyle style)
{
    // Every hint about the frame and its buttons is set afresh: a top-level widget starts
    // with the minimise and maximise buttons among its defaults, and a dialog that kept them
    // could be minimised out of reach while it holds the application modal.
    constexpr Qt::WindowFlags FrameHints =
        Qt::WindowType_Mask | Qt::FramelessWindowHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
        Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint |
        Qt::WindowContextHelpButtonHint | Qt::WindowShadeButtonHint | Qt::WindowFullscreenButtonHint |
        Qt::MSWindowsFixedSizeDialogHint;
    Qt::WindowFlags flags = windowFlags() & ~FrameHints;
    m_fixedSize = style == TBorderStyle::Dialog;
    switch (style) {
    case TBorderStyle::Sizeable: flags |= Qt::Window; break;
    case TBorderStyle::None: flags |= Qt::Window | Qt::FramelessWindowHint; break;
    case TBorderStyle::Dialog:
        flags |= Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
        break;
    }
    setWindowFlags(flags);
}

void TFormWidget::SetStayOnTop(bool on)
{
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
}

void TFormWidget::Show()
{
    show();
    raise();
    activateWindow();
}

void TFormWidget::BringWidgetForward(QWidget& window, const std::string& token)
{
    // Only the minimised state goes: a window rolled up to its title bar stays rolled up.
    if (window.isMinimized())
        window.showNormal();
    window.raise();
    // Under Wayland a window takes the focus only with a token the compositor gave out: Qt
    // hands the one in XDG_ACTIVATION_TOKEN over with the activation, and takes it out of the
    // environment again. Under X11 the activation is the window manager's request
    // (_NET_ACTIVE_WINDOW).
    if (!token.empty() && QGuiApplication::platformName().startsWith(QLatin1StringView("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(token));
    window.activateWindow();
}

void TFormWidget::SetOwnerForm(TFormWidget& owner)
{
    if (windowHandle() && windowHandle()->transientParent() == owner.windowHandle())
        return;
    setWindowFlag(Qt::Tool, true);
    m_owned = true;
    CreateNativeWindow(); // which takes the owner
    if (QWindow* window = windowHandle())
        window->setTransientParent(owner.windowHandle());
}

int TFormWidget::ShowModal()
{
    setWindowModality(Qt::ApplicationModal);
    KeepAboveOwner();
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    m_modalLoop = &loop;
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    m_modalLoop = nullptr;
    return 0;
}

void TFormWidget::KeepAboveOwner()
{
    // A modal form belongs to the application's main form: the window manager keeps it above
    // that window, and a box shown from a hidden or minimised owner comes and goes with it.
    TForm* owner = Application ? Application->MainForm() : nullptr;
    if (!owner || owner == Owner())
        return;
    CreateNativeWindow();
    if (QWindow* window = windowHandle())
        window->setTransientParent(Widget(*owner).windowHandle());
}

void TFormWidget::setVisible(bool visible)
{
    // Brought onto a screen before the native window is made (see CreateNativeWindow): under
    // X11, a window moved between the making and the mapping is soon told by the window
    // manager that it lies at the corner of its frame, 0,0, and the geometry stored at the
    // exit would say so.
    if (visible && !m_shownOnce)
        CreateNativeWindow();
    if (visible && !isVisible() && m_owned && windowHandle())
        SkipTaskbarAndPager(*windowHandle());
    QWidget::setVisible(visible);
}

void TFormWidget::CreateNativeWindow()
{
    if (windowHandle())
        return;
    // Onto a screen first: a move made after the native window exists and before the window
    // manager has framed it places the inside of the window, and the frame that goes above
    // and left of it, title bar and all, would stay off the screen.
    if (!m_shownOnce && !m_centerOnFirstShow)
        KeepTitleOnScreen();
    create();
}

void TFormWidget::BeginMouseMove()
{
    QWindow* window = windowHandle();
    if (window && window->startSystemMove())
        return;
    // No window manager took the move: follow the mouse until the button comes up.
    m_manualMove = true;
    m_moveOffset = QCursor::pos() - pos();
    qApp->installEventFilter(this);
}

bool TFormWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (m_manualMove) {
        if (event->type() == QEvent::MouseMove) {
            move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_moveOffset);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            m_manualMove = false;
            qApp->removeEventFilter(this);
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TFormWidget::event(QEvent* event)
{
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        // Queued: the frame is flushed to the screen first.
        QTimer::singleShot(0, this, [this] {
            if (Owner() && Form().OnFirstPaint)
                Form().OnFirstPaint(&Form());
        });
    }
    return result;
}

void TFormWidget::PreviewKey(QKeyEvent& event)
{
    if (!m_keyPreview || !Owner() || !Form().OnKeyDown || IsModifierKey(event.key()))
        return;
    // With Ctrl held the application object has made the key its shortcut key already; the
    // same rule gives a virtual-key code to a letter typed without Ctrl.
    uint16_t key = VirtualKeyOf(ShortcutKey(event.key(), event.nativeScanCode()));
    if (key != 0)
        Form().OnKeyDown(&Form(), key, ShiftStateOf(event));
}

namespace {

std::vector<TRect> ScreenRects(const QList<QRect>& screens)
{
    std::vector<TRect> rects;
    rects.reserve(static_cast<size_t>(screens.size()));
    for (const QRect& screen : screens)
        rects.push_back(FromQt(screen));
    return rects;
}

} // namespace

QPoint TFormWidget::OnScreenPosition(const QRect& window, int titleHeight, const QList<QRect>& screens)
{
    return ToQt(::OnScreenPosition(FromQt(window), titleHeight, ScreenRects(screens)));
}

QSize TFormWidget::BoundedSize(QSize size, QSize minimum, int rolledUpHeight, const QList<QRect>& screens)
{
    return ToQt(::BoundedSize(FromQt(size), FromQt(minimum), rolledUpHeight, ScreenRects(screens)));
}

void TFormWidget::SetSizeBounds(QSize minimum, int rolledUpHeight)
{
    m_minimumSize = minimum;
    m_rolledUpHeight = rolledUpHeight;
}

QSize TFormWidget::BoundedSize(QSize size) const
{
    // A size that cuts off the frame leaves a window without the pieces that move or close
    // it (a height of 0 is never even mapped), and one larger than every screen is no use
    // and runs past what the window system can draw.
    QList<QRect> screens;
    for (QScreen* s : QGuiApplication::screens())
        screens.append(s->availableGeometry());
    return BoundedSize(size, m_minimumSize, m_rolledUpHeight, screens);
}

void TFormWidget::KeepTitleOnScreen()
{
    QList<QRect> screens;
    std::vector<TRect> areas;
    for (QScreen* s : QGuiApplication::screens()) {
        screens.append(s->geometry());
        areas.push_back(FromQt(s->availableGeometry()));
    }
    const QPoint at = OnScreenPosition(geometry(), m_titleHeight, screens);
    // Once the title bar is in reach, a window that fits its screen comes wholly into sight,
    // off the panels too: a footer below the screen's edge is as good as lost to a new user.
    const QPoint whole = ToQt(WholeOnScreen({at.x(), at.y(), width(), height()}, areas)).topLeft();
    if (whole != pos())
        move(whole);
}

void TFormWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // A window stored on a screen that is gone (or a hand-edited position) would open out of
    // reach, and a borderless one cannot be fetched back by the user.
    if (!m_shownOnce && !m_centerOnFirstShow)
        KeepTitleOnScreen();
    // The window manager offers to resize and maximise any window whose size is not fixed,
    // whatever the frame's hints say (openbox does), and a maximised box is a wall over the
    // screen.
    // A dialog is at least as wide as its caption needs: a caption cut short ("テンプレート
    // のバージョ…") leaves the user guessing what the box is.
    if (!m_shownOnce && m_fixedSize)
        setFixedSize(std::max(width(), CaptionWidth(windowTitle())), height());
    if (m_centerOnFirstShow && !m_shownOnce) {
        if (QScreen* s = screen())
            move(s->availableGeometry().center() - rect().center());
    }
    m_shownOnce = true;
    if (!Owner())
        return;
    // A failing show step is reported and the form is shown all the same.
    TForm& form = Form();
    if (form.OnShow && Application)
        Application->Guard([&form] { form.OnShow(&form); });
    else if (form.OnShow)
        form.OnShow(&form);
}

void TFormWidget::closeEvent(QCloseEvent* event)
{
    if (Owner() && Form().OnCloseQuery) {
        TForm& form = Form();
        bool canClose = false;
        const auto ask = [&] {
            canClose = true;
            form.OnCloseQuery(&form, canClose);
        };
        if (Application && !Application->Attempt(ask))
            canClose = false;
        else if (!Application)
            ask();
        if (!canClose) {
            event->ignore();
            return;
        }
    }
    event->accept();
    if (m_modalLoop)
        m_modalLoop->quit();
    if (Application && Owner() && Application->MainForm() == Owner())
        Application->Terminate();
}
