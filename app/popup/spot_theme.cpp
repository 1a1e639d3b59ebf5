/*
 * Mixes the popup's neutral colours from greys of a given opacity, choosing a light or a dark
 * variant by the scheme at each call, so a changed scheme takes effect at the next paint.
 */
#include "app/popup/spot_theme.h"

namespace quillaro::app {

QColor grey(double white, double alpha) {
    return QColor::fromRgbF(float(white), float(white), float(white), float(alpha));
}
QColor whiteAt(double alpha) { return grey(1, alpha); }
QColor blackAt(double alpha) { return grey(0, alpha); }

QColor SpotTheme::primaryText() const { return dark() ? whiteAt(0.93) : grey(0.1); }
QColor SpotTheme::secondaryText() const { return dark() ? whiteAt(0.5) : grey(0.1, 0.45); }
QColor SpotTheme::cardFill() const { return dark() ? grey(0.2) : whiteAt(1); }
QColor SpotTheme::cardBorder() const { return dark() ? whiteAt(0.12) : blackAt(0.08); }
// Black in both schemes; only the opacity differs.
QColor SpotTheme::shadowColor() const { return dark() ? blackAt(0.5) : blackAt(0.16); }
QColor SpotTheme::controlFill() const { return dark() ? whiteAt(0.09) : blackAt(0.06); }
QColor SpotTheme::barFill() const { return dark() ? grey(0.14) : whiteAt(1); }
// Equal to primaryText in both schemes but written out separately, so a change to one doesn't
// reach the other.
QColor SpotTheme::fieldText() const { return dark() ? whiteAt(0.93) : grey(0.1); }
QColor SpotTheme::fieldPlaceholder() const { return dark() ? whiteAt(0.42) : grey(0.1, 0.38); }

}  // namespace quillaro::app
