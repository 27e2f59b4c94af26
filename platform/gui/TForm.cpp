#include "TForm.h"

#include "TApplication.h"
#include "TDockLayout.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <QScreen>

TForm::TForm(const char* name) : QWidget(nullptr, Qt::Window), m_dock(new TDockLayout(this))
{
    setObjectName(QString::fromUtf8(name));
}

TForm::~TForm() = default;

void TForm::SetCaption(const std::string& caption)
{
    setWindowTitle(QString::fromStdString(caption));
}

void TForm::SetBorderStyle(TBorderStyle style)
{
    Qt::WindowFlags flags = windowFlags() & ~(Qt::FramelessWindowHint | Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    if (style == TBorderStyle::None)
        flags |= Qt::FramelessWindowHint;
    else if (style == TBorderStyle::Dialog)
        flags |= Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;
    setWindowFlags(flags | Qt::Window);
}

void TForm::SetStayOnTop(bool on)
{
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
}

void TForm::SetColor(QColor color)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    setAutoFillBackground(true);
}

int TForm::ShowModal()
{
    setWindowModality(Qt::ApplicationModal);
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

void TForm::BeginMouseMove()
{
    QWindow* window = windowHandle();
    if (window && window->startSystemMove())
        return;
    // No window manager took the move: follow the mouse until the button comes up.
    m_manualMove = true;
    m_moveOffset = QCursor::pos() - pos();
    qApp->installEventFilter(this);
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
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

void TForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TForm::DoDestroy()
{
    if (OnDestroy)
        OnDestroy(this);
}

void TForm::PreviewKey(QKeyEvent& event)
{
    if (!m_keyPreview || !OnKeyDown || IsModifierKey(event.key()))
        return;
    uint16_t key = VirtualKeyOf(event.key());
    if (key != 0)
        OnKeyDown(this, key, TShiftState::FromKey(event));
}

void TForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (m_centerOnFirstShow && !m_shownOnce) {
        if (QScreen* s = screen())
            move(s->availableGeometry().center() - rect().center());
    }
    m_shownOnce = true;
    // A failing show step is reported and the form is shown all the same.
    if (OnShow && Application)
        Application->Guard([this] { OnShow(this); });
    else if (OnShow)
        OnShow(this);
}

void TForm::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (m_modalLoop)
        m_modalLoop->quit();
    if (Application && Application->MainForm() == this)
        Application->Terminate();
}
