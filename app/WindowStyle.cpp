#include "app/WindowStyle.h"

#include <QStyleFactory>

namespace kelvara {
namespace {

const QString kWindowFontFamily = QStringLiteral("ＭＳ Ｐゴシック");

void declareFontSubstitutes() {
    // IPAPGothic has the proportional Latin glyphs and the metrics of the original;
    // DejaVu Sans is there on any Debian system.
    if (QFont::substitutes(kWindowFontFamily).isEmpty())
        QFont::insertSubstitutions(kWindowFontFamily,
                                   {QStringLiteral("IPAPGothic"), QStringLiteral("DejaVu Sans")});
}

} // namespace

KelvaraStyle::KelvaraStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int KelvaraStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                              const QWidget* widget) const {
    switch (metric) {
    case PM_DockWidgetSeparatorExtent:
        return 0; // rows touch, and docked windows are not resized by the operator
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QFont windowFont() {
    declareFontSubstitutes();
    QFont font(kWindowFontFamily);
    font.setPixelSize(12);
    return font;
}

} // namespace kelvara
