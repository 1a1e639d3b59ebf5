// AttachmentStrip: the attached files of a composer or a sent message as a
// row (or wrapping lines) of small items. An image in the attachments folder
// shows its thumbnail; anything else is a chip with a file icon and the base
// name, dimmed when the file is gone. Pointing at an item highlights it and,
// when the strip is removable, shows its remove button; clicking an item
// whose file exists asks for it to be shown (activated). The strip never
// changes its list: the owner does, on removeRequested. The first list
// shows at once; later, items that come grow from 0.8 as they fade in, items
// that go shrink and fade out, and the others slide to their new places
// (none of it under reduce motion). It draws in the colours of the surface
// it lies on: the panel's dark ones unless its owner gives others.
#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

#include "app/kit/animated_value.h"
#include "app/kit/animator.h"

namespace quillaro::app {
class MotionGate;

class Thumbnails;

class AttachmentStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr double spacing = 6;

    // The colours of the surface the strip lies on.
    struct Colors {
        QColor ink;   // a chip's icon and name, at full strength (faded for a chip, more for a missing file)
        QColor fill;  // behind a chip, and a picture while it decodes
        QColor edge;  // a picture's border, at full strength

        bool operator==(const Colors&) const = default;
    };
    // Those of the panel and the chat windows.
    static Colors darkColors();
    // Room above and to the right for a remove button standing out of its item.
    static constexpr double buttonOverhang = 5;

    explicit AttachmentStrip(Thumbnails& thumbnails, QWidget* parent = nullptr,
                             const quillaro::Clock* clock = nullptr, MotionGate* gate = nullptr);

    void setFiles(const QStringList& files);
    const QStringList& files() const { return files_; }
    // Base size of every item, in logical pixels.
    void setItemSize(double size);
    // Images keep their aspect ratio at up to 1.9 × 1.5 the size instead of square crops.
    void setFit(bool fit);
    // Items flow onto further lines instead of staying on one.
    void setWrap(bool wrap);
    void setRemovable(bool removable);
    void setColors(const Colors& colors);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return wrap_; }
    int heightForWidth(int width) const override;

    // How an item is drawn at the animator's now, by its place in the list
    // (`leaving`: among the items on their way out).
    struct ItemLook {
        double opacity = 1;
        double scale = 1;
        QRectF rect;
    };
    std::optional<ItemLook> lookOf(const QString& path, bool leaving = false) const;
    // Whether items are still on their way out.
    bool leaving() const;

signals:
    void activated(const QString& path);
    void removeRequested(const QString& path);
    // The last items on their way out are gone.
    void settled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Item {
        QString path;
        bool exists = false;
        bool image = false;  // a thumbnail, ready or on its way
        QImage thumbnail;
        QSizeF size;
        QRectF rect;  // laid out, in the widget
        AnimatedValue hover;
        AnimatedValue presence{1};  // 0 away, 1 in place
        AnimatedValue left, top;    // where it is drawn, on its way to rect
    };

    void refresh(bool listChanged = false);
    QSizeF withLeaving(QSizeF size) const;
    void placeItems(bool animated);
    ItemLook look(const Item& item, double now) const;
    bool animates() const;
    void describe(Item& item) const;
    QSizeF contentSize(double width, std::vector<Item>* place) const;
    void layoutItems();
    // The margin a hovered picture grows into.
    double hoverRoom() const;
    int itemAt(QPointF point) const;
    QRectF removeButton(const Item& item) const;
    void setHovered(int index);
    double radius() const;

    void paintItem(QPainter& painter, const Item& item, double now) const;
    void paintImage(QPainter& painter, const Item& item, const QRectF& rect, double hover) const;
    void paintChip(QPainter& painter, const Item& item, const QRectF& rect) const;
    void paintRemoveButton(QPainter& painter, const Item& item, double hover) const;

    Thumbnails& thumbnails_;
    Animator animator_;
    MotionGate& gate_;
    QStringList files_;
    std::vector<Item> items_;
    std::vector<Item> leaving_;  // drawn at their last place until they are gone
    bool listed_ = false;        // a first list was given
    double size_ = 48;
    bool fit_ = false;
    bool wrap_ = false;
    bool removable_ = false;
    Colors colors_ = darkColors();
    int hovered_ = -1;
    int pressed_ = -1;
    bool pressedOnButton_ = false;
};

}  // namespace quillaro::app
