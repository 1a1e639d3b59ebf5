// A column of keyed views that moves instead of jumping when its views
// change: a view whose key stays glides from its old place to its new one, a
// new one grows from 0.98 about its centre while it fades in, and one that
// goes shrinks and fades where it was (drawn from a picture of it). Views
// take the column's width and their own height; the column is as tall as
// they are, so a scroll area can hold it. The places and looks are pure
// functions of the animations' clock.
#pragma once

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

#include "app/kit/animator.h"

namespace quillaro::app {

class AnimatedColumn : public QWidget {
public:
    struct Item {
        QString key;
        QWidget* view;
    };
    // How a change moves: its curve, and whether views also scale (not under reduce motion).
    struct Change {
        Animation animation;
        bool scales = true;
    };

    AnimatedColumn(int spacing, QMargins margins, const quillaro::Clock* clock = nullptr, QWidget* parent = nullptr);

    // Takes the views in place of the shown ones, which are retired unless
    // offered again. No change: everything is in its new place at once.
    void setItems(std::vector<Item> items, const std::optional<Change>& change);

    // The top of the view of `key` and how far it has come in (1: fully
    // shown), at `now`; none for a key not shown.
    std::optional<double> top(const QString& key, double now) const;
    std::optional<double> appearance(const QString& key, double now) const;
    // Views still fading out at `now`.
    size_t leaving(double now) const;
    QWidget* view(const QString& key) const;
    Animator& animator() { return animator_; }
    // Puts the views where they stand at the clock's now (every frame does).
    void place();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry {
        QString key;
        QPointer<QWidget> view;
        AnimatedValue top;
        AnimatedValue appear{1};
        double height = 0;
    };
    struct Ghost {
        QPixmap picture;
        QRect frame;
        AnimatedValue appear;
    };

    // The tops of the entries at the column's width; sets their heights.
    std::vector<double> targets();

    int spacing_;
    QMargins margins_;
    Animator animator_;
    std::vector<Entry> entries_;
    QHash<QString, size_t> places_;  // an entry's index by its key
    std::vector<Ghost> ghosts_;
    bool scales_ = true;
    int height_ = 0;
};

}  // namespace quillaro::app
