// Writes the program icon as PNG files of the hicolor sizes: <folder>/<n>x<n>/apps/zvonok.png.
#include "ui/common/icons.h"

#include <QDir>
#include <QGuiApplication>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2)
        return 2;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        if (!QDir().mkpath(dir) || !zv::programIconImage(size).save(dir + QStringLiteral("/zvonok.png")))
            return 1;
    }
    return 0;
}
