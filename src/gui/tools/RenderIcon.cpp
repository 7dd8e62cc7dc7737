// Build tool: renders the application's SVG icon into one square PNG.
// Usage: kelsit-render-icon SOURCE.svg OUTPUT.png SIZE

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

// Loads the SVG, paints it over a transparent square and saves that as PNG. A wrong argument count
// exits with 2; a bad source, size or output exits with 1.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "Usage: kelsit-render-icon SOURCE.svg OUTPUT.png SIZE\n");
        return 2;
    }
    // Text without a leading number gives 0, which the size check below refuses.
    int size = std::atoi(argv[3]);
    QSvgRenderer renderer{QString::fromLocal8Bit(argv[1])};
    if (!renderer.isValid() || size <= 0) {
        std::fprintf(stderr, "kelsit-render-icon: cannot render %s at %s\n", argv[1], argv[3]);
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "kelsit-render-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
