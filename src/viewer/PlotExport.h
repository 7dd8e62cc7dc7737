#pragma once
// Saving a plot as a picture: PNG, SVG or PDF, chosen by the file's extension.

#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QPainter;
class QRect;

namespace kelsit::viewer {

// Draws a whole picture into the rectangle: PlotWidget::Render, MapWidget::Render.
using PictureRenderer = std::function<void(QPainter&, const QRect&)>;

// The picture with a title line above it: which recording it shows.
PictureRenderer WithTitle(PictureRenderer render, const QString& title);

enum class PictureFormat { Png, Svg, Pdf };

// The format named by path's extension (case ignored); nothing for others.
std::optional<PictureFormat> PictureFormatOf(const QString& path);

// Renders the picture at size (pixels; points for PDF and SVG) into path, replacing
// it only once the whole picture is written. An empty string on success, else
// a message for the user.
QString SavePicture(const PictureRenderer& render, const QString& path, QSize size);

} // namespace kelsit::viewer
