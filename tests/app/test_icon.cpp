// The icon's "1 × 1" as the desktop and the window show it: from 48 pixels up, the three white
// signs stand apart, the "×" touching neither "1".
#include <QImageReader>
#include <QtTest>

#include <vector>

namespace {

bool isWhite(QRgb p) {
    return qAlpha(p) > 200 && qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
}

// Pieces of white that touch, also at a corner.
int whitePieces(const QImage& image) {
    const int w = image.width();
    const int h = image.height();
    std::vector<bool> seen(std::size_t(w * h), false);
    int pieces = 0;
    for (int start = 0; start < w * h; ++start) {
        if (seen[std::size_t(start)] || !isWhite(image.pixel(start % w, start / w))) {
            continue;
        }
        ++pieces;
        std::vector<int> todo{start};
        seen[std::size_t(start)] = true;
        while (!todo.empty()) {
            const int at = todo.back();
            todo.pop_back();
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = at % w + dx;
                    const int y = at / w + dy;
                    const int next = y * w + x;
                    if (x >= 0 && x < w && y >= 0 && y < h && !seen[std::size_t(next)] &&
                        isWhite(image.pixel(x, y))) {
                        seen[std::size_t(next)] = true;
                        todo.push_back(next);
                    }
                }
            }
        }
    }
    return pieces;
}

} // namespace

class TestIcon : public QObject {
    Q_OBJECT

  private slots:
    void signsStandApart_data();
    void signsStandApart();
};

void TestIcon::signsStandApart_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("size");
    const QString assets = RECHENFEST_SOURCE_DIR "/assets/";
    // The installed icon, drawn by the desktop at any size.
    for (const int size : {48, 64, 128, 256}) {
        QTest::addRow("rechenfest.svg at %d px", size) << assets + "rechenfest.svg" << size;
    }
    // The window's own pictures, large enough to tell the signs apart.
    for (const int size : {48, 64}) {
        QTest::addRow("rechenfest-%d.png", size)
            << assets + QString("icons/rechenfest-%1.png").arg(size) << size;
    }
}

void TestIcon::signsStandApart() {
    QFETCH(QString, file);
    QFETCH(int, size);
    QImageReader reader(file);
    reader.setScaledSize(QSize(size, size));
    const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), QSize(size, size));
    QCOMPARE(whitePieces(image), 3);
}

QTEST_MAIN(TestIcon)
#include "test_icon.moc"
