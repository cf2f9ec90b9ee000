// Entry point; the start-up sequence lives in app/main.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Ledgrove"));
    label.show();
    return app.exec();
}
