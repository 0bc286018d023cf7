#pragma once

#include <QIcon>

namespace kelvara {

// The program's picture: four process-colour patches (cyan, magenta, yellow, black) on a
// white sheet. Shown on the picture button of the toolbar and as the window icon.
QIcon programPicture();

} // namespace kelvara
