#pragma once

#include <QPixmap>
#include <QSize>

namespace calvane {

// The program's pictures are drawn at run time, so no image files ship with it.

// Wide picture for the splash window: an engine-computer chip beside the name.
QPixmap splashPicture(QSize size);

// Compact emblem for the about box: the chip above the name.
QPixmap emblemPicture(QSize size);

} // namespace calvane
