// RequestButton: Deny or Allow in the popup's permission row: a capsule with
// its title and a key badge, quiet (a faint fill), allow (amber) or danger
// (red). Brightens a little under the pointer; a press shrinks it to 0.94.
#pragma once

#include "app/kit/pressable_button.h"
#include "app/popup/spot_theme.h"

namespace quillaro::app {

class RequestButton : public PressableButton {
    Q_OBJECT
public:
    enum class Style { quiet, allow, danger };
    static constexpr double kHeight = 30.6;

    RequestButton(const QString& title, const QString& key, Style style, QWidget* parent = nullptr,
                  const quillaro::Clock* clock = nullptr);

    void setTitle(const QString& title);
    // The key badge shows only while its key answers the request.
    void setKeyShown(bool shown);
    bool keyShown() const { return keyShown_; }
    void setStyle(Style style);
    Style style() const { return style_; }
    void setScheme(quillaro::app::ColorScheme scheme);
    QSize sizeHint() const override;

    QColor fill() const;
    QColor foreground() const;
    QColor keyFill() const;

protected:
    void paintContent(QPainter& painter, double hover) override;

private:
    double keyWidth() const;

    QString key_;
    bool keyShown_ = true;
    Style style_;
    quillaro::app::SpotTheme theme_;
};

}  // namespace quillaro::app
