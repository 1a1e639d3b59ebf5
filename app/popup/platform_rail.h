// PlatformRail: the capsule under the popup's bar with an "All" pill and one
// pill per agent with chats or set up. A pill shows the agent's dot, its
// two-letter label and its chat count; under the pointer the count gives way
// to the share of quota used, and a thin meter shows the same. A click scopes
// the ring to that agent.
#pragma once

#include <QWidget>

#include <vector>

#include "app/kit/pressable_button.h"
#include "app/popup/popup_model.h"
#include "app/popup/spot_theme.h"
#include "app/kit/usage_meter.h"

namespace quillaro::app {

class PlatformPill : public PressableButton {
    Q_OBJECT
public:
    static constexpr double kHeight = 27;

    explicit PlatformPill(QWidget* parent = nullptr, const quillaro::Clock* clock = nullptr);

    void setPill(const quillaro::app::RailPill& pill);
    void setScheme(quillaro::app::ColorScheme scheme);
    const quillaro::app::RailPill& pill() const { return pill_; }
    // The count, or the usage text while hovered; empty when neither shows.
    QString sideText() const;
    // How far the usage text has come in over the count (springs; 0 at rest).
    double usageAmount() const;
    QSize sizeHint() const override;

    // Hovering springs the usage text in, the pill widening with it.
    static Animation hoverMotion() { return Animation::spring(0.25, 0.7); }

signals:
    void widthChanged();

protected:
    void paintContent(QPainter& painter, double hover) override;

private:
    bool hasMeter() const;
    void placeMeter();
    bool showsUsage() const;
    QColor textColor() const;
    QString countText() const;
    double sideWidth(bool usage) const;
    double rowWidth() const;
    void followWidth();

    quillaro::app::RailPill pill_;
    quillaro::app::SpotTheme theme_;
    quillaro::app::UsageMeter* meter_;
    bool pointed_ = false;
    AnimatedValue usage_;
};

class PlatformRail : public QWidget {
    Q_OBJECT
public:
    static constexpr double margin = 8;  // room for the shadow

    PlatformRail(quillaro::app::PopupModel& model, QWidget* parent = nullptr, const quillaro::Clock* clock = nullptr);

    void setScheme(quillaro::app::ColorScheme scheme);
    const std::vector<PlatformPill*>& pills() const { return pills_; }
    QRectF capsule() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void relayout();

    quillaro::app::PopupModel& model_;
    const quillaro::Clock* clock_;
    quillaro::app::SpotTheme theme_;
    std::vector<PlatformPill*> pills_;
};

}  // namespace quillaro::app
