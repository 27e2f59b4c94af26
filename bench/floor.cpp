// The floor for the start-up and memory figures: the least a Qt Widgets memo pad can do, one
// QPlainTextEdit in a borderless window of the main window's size and place, so the window
// manager treats both windows alike.

#include <QApplication>
#include <QPlainTextEdit>

namespace {

constexpr int Left = 198;
constexpr int Top = 346;
constexpr int Width = 251;
constexpr int Height = 300;

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QPlainTextEdit editor;
    editor.setWindowFlags(Qt::FramelessWindowHint);
    editor.setGeometry(Left, Top, Width, Height);
    editor.show();
    return app.exec();
}
