// Writes the application icon for the desktop's icon theme: the 32 x 32 picture and larger
// renderings, each pixel a square of whole pixels, so the pixel art stays crisp.

#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: icongen <MainIcon.bmp> <output folder> [sizes...]\n");
        return 2;
    }
    const QImage icon(QString::fromLocal8Bit(argv[1]));
    if (icon.isNull()) {
        std::fprintf(stderr, "icongen: cannot read %s\n", argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const int size = QString::fromLocal8Bit(argv[i]).toInt();
        const QImage scaled = icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const QString name =
            QStringLiteral("%1/pagememo-%2.png").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        if (!scaled.save(name, "PNG")) {
            std::fprintf(stderr, "icongen: cannot write %s\n", qPrintable(name));
            return 1;
        }
    }
    return 0;
}
