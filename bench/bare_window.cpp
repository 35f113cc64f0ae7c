// The baseline for start-up time and idle memory: the smallest Qt Widgets
// program that opens one window of the main window's size. With --label the
// window also shows one line of text, so Qt loads its font database as every
// window with text must; with --button it shows one push button, which adds
// the style's drawing of a control.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    window.resize(235, 320);
    if (argc > 1 && std::strcmp(argv[1], "--label") == 0)
        new QLabel(QStringLiteral("Bare Qt window"), &window);
    if (argc > 1 && std::strcmp(argv[1], "--button") == 0)
        new QPushButton(QStringLiteral("Bare Qt window"), &window);
    window.show();
    return QApplication::exec();
}
