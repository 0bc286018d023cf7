#pragma once

#include <QFont>
#include <QProxyStyle>

namespace kelvara {

// The window's look on every platform: Fusion, with docks that pack their rows
// without gaps so that the toolbar rows keep their exact heights.
class KelvaraStyle : public QProxyStyle {
    Q_OBJECT
public:
    KelvaraStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

// The font of the window and all its controls: "ＭＳ Ｐゴシック", 12 pixels high,
// substituted by a Japanese Gothic font where it is not installed.
QFont windowFont();

} // namespace kelvara
