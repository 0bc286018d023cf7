// Writes the program's picture, as the window draws it, as the desktop's icons:
//   kelvara-icons FOLDER SIDE...
// writes FOLDER/SIDExSIDE/apps/kelvara.png for each SIDE (a hicolor theme tree).
#include "app/ButtonPicture.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    // No display at build time: the pictures are drawn offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    QTextStream errors(stderr);
    if (arguments.size() < 3) {
        errors << "usage: kelvara-icons FOLDER SIDE...\n";
        return 2;
    }
    const QDir root(arguments.at(1));
    for (const QString& text : arguments.mid(2)) {
        bool isNumber = false;
        const int side = text.toInt(&isNumber);
        if (!isNumber || side < 1) {
            errors << "kelvara-icons: not a size: " << text << '\n';
            return 2;
        }
        const QString folder = QStringLiteral("%1x%1/apps").arg(side);
        const QString file = root.filePath(folder + QStringLiteral("/kelvara.png"));
        if (!root.mkpath(folder) || !kelvara::drawProgramPicture(side).save(file, "PNG")) {
            errors << "kelvara-icons: cannot write " << file << '\n';
            return 1;
        }
    }
    return 0;
}
