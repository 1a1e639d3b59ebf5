// PermissionCard: what a held permission request asks (title, kind, the
// agent's description of the command, the command verbatim and complete, its
// risk, the folder it runs in, why a read asks at all where the user could
// change that) with Deny and Allow. Allow on a risky or
// shortened command reads "Sure?" while it waits for its second press.
// Receipt: the notice of the last action on a chat, green when it reads as
// a success and amber when it reads as a failure; a long one wraps.
#pragma once

#include <QWidget>

#include <functional>

#include "app/store/notice_board.h"
#include "app/store/view_types.h"

class QLabel;

namespace quillaro::app {

class PermissionCard : public QWidget {
public:
    // `home` is the folder written "~"; `armed`: Allow waits for its second
    // press; `keys`: D and Return answer it, as its buttons say; `decide`
    // gets true for Allow.
    PermissionCard(const quillaro::app::Session& session, const QString& command, const QString& home, bool armed,
                   bool keys, std::function<void(bool allow)> decide, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class Receipt : public QWidget {
public:
    // Amber for a bad notice; a text without a tone is judged by its words.
    explicit Receipt(const QString& text, std::optional<quillaro::app::NoticeTone> tone = std::nullopt,
                     QWidget* parent = nullptr);
    void setText(const QString& text, std::optional<quillaro::app::NoticeTone> tone = std::nullopt);
    bool bad() const { return bad_; }
    // The symbol's scale, asked at every drawing (its bounce as it comes in).
    void setSymbolScale(std::function<double()> scale) { symbolScale_ = std::move(scale); }
    double symbolScale() const { return symbolScale_ ? symbolScale_() : 1; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    bool bad_ = false;
    std::function<double()> symbolScale_;
};

}  // namespace quillaro::app
