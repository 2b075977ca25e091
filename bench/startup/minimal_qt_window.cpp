// The yardstick of the cold-start benchmark: a Qt Widgets program that shows one window.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("minimal_qt_window"));
    window.resize(640, 480);
    window.show();
    return QApplication::exec();
}
