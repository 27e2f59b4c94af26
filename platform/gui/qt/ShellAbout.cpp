/*
 * Shows a modal about box with the application's name, an optional extra line, the operating
 * system's name and the running Qt version, and returns once it is closed.
 */
#include "ShellAbout.h"

#include "CaptionWidth.h"
#include "qt/Widgets.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QSysInfo>

namespace {

constexpr int IconSize = 32;

} // namespace

void ShellAbout(TForm* owner, const std::string& application, const std::string& other)
{
    const QString name = QString::fromStdString(application);
    QStringList lines{name};
    if (!other.empty())
        lines << QString::fromStdString(other);
    lines << QSysInfo::prettyProductName() << QStringLiteral("Qt %1").arg(QLatin1StringView(qVersion()));

    QMessageBox box(owner ? &Widget(*owner) : nullptr);
    box.setWindowTitle(QStringLiteral("%1 のバージョン情報").arg(name));
    // Plain text shows markup characters in the names literally and keeps the line breaks.
    box.setTextFormat(Qt::PlainText);
    box.setText(lines.join(QLatin1Char('\n')));
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        box.setIconPixmap(icon.pixmap(IconSize, IconSize));
    box.setStandardButtons(QMessageBox::Ok);
    // Reads the window title, so it has to follow setWindowTitle.
    FitCaption(box);
    box.exec();
}
