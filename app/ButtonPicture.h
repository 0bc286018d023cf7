#pragma once

#include <QIcon>
#include <QPixmap>

namespace kelvara {

// The program's picture: four process-colour patches (cyan, magenta, yellow, black) on a
// white sheet. Shown on the picture button of the toolbar and as the window icon.
QIcon programPicture();

// The picture drawn at one size, side pixels square; the desktop's icons are drawn by it
// too.
QPixmap drawProgramPicture(int side);

} // namespace kelvara
