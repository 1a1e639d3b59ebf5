#include "app/kit/keyboard_navigation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>

#include <algorithm>

#include "app/kit/focus_ring.h"

namespace quillaro::app {

namespace {

constexpr char kRingProperty[] = "qvFocusRing";

bool isTextField(const QWidget& widget) {
    return qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QTextEdit*>(&widget) ||
           qobject_cast<const QPlainTextEdit*>(&widget);
}

bool isControl(QWidget& widget) {
    if ((widget.focusPolicy() & Qt::TabFocus) != Qt::TabFocus || widget.focusProxy()) return false;
    return qobject_cast<QAbstractButton*>(&widget) || isTextField(widget) || dynamic_cast<KeyActivated*>(&widget);
}

// Shown, usable and not under a layer that lets clicks through (a page's
// dashboard while the page covers it).
bool reachable(QWidget& widget, const QWidget& host) {
    if (!widget.isVisibleTo(&host) || !widget.isEnabled()) return false;
    for (const QWidget* w = &widget; w && w != &host; w = w->parentWidget())
        if (w->testAttribute(Qt::WA_TransparentForMouseEvents)) return false;
    return true;
}

// Reachable, and inside one of the parts that can be reached now.
bool inReach(QWidget& widget, const QWidget& host, const std::vector<QWidget*>& roots) {
    if (!reachable(widget, host)) return false;
    for (QWidget* root : roots)
        if (root && (root == &widget || root->isAncestorOf(&widget)) && reachable(*root, host)) return true;
    return false;
}

// Reading order: rows top to bottom, each row left to right. A row is what
// lies beside its tallest first control (a card and the rows inside it read
// as the card, then its rows).
void readingOrder(std::vector<QWidget*>& controls, const QWidget& host) {
    struct Placed {
        QWidget* widget;
        QRect rect;
    };
    std::vector<Placed> placed;
    for (QWidget* w : controls) placed.push_back({w, QRect(w->mapTo(&host, QPoint(0, 0)), w->size())});
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        if (a.rect.top() != b.rect.top()) return a.rect.top() < b.rect.top();
        if (a.rect.height() != b.rect.height()) return a.rect.height() > b.rect.height();
        return a.rect.left() < b.rect.left();
    });
    controls.clear();
    for (size_t start = 0; start < placed.size();) {
        const QRect anchor = placed[start].rect;
        size_t end = start + 1;
        while (end < placed.size() && placed[end].rect.center().y() < anchor.top() + anchor.height()) ++end;
        std::stable_sort(placed.begin() + long(start), placed.begin() + long(end), [](const Placed& a, const Placed& b) {
            if (a.rect.left() != b.rect.left()) return a.rect.left() < b.rect.left();
            return a.rect.top() < b.rect.top();
        });
        for (size_t i = start; i < end; ++i) controls.push_back(placed[i].widget);
        start = end;
    }
}

void bringIntoView(QWidget& control) {
    for (QWidget* w = control.parentWidget(); w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) scroll->ensureWidgetVisible(&control, 8, 8);
}

}  // namespace

KeyboardNavigation::KeyboardNavigation(QWidget* host, Roots roots, Qt::KeyboardModifiers moveWith)
    : QObject(host), host_(host), roots_(std::move(roots)), moveWith_(moveWith), ring_(new FocusRing(host)) {
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (current_ && now != current_) ring(nullptr);
    });
}

std::vector<QWidget*> KeyboardNavigation::chain() const {
    std::vector<QWidget*> all;
    const std::vector<QWidget*> roots = roots_ ? roots_() : std::vector<QWidget*>{host_};
    for (QWidget* root : roots) {
        if (!root || !reachable(*root, *host_)) continue;
        std::vector<QWidget*> controls;
        if (isControl(*root)) controls.push_back(root);
        for (QWidget* w : root->findChildren<QWidget*>())
            if (isControl(*w) && reachable(*w, *host_)) controls.push_back(w);
        readingOrder(controls, *host_);
        all.insert(all.end(), controls.begin(), controls.end());
    }
    return all;
}

void KeyboardNavigation::refresh() {
    // The keyboard leaves a widget that a page now covers or that has gone
    // (a page swapped out hands it to whatever comes next in the window):
    // the host takes it, so that Return and the keys act on what shows.
    QWidget* focused = host_->window()->focusWidget();
    if (focused && focused != host_ && host_->isAncestorOf(focused) &&
        !inReach(*focused, *host_, roots_ ? roots_() : std::vector<QWidget*>{host_}))
        host_->setFocus(Qt::OtherFocusReason);
    if (!current_) return;
    const auto controls = chain();
    if (std::find(controls.begin(), controls.end(), current_.data()) == controls.end()) ring(nullptr);
}

void KeyboardNavigation::restart() {
    ring(nullptr);
    lastPlace_ = QRect();
    clicked_ = nullptr;
}

bool KeyboardNavigation::activatesOnReturn(const QWidget& receiver) {
    return receiver.property(kRingProperty).toBool() && !isTextField(receiver);
}

bool KeyboardNavigation::concerns(const QObject* watched) const {
    if (!watched->isWidgetType() || !host_->isVisible()) return false;
    auto* widget = static_cast<const QWidget*>(watched);
    return widget == host_ || host_->isAncestorOf(widget) || widget == host_->window();
}

bool KeyboardNavigation::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (concerns(watched)) return key(*static_cast<QKeyEvent*>(event), *static_cast<QWidget*>(watched));
        break;
    case QEvent::MouseButtonPress:
        if (concerns(watched)) ring(nullptr);
        break;
    case QEvent::FocusIn: {
        if (!concerns(watched)) break;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A window that comes back to the front returns its keyboard to where
        // it was; only the user's own click starts Tab from a control.
        if (reason == Qt::MouseFocusReason) {
            clicked_ = static_cast<QWidget*>(watched);
            lastPlace_ = QRect();
        }
        else if (reason == Qt::ActiveWindowFocusReason && watched != current_) clicked_ = nullptr;
        break;
    }
    default:
        break;
    }
    return false;
}

bool KeyboardNavigation::key(QKeyEvent& key, QWidget& receiver) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) {
        if (modifiers != moveWith_) return false;
        move(key.key() == Qt::Key_Tab && !(key.modifiers() & Qt::ShiftModifier));
        return true;
    }
    if (modifiers != Qt::NoModifier) return false;
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        if (key.modifiers() & Qt::ShiftModifier || isTextField(receiver)) return false;
        if (&receiver != current_) {
            // Space on a button the keyboard was only left on (the window's
            // first control) would press a button nobody sees chosen.
            return key.key() == Qt::Key_Space && qobject_cast<QAbstractButton*>(&receiver);
        }
        if (key.isAutoRepeat()) return true;
        if (auto* button = qobject_cast<QAbstractButton*>(&receiver)) button->click();
        else if (auto* activated = dynamic_cast<KeyActivated*>(&receiver)) activated->activate();
        return true;
    }
    default:
        return false;
    }
}

void KeyboardNavigation::move(bool forward) {
    const std::vector<QWidget*> controls = chain();
    if (controls.empty()) return;
    QWidget* from = current_;
    QWidget* focused = QApplication::focusWidget();
    if (!from && clicked_ && clicked_ == focused) from = clicked_;
    // A field with the keyboard is where the user is: Tab goes on from it.
    if (!from && focused && isTextField(*focused)) from = focused;
    auto at = std::find(controls.begin(), controls.end(), from);
    if (at == controls.end() && lastPlace_.isValid()) {
        // The smallest control there: a row rebuilt inside its card.
        long area = -1;
        for (auto it = controls.begin(); it != controls.end(); ++it) {
            const QRect place((*it)->mapTo(host_, QPoint(0, 0)), (*it)->size());
            const long size = long(place.width()) * place.height();
            if (place.contains(lastPlace_.center()) && (area < 0 || size < area)) {
                at = it;
                area = size;
            }
        }
    }
    QWidget* next;
    if (at == controls.end()) next = forward ? controls.front() : controls.back();
    else if (forward) next = std::next(at) == controls.end() ? controls.front() : *std::next(at);
    else next = at == controls.begin() ? controls.back() : *std::prev(at);
    clicked_ = nullptr;
    next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    bringIntoView(*next);
    ring(next);
}

void KeyboardNavigation::ring(QWidget* control) {
    if (current_) current_->setProperty(kRingProperty, false);
    current_ = control;
    if (current_) {
        current_->setProperty(kRingProperty, true);
        lastPlace_ = QRect(current_->mapTo(host_, QPoint(0, 0)), current_->size());
    }
    ring_->setTarget(control);
}

}  // namespace quillaro::app
