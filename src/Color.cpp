#include "platform/ErrorBox.h"

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Kromlo"));
    return 0;
}
