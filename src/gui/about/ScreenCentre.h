#pragma once

class QWidget;

namespace calvane {

// Moves a top-level window so its client area is centred on the screen it is on.
void centreOnScreen(QWidget* window);

} // namespace calvane
