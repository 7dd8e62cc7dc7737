/*
 * Turns a drawing function into picture bytes and writes them to a file. SavePicture checks the
 * extension and the size, renders the complete picture into memory in the chosen format, and only
 * then touches the disk, so a failed drawing leaves the target as it was. WithTitle wraps a
 * drawing function in another with the same signature, so a titled picture takes the same path.
 */
#include "PlotExport.h"

#include "PathText.h"
#include "export/ExportFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QObject>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace kelsit::viewer {
namespace {

QByteArray RenderPng(const PictureRenderer& render, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels. The block below ends the painter before the image
    // is encoded.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        render(painter, QRect(QPoint(0, 0), size));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An empty array signals failure to SavePicture. That includes an image too large to allocate,
    // which Qt leaves null and will not save.
    return image.save(&buffer, "PNG") ? bytes : QByteArray();
}

QByteArray RenderSvg(const PictureRenderer& render, QSize size, const QString& title) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(title);
    svg.setDescription(QStringLiteral("kelsit-viewer plot"));
    QPainter painter(&svg);
    render(painter, QRect(QPoint(0, 0), size));
    // The generator writes the document when painting ends, so bytes is complete only after this.
    painter.end();
    return bytes;
}

QByteArray RenderPdf(const PictureRenderer& render, QSize size, const QString& title) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("kelsit-viewer"));
    pdf.setResolution(72); // one point per pixel of the requested size
    pdf.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
    // Without margins the painting area starts at the page's corner and matches the rectangle
    // given to render.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&pdf);
    render(painter, QRect(QPoint(0, 0), size));
    painter.end();
    return bytes;
}

} // namespace

PictureRenderer WithTitle(PictureRenderer render, const QString& title) {
    return [render = std::move(render), title](QPainter& painter, const QRect& rect) {
        // Unshaped Latin text has no ligatures: a PDF's "Off" and "first" are
        // found by a search and extracted as they read.
        QFont font = painter.font();
        font.setStyleStrategy(QFont::PreferNoShaping);
        // Set before save(), so render below still gets this font, while restore() drops the bold
        // one.
        painter.setFont(font);
        painter.save();
        QFont bold = font;
        bold.setBold(true);
        painter.setFont(bold);
        // Measured for the painter's own device, as text height in pixels depends on its
        // resolution. A height of 16 gives a band of 29, and on an 800 by 600 picture render then
        // gets 800 by 571.
        const QFontMetricsF metrics(bold, painter.device());
        const int band = static_cast<int>(std::ceil(metrics.height() * 1.8));
        const QRectF line(rect.left() + 8, rect.top(), rect.width() - 16, band);
        painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), band), Qt::white);
        painter.setPen(QColor(0x20, 0x24, 0x28));
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(title, Qt::ElideMiddle, line.width()));
        painter.restore();
        render(painter, rect.adjusted(0, band, 0, 0));
    };
}

std::optional<PictureFormat> PictureFormatOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return PictureFormat::Png;
    if (suffix == QLatin1String("svg"))
        return PictureFormat::Svg;
    if (suffix == QLatin1String("pdf"))
        return PictureFormat::Pdf;
    return std::nullopt;
}

QString SavePicture(const PictureRenderer& render, const QString& path, QSize size) {
    const std::optional<PictureFormat> format = PictureFormatOf(path);
    if (!format)
        return QObject::tr("%1: the picture's name must end in .png, .svg or .pdf").arg(path);
    // The upper limit bounds the memory: at 20000 by 20000 and 4 bytes a pixel, the PNG's image
    // takes about 1.6 GB.
    if (size.width() < 100 || size.height() < 80 || size.width() > 20000 || size.height() > 20000)
        return QObject::tr("a picture is 100 to 20000 wide and 80 to 20000 high");
    const QString title = QFileInfo(path).completeBaseName();
    QByteArray bytes;
    switch (*format) {
    case PictureFormat::Png:
        bytes = RenderPng(render, size);
        break;
    case PictureFormat::Svg:
        bytes = RenderSvg(render, size, title);
        break;
    case PictureFormat::Pdf:
        bytes = RenderPdf(render, size, title);
        break;
    }
    if (bytes.isEmpty())
        return QObject::tr("%1: the picture could not be drawn").arg(path);
    // Written beside the target, flushed and renamed over it, as every export:
    // never a half-written picture, and a link under the name is replaced,
    // never written through into the file it points at.
    const std::string target = PathBytes(path);
    RemoveAbandonedPartFiles(PathBytes(QFileInfo(path).absolutePath()) + "/");
    ExportFile file;
    // Cleared after the clean-up above, so the message cannot report an error left by an earlier
    // call. If it is still 0 after a failure, the general reason is used.
    errno = 0;
    if (file.Create(target)) {
        file.Out().Append(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        if (file.Finish())
            return {};
    }
    const QString reason =
        errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QObject::tr("cannot be written");
    // One arg() call fills in both, so a %2 within the path is not taken for a placeholder.
    return QObject::tr("%1: %2").arg(path, reason);
}

} // namespace kelsit::viewer
