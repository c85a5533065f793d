// The toolkit's floor for start-up: a bare Qt Widgets window of the trainer's size and title,
// built the same way, for bench/startup.sh to measure the program against. With --text it shows
// one line of text, so that the cost of setting up fonts, which any text pays, is in the floor too.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const bool text = application.arguments().contains(QStringLiteral("--text"));
    QLabel label;
    QWidget bare;
    QWidget& window = text ? static_cast<QWidget&>(label) : bare;
    if (text) {
        label.setText(QStringLiteral("Trainiere das Rechenfest"));
    }
    window.setWindowTitle(QStringLiteral("Trainiere das Rechenfest"));
    window.resize(601, 883);
    window.show();
    return application.exec();
}
