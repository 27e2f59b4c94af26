// The floor for the start-up and memory figures: the least a Qt Widgets memo pad can do, one
// QPlainTextEdit in a borderless window of the main window's size and place, so the window
// manager treats both windows alike. Given a page file, it reads the whole file and puts its
// first page into the editor with one setPlainText before the window shows:
//   pm_floor [PAGEFILE]

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>

namespace {

constexpr int Left = 198;
constexpr int Top = 346;
constexpr int Width = 251;
constexpr int Height = 300;

// The first page of a page file in the written form: everything before the first separator
// line, with LF line ends.
QString FirstPage(const char* fileName)
{
    QFile file(QString::fromLocal8Bit(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const qsizetype separator = bytes.startsWith("\x01\r\n") ? 0 : bytes.indexOf("\r\n\x01\r\n");
    QByteArray page = bytes.left(separator < 0 ? bytes.size() : separator);
    page.replace("\r\n", "\n");
    return QString::fromUtf8(page);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QPlainTextEdit editor;
    editor.setWindowFlags(Qt::FramelessWindowHint);
    editor.setGeometry(Left, Top, Width, Height);
    if (argc > 1)
        editor.setPlainText(FirstPage(argv[1]));
    editor.show();
    return app.exec();
}
