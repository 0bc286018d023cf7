/*
 * Paints the picture with integer arithmetic from the side length alone, so one routine serves the
 * four icon sizes built here and a caller's own size.
 */
#include "app/ButtonPicture.h"

#include <QPainter>
#include <QPixmap>

namespace kelvara {

QPixmap drawProgramPicture(int side) {
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const int margin = side / 8;
    const QRect sheet(margin, margin, side - 2 * margin, side - 2 * margin);
    painter.fillRect(sheet, Qt::white);
    painter.setPen(Qt::darkGray);
    painter.drawRect(sheet.adjusted(0, 0, -1, -1));
    const QColor patches[] = {Qt::cyan, Qt::magenta, Qt::yellow, Qt::black};
    // The 6 pixels are three gaps of 2: at side 32 the sheet is 24 wide, half is 9 and the patches
    // start 2 and 13 pixels in.
    const int half = (sheet.width() - 6) / 2;
    for (int i = 0; i < 4; ++i) {
        const QRect patch(sheet.left() + 2 + (i % 2) * (half + 2),
                          sheet.top() + 2 + (i / 2) * (half + 2), half, half);
        painter.fillRect(patch, patches[i]);
    }
    return picture;
}

QIcon programPicture() {
    QIcon icon;
    for (int side : {16, 24, 32, 48})
        icon.addPixmap(drawProgramPicture(side));
    return icon;
}

} // namespace kelvara
