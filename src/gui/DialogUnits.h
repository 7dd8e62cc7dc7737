#pragma once
// Dialog units: window layouts are given in units of the dialog font, so every
// window keeps its arrangement and proportions at any font size. A horizontal
// unit is a quarter of the font's average character width, a vertical unit an
// eighth of its character height.

#include <QFont>
#include <QRect>
#include <QSize>

namespace kelsit::gui {

class DialogUnits {
  public:
    explicit DialogUnits(const QFont& font);

    // Average width of the letters A-Z and a-z, and the character height, in pixels.
    int BaseX() const { return m_baseX; }
    int BaseY() const { return m_baseY; }

    int X(int units) const;
    int Y(int units) const;
    QSize Size(int width, int height) const;
    QRect Rect(int x, int y, int width, int height) const;

  private:
    int m_baseX;
    int m_baseY;
};

} // namespace kelsit::gui
