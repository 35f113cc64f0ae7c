// The baseline for start-up time and idle memory: the smallest Qt Widgets
// program that opens one window of the main window's size. With --label the
// window also shows one line of text, so Qt loads its font database as every
// window with text must.

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    window.resize(235, 320);
    if (argc > 1 && std::strcmp(argv[1], "--label") == 0)
        new QLabel(QStringLiteral("Bare Qt window"), &window);
    window.show();
    return QApplication::exec();
}
